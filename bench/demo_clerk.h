// A module loaded for a benchmark over its database, with the scripted
// screen, signed in as the demo clerk; the screen's failures are counted and
// printed under the benchmark's name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/module.h"
#include "host/lib/load_module.h"
#include "platform/runtime/scripted_screen.h"

namespace koru {

struct DemoClerk {
  std::unique_ptr<Module> module;
  ScriptedScreen* screen = nullptr;
  int failures = 0;
};

// `timeout_ms` bounds every wait of the screen.
inline std::unique_ptr<DemoClerk> LoadDemoClerk(const std::string& location,
                                                const std::filesystem::path& work, std::string bench,
                                                int timeout_ms) {
  auto clerk = std::make_unique<DemoClerk>();
  DemoClerk* c = clerk.get();
  auto screen = std::make_unique<ScriptedScreen>(
      [c, bench](const std::string& line) {
        ++c->failures;
        std::fprintf(stderr, "%s: screen: %s\n", bench.c_str(), line.c_str());
      },
      timeout_ms);
  c->screen = screen.get();
  c->module = LoadModule(std::move(screen), location, work);
  c->screen->Attach(c->module->session());
  Module& m = *c->module;
  m.ZEB.USUARIO = "DEMO";
  m.ZEB.GRUPO = "NOMI";
  m.ZEB.APLICACION = "NOMINA";
  m.ZEB.CNFOPCION = "1.0";
  m.ZEB.COMPANIA = "01";
  m.GLO.USUARIO = "DEMO";
  m.GLO.COMPANIA = "01";
  m.GLO.CIAUSR = "01";
  return clerk;
}

}  // namespace koru
