#!/usr/bin/env bash
# Builds the host's C++ tests with sanitizers and runs them (run by
# scripts/test.sh after the ordinary C++ tests):
#
#   build-asan/  AddressSanitizer (with its leak checker) and
#                UndefinedBehaviorSanitizer: every C++ suite (core, platform,
#                shell) and the replay of each fuzz target's corpus
#   build-tsan/  ThreadSanitizer: the core and platform suite and the shell
#                suite, the two that start threads (the daemon runner's
#                readers and pairing worker, detached child waits, the command
#                router's and updater facility's worker threads, the boot-hide
#                watcher, the web channel's answers from worker threads)
#
#   scripts/test-sanitizers.sh [asan|tsan|all]
#
# QZ_ONLY=build or run does one stage (scripts/lib/stages.sh).
#
# Any sanitizer report fails the test it happens in. Only the test programs
# and the helper programs they start are built, with debug information,
# assertions kept and no optimisation, which takes a third less compile time
# than -O1 while the tests spend their time waiting on processes and servers,
# not computing. Qt's headers stay configured as in the ordinary build: a
# debug build turns on Qt 6.4's own header assertions, one of which stops a
# future's continuation whose context object is already gone, the case of an
# answer that comes after the page's channel is gone, which the shell's tests
# check on purpose. ccache (through scripts/lib/configure.sh) keeps the
# objects for the next run outside the checkout.
#
# Not run here, each for a reason:
#   ProgramStart.DoesNotLinkLibcurl  checks how the program itself is linked;
#                                    the ordinary build's tests run it, and the
#                                    program is not built here
#   fuzz_corpus.* under tsan         the replays start no threads
#   FolderPickerStartFolder.* under  it opens Qt's own file dialog, whose
#     tsan                           model gathers file details on a thread of
#                                    Qt's (QFileInfoGatherer): the thread and
#                                    its hand-over are all in uninstrumented
#                                    Qt, so the checker reports locks it cannot
#                                    see; no thread of ours is involved
#   the libFuzzer targets            scripts/fuzz.sh builds them with clang's
#                                    address and undefined-behaviour checks
#   the Windows build                mingw-w64 has no sanitizer runtimes;
#                                    scripts/test-windows.sh runs it under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/configure.sh
. scripts/lib/stages.sh
WHICH="${1:-all}"
case "$WHICH" in asan|tsan|all) ;; *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;; esac
repo=$(pwd)
jobs="${QZ_SANITIZER_CTEST_JOBS:-2}"
status=0

# The command the test programs run under (set for the thread checks below).
runner=()

# Configures and builds one sanitizer build's test programs (the build runs
# each test program once, under the runner, to list its tests):
#   sanitizer_build DIR SANITIZERS TARGET...
sanitizer_build() {
  local dir=$1 sanitize=$2
  shift 2
  echo "==> configuring the $sanitize build ($dir)"
  qz_configure "$dir" "$dir.configure.log" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g" \
    -DQZ_SANITIZE="$sanitize"
  "${runner[@]}" cmake --build "$dir" -j"$(nproc)" --target "$@"
}

if [ "$WHICH" != tsan ]; then
  # A report stops the program with a failing exit; leaks are checked at exit.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  if qz_builds && ! sanitizer_build build-asan "address,undefined" qz_core_tests qz_shell_tests qz_fuzz_replays; then
    status=1
  elif qz_runs; then
    echo "==> C++ tests with address and undefined-behaviour checks"
    (cd build-asan && ctest --output-on-failure --no-tests=error -j"$jobs" -E '^ProgramStart\.') || status=1
  fi
fi

if [ "$WHICH" != asan ]; then
  # gcc 12's ThreadSanitizer cannot run where the kernel spreads mappings over
  # more address bits than it expects (vm.mmap_rnd_bits above 28 on x86-64
  # stops every instrumented program with "unexpected memory mapping"):
  # without address randomisation (setarch -R) it runs everywhere. The test
  # programs run at build time too, to list their tests.
  if setarch "$(uname -m)" -R true 2>/dev/null; then runner=(setarch "$(uname -m)" -R); fi
  # Qt and the system's libraries are not instrumented: the suppressions
  # file names the hand-overs inside them the checker cannot see.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$repo/gui/host/tests/sanitizers/tsan.supp"
  if qz_builds && ! sanitizer_build build-tsan thread qz_core_tests qz_shell_tests; then
    status=1
  elif qz_runs; then
    echo "==> C++ tests with thread checks"
    (cd build-tsan && "${runner[@]}" ctest --output-on-failure --no-tests=error -j"$jobs" \
      -E '^ProgramStart\.|^fuzz_corpus\.|^FolderPickerStartFolder\.') || status=1
  fi
fi

exit $status
