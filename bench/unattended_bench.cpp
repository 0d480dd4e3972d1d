// Unattended-call benchmark: one call of the hub (a record whose period does
// not exist, answered by a validation line) on a work folder whose process
// log is empty, then on one that already holds a million lines. Prints the
// median of each, their ratio and PASS/MISS against the target: a call
// costs the same whatever the log already holds (within 1.5 times). A
// missed target is printed, not an error: the exit status is 1 only when a
// call could not be made.
//   unattended_bench [log lines] [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "host/lib/sign_in.h"
#include "model/zus.h"
#include "platform/sql/connection.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetRatio = 1.5;

// Code 14.1 for the fortnightly payroll's December 2026, a period that does
// not exist, batch 02: the hub answers "Periodo no encontrado Revise".
std::string Record() {
  std::string record =
      "14.1"
      "01  "
      "01  "
      "2026"
      "12"
      "03"
      "02";
  record.resize(66, ' ');
  return record;
}

// The median time of `runs` calls on `folder`, in milliseconds; negative
// when a call did not answer its line.
double MedianCall(const std::string& location, const fs::path& folder, const model::ZUS& zus, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    UnattendedAnswer answer = RunUnattendedCall(location, folder, zus, Record());
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (answer.lines.size() != 1) return -1;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Run(long lines, int runs) {
  fs::path dir = fs::temp_directory_path() / ("koru_unattended_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "full");
  const std::string location = (dir / "koru.db").string();
  std::string error;
  model::ZUS zus;
  {
    auto conn = Connect(location, &error);
    if (!conn || !CreateSchema(*conn, &error) || !LoadDemoData(*conn, &error) ||
        FindUser(*conn, "DEMO", &zus, &error) != UserLookup::kFound) {
      std::fprintf(stderr, "unattended_bench: %s\n", error.c_str());
      return 1;
    }
  }
  {
    std::ofstream log(dir / "full" / "RRU.LOG", std::ios::binary);
    for (long i = 0; i < lines; ++i) log << "Periodo no encontrado Revise " << i << "\r\n";
  }
  const double log_mib = static_cast<double>(fs::file_size(dir / "full" / "RRU.LOG")) / (1 << 20);
  double empty = MedianCall(location, dir / "empty", zus, runs);
  double full = MedianCall(location, dir / "full", zus, runs);
  fs::remove_all(dir);
  if (empty < 0 || full < 0) {
    std::fprintf(stderr, "unattended_bench: a call did not answer its line\n");
    return 1;
  }
  double ratio = full / empty;
  std::printf("unattended call, empty log: %8.2f ms\n", empty);
  std::printf("unattended call, %ld-line log (%.0f MiB): %8.2f ms  (%.2fx)  %s\n", lines, log_mib, full,
              ratio, ratio <= kTargetRatio ? "PASS" : "MISS");
  return 0;
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  return koru::Run(lines, std::max(1, runs));
}
