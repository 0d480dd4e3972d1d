/*
 * Runs a policy from its shared object on the caller's module and thread. RunPolicy checks the
 * code, finds and loads the file, looks up the entry point and passes it a table of four callbacks
 * with an opaque pointer. Each callback casts that pointer back to the HostState on RunPolicy's
 * stack, so a policy must not keep the table or the pointer after its entry point returns.
 */
#include "generation/policy_library.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "frame/process_log.h"
#include "generation/koru_policy.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// What the host's callbacks reach.
struct HostState {
  Module& module;
  ThreadContext& thread;
};

// The prefix, in either case, picks the group to search; a name with no known prefix gives null,
// which the callbacks answer with -1.
Field* FindGlobal(Module& module, std::string_view name) {
  std::string upper = Upper(name);
  if (upper.starts_with("GLO:")) return module.GLO.FindField(name);
  if (upper.starts_with("ZEB:")) return module.ZEB.FindField(name);
  if (upper.starts_with("KORU:")) return module.KORU.FindField(name);
  return nullptr;
}

int GetGlobal(void* host, const char* name, char* buffer, size_t size) {
  auto* state = static_cast<HostState*>(host);
  Field* field = name ? FindGlobal(state->module, name) : nullptr;
  if (!field) return -1;
  std::string text = Clip(field->Text());
  if (buffer && size > 0) {
    // One byte is kept for the terminator: "ABCDEF" into a buffer of 4 leaves "ABC", yet the
    // result is 6, so the policy can see the cut and ask again with more room.
    size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(text.size());
}

int SetGlobal(void* host, const char* name, const char* value) {
  auto* state = static_cast<HostState*>(host);
  Field* field = name ? FindGlobal(state->module, name) : nullptr;
  if (!field) return -1;
  field->SetText(value ? value : "");
  return 0;
}

int CallProcedure(void* host, const char* name) {
  auto* state = static_cast<HostState*>(host);
  if (!name) return -1;
  // Cleared first, so a procedure that sets no response returns 0 and not the value of an earlier
  // call.
  state->thread.GlobalResponse = 0;
  if (!state->module.procedures().Call(state->thread, name)) return -1;
  return state->thread.GlobalResponse;
}

void LogLine(void* host, const char* line) {
  auto* state = static_cast<HostState*>(host);
  state->module.AddLogLine(line ? line : "");
}

// Closes the library when the run ends.
struct Library {
  void* handle = nullptr;
  ~Library() {
    if (handle) dlclose(handle);
  }
};

}  // namespace

bool IsPolicyCode(std::string_view code) {
  if (code.empty()) return false;
  for (char c : code)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string PolicyFileName(std::string_view code) { return Upper(code) + ".so"; }

PolicyResult RunPolicy(Module& module, ThreadContext& thread, const std::filesystem::path& folder,
                       std::string_view code, std::string* error) {
  // The code is judged before the folder: a bad code gives kBadCode even with no folder, and a
  // good code without a folder gives kMissing.
  if (!IsPolicyCode(code) || folder.empty())
    return IsPolicyCode(code) ? PolicyResult::kMissing : PolicyResult::kBadCode;
  std::filesystem::path file = folder / PolicyFileName(code);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return PolicyResult::kMissing;
  Library library;
  // RTLD_NOW resolves the functions at load, so an unresolved one ends in kNotLoaded here and not
  // in the middle of a run.
  library.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) {
    if (error) {
      // The loader's text names the server's path; keep only its reason.
      std::string text = dlerror();
      size_t colon = text.rfind(": ");
      *error = colon == std::string::npos ? text : text.substr(colon + 2);
    }
    return PolicyResult::kNotLoaded;
  }
  auto run = reinterpret_cast<KoruPolicyRun>(dlsym(library.handle, KORU_POLICY_ENTRY));
  if (!run) return PolicyResult::kNoEntry;
  HostState state{module, thread};
  KoruPolicyHost host{KORU_POLICY_ABI_VERSION, &state, GetGlobal, SetGlobal, CallProcedure, LogLine};
  run(&host);
  return PolicyResult::kRan;
}

}  // namespace koru
