// The koru program's command line: `koru db init [--db URL] [--demo]`,
// `koru summary [--db URL]` and `koru unattended [--db URL] --user USER
// [--work FOLDER] RECORD` (the hub run with an action record, printing the
// process-log lines it added) and `koru serve [--db URL] [--listen HOST:PORT]
// [--work FOLDER] [--web FOLDER] [--idle-minutes N]` (the browser host) and
// `koru token [--db URL] --user USER` (an API token for its unattended calls). Answers the process exit code:
// 0 done, 1 the command failed (an unknown user), 2 bad usage or a database that cannot be reached.
#pragma once

#include <ostream>

namespace koru {

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace koru
