#!/usr/bin/env bash
# Runs the CTest suite once on SQLite and once on the PostgreSQL of KORU_PG_URL,
# on SQLite under the sanitizer builds given, then the browser tests in
# headless Chromium against the build's koru.
set -uo pipefail
build=$1
tsan=${2:-}
asan=${3:-}
status=0
echo "=== test suite on SQLite"
KORU_TEST_DB=sqlite ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
echo "=== test suite on PostgreSQL"
KORU_TEST_DB="$KORU_PG_URL" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
if [ -n "$tsan" ]; then
  echo "=== test suite on SQLite under ThreadSanitizer"
  KORU_TEST_DB=sqlite TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/tsan.supp" \
    ctest --test-dir "$tsan" --output-on-failure -j "$(nproc)" || status=1
fi
if [ -n "$asan" ]; then
  echo "=== test suite on SQLite under AddressSanitizer and UndefinedBehaviorSanitizer"
  KORU_TEST_DB=sqlite ASAN_OPTIONS="detect_leaks=1 abort_on_error=1" LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --test-dir "$asan" --output-on-failure -j "$(nproc)" || status=1
fi
echo "=== browser tests in headless Chromium"
for file in tests/e2e/*.test.mjs; do
  KORU_BUILD="$build" timeout 600 node --test "$file" || status=1
done
exit $status
