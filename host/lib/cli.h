// The koru program's command line: `koru db init [--db URL] [--demo]` and
// `koru summary [--db URL]`. Answers the process exit code: 0 done, 1 the
// command failed, 2 bad usage or a database that cannot be reached.
#pragma once

#include <ostream>

namespace koru {

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace koru
