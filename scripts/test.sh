#!/usr/bin/env bash
# Installs what the tests need, lints (scripts/lint.sh), builds the
# development bundle and runs every test headless: C++ core tests (also under
# sanitizers), the host built with Qt 6.8 in a Debian 13 root, a short fuzzing
# run, pure page modules (with their properties), the page in Chromium, and the
# real host end to end under a virtual display with a private D-Bus.
#
# The steps are functions handed to `step` and `must` by name, which the
# linter cannot follow:
# shellcheck disable=SC2317
set -euo pipefail
cd "$(dirname "$0")/.."

# Every step's outcome and time, printed again at the end of the run (a CI
# log may keep only its tail): a failed step is named there.
status=0
summary=()
record() { # record NAME RC SECONDS
  local outcome=passed
  if [ "$2" -ne 0 ]; then outcome=FAILED; status=1; fi
  summary+=("$(printf '%-6s %6s  %s' "$outcome" "$(printf '%dm%02ds' $(($3 / 60)) $(($3 % 60)))" "$1")")
}
print_summary() {
  echo "==> summary: $((SECONDS / 60)) min $((SECONDS % 60)) s in all"
  [ "${#summary[@]}" -eq 0 ] || printf '  %s\n' "${summary[@]}"
}
trap print_summary EXIT
# step NAME COMMAND...: runs a step; a failure fails the run at its end.
step() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "==> $name"
  "$@" || rc=$?
  record "$name" "$rc" $((SECONDS - start))
  step_rc=$rc
}
# must NAME COMMAND...: a step the others need; a failure ends the run here.
must() {
  step "$@"
  [ "$step_rc" -eq 0 ] || exit 1
}

must "installing what the tests need" ./scripts/install-deps.sh

# The web engine's renderer sandbox refuses to run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QZ_BUILD_DIR="$(pwd)/${QZ_BUILD_DIR:-build}"
export QZ_BUILD_DIR
mkdir -p "$QZ_BUILD_DIR"

# The costly builds (the sanitizer builds, the Windows cross build with its
# Qt, the Qt 6.8 root and build, the fuzzing targets) go on in the
# background at the lowest priority while the suites below, which mostly
# wait on a real host, a browser and a virtual display, run at normal
# priority: the builds take only the processor time the suites leave. Their
# programs run once the suites are done. A background lane's output is
# printed when it ends, and its steps join the summary.
#
# recorded FILE NAME COMMAND...: a background lane's step, its outcome and
# time written to FILE.
recorded() {
  local file=$1 name=$2 start=$SECONDS rc=0
  shift 2
  echo "==> $name"
  "$@" || rc=$?
  printf '%s %s %s\n' "$rc" $((SECONDS - start)) "$name" >>"$file"
}
# join_lane PID LOG FILE TITLE: waits for a lane, prints its output and
# takes its steps into the summary; the names of its passed steps go to
# $passed.
passed=" "
join_lane() {
  wait "$1" || true
  echo "==> $4 (their output, from $2)"
  cat "$2"
  local rc seconds name
  while read -r rc seconds name; do
    record "$name" "$rc" "$seconds"
    [ "$rc" -ne 0 ] || passed+="$name "
  done <"$3"
}
# after BUILD-NAME COMMAND...: runs COMMAND (QZ_ONLY=run) once the
# background build BUILD-NAME has passed; fails at once when it has not.
after() {
  local build=$1
  shift
  case "$passed" in *" $build "*) ;; *) echo "not run: '$build' failed"; return 1 ;; esac
  QZ_ONLY=run "$@"
}

# The Debian 13 root of the Qt 6.8 build is mostly a download: it is made
# from the start, beside the lint step and the build. The Qt 6.8 build
# below waits for it (the root's own lock).
root_log="$QZ_BUILD_DIR/debian13-root.log" root_records="$QZ_BUILD_DIR/debian13-root.records"
: >"$root_records"
(recorded "$root_records" "making the Debian 13 root" ./scripts/debian13-root.sh path) >"$root_log" 2>&1 &
root_pid=$!

# The lint step comes first: a finding stops the run before anything is built.
lint() { ./scripts/lint.sh && ./scripts/lint.sh --self-check; }
must "lint" lint

must "building the development bundle" ./scripts/build.sh

builds_log="$QZ_BUILD_DIR/background-builds.log" builds_records="$QZ_BUILD_DIR/background-builds.records"
: >"$builds_records"
(
  build() { recorded "$builds_records" "$1" env QZ_ONLY=build nice -n 19 "${@:2}"; }
  build "building: sanitizer builds" ./scripts/test-sanitizers.sh
  build "building: Windows cross build" ./scripts/test-windows.sh
  build "building: Qt 6.8 in a Debian 13 root" ./scripts/test-qt68.sh
  build "building: fuzzing targets" ./scripts/fuzz.sh 0 host
) >"$builds_log" 2>&1 &
builds_pid=$!

cxx_tests() { (cd "$QZ_BUILD_DIR" && ctest --output-on-failure -j2); }
step "C++ tests" cxx_tests

step "page module tests" node --test gui/tests/unit/

step "page tests in Chromium" node --test --test-concurrency=1 gui/tests/browser/

# A hung end-to-end file is cut off after 15 minutes where Node can do that
# (20.11 and later; Debian 12's own Node.js is 18).
e2e_timeout=()
if node --test-timeout=1 -e '' >/dev/null 2>&1; then e2e_timeout=(--test-timeout=900000); fi

# End-to-end tests stop capture by killing every daemon process of the user, so
# two suites on one machine (two checkouts) would disturb each other: they take
# turns through a lock file. The lock stays with flock itself (-o): a process
# of the run left behind (an X server whose xvfb-run could not clean up) must
# not keep holding it and stall the next run.
# The whole suite is cut off after 45 minutes (it takes 10 to 15): a runner
# that reports and then never exits (seen after a file was cut off) must not
# hold the run until CI's own limit.
e2e() {
  flock -o "${QZ_E2E_LOCK:-/tmp/quorvane-e2e.lock}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    timeout --kill-after=30 2700 node --test --test-concurrency=1 "${e2e_timeout[@]}" gui/tests/e2e/
}
step "end-to-end tests (real host, virtual display, private D-Bus)" e2e

join_lane "$root_pid" "$root_log" "$root_records" "the Debian 13 root"
join_lane "$builds_pid" "$builds_log" "$builds_records" "the background builds"

# What they built runs now, in two lanes side by side: the C++ suites under
# sanitizers and then with Qt 6.8 here; the Windows tests under Wine and the
# host's readers under libFuzzer (a few seconds each, starting from, and so
# replaying, their checked-in corpus) beside them.
side_log="$QZ_BUILD_DIR/side-tests.log" side_records="$QZ_BUILD_DIR/side-tests.records"
: >"$side_records"
(
  recorded "$side_records" "Windows: tests under Wine" after "building: Windows cross build" ./scripts/test-windows.sh
  recorded "$side_records" "fuzzing the host's input readers" after "building: fuzzing targets" \
    ./scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}" host
) >"$side_log" 2>&1 &
side_pid=$!
# The same suites built with address, undefined-behaviour and thread checks
# (build-asan/, build-tsan/); any report fails its test.
step "C++ tests under sanitizers" after "building: sanitizer builds" ./scripts/test-sanitizers.sh
step "Qt 6.8: the host's C++ and shell suites in a Debian 13 root" after "building: Qt 6.8 in a Debian 13 root" \
  ./scripts/test-qt68.sh
join_lane "$side_pid" "$side_log" "$side_records" "the Windows tests and the fuzzing run"

exit $status
