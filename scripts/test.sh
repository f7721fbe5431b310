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

# The lint step comes first: a finding stops the run before anything is built.
lint() { ./scripts/lint.sh && ./scripts/lint.sh --self-check; }
must "lint" lint

must "building the development bundle" ./scripts/build.sh

# The web engine's renderer sandbox refuses to run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QZ_BUILD_DIR="$(pwd)/${QZ_BUILD_DIR:-build}"
export QZ_BUILD_DIR

# The costly builds (the sanitizer builds, the Windows cross build with its
# Qt, the Qt 6.8 root and build, the fuzzing targets) go on in the
# background at the lowest priority while the suites below, which mostly
# wait on a real host, a browser and a virtual display, run at normal
# priority: the builds take only the processor time the suites leave. Their
# programs run once the suites are done. The builds' output is printed when
# they end.
background_log="$QZ_BUILD_DIR/background-builds.log"
background_records="$QZ_BUILD_DIR/background-builds.records"
: >"$background_records"
background_build() { # background_build NAME SCRIPT [ARGUMENT...]
  local name=$1 start=$SECONDS rc=0
  shift
  echo "==> $name"
  QZ_ONLY=build nice -n 19 "$@" || rc=$?
  printf '%s %s %s\n' "$rc" $((SECONDS - start)) "$name" >>"$background_records"
}
(
  background_build "building: sanitizer builds" ./scripts/test-sanitizers.sh
  background_build "building: Windows cross build" ./scripts/test-windows.sh
  background_build "building: Qt 6.8 in a Debian 13 root" ./scripts/test-qt68.sh
  background_build "building: fuzzing targets" ./scripts/fuzz.sh 0 host
) >"$background_log" 2>&1 &
background_pid=$!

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
e2e() {
  flock -o "${QZ_E2E_LOCK:-/tmp/quorvane-e2e.lock}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    node --test --test-concurrency=1 "${e2e_timeout[@]}" gui/tests/e2e/
}
step "end-to-end tests (real host, virtual display, private D-Bus)" e2e

echo "==> the background builds (their output, from $background_log)"
wait "$background_pid" || true
cat "$background_log"
built=" "
while read -r rc seconds name; do
  record "$name" "$rc" "$seconds"
  [ "$rc" -ne 0 ] || built+="$name "
done <"$background_records"
# run_built NAME BUILD-NAME SCRIPT [ARGUMENT...]: runs what a background build
# made; a failed build (already counted) runs nothing.
run_built() {
  local name=$1 build=$2
  shift 2
  case "$built" in *" $build "*) ;; *) echo "==> $name: not run, its build failed"; return 0 ;; esac
  QZ_ONLY=run step "$name" "$@"
}

# The same suites built with address, undefined-behaviour and thread checks
# (build-asan/, build-tsan/); any report fails its test.
run_built "C++ tests under sanitizers" "building: sanitizer builds" ./scripts/test-sanitizers.sh
run_built "Windows: tests under Wine" "building: Windows cross build" ./scripts/test-windows.sh
run_built "Qt 6.8: the host's C++ and shell suites in a Debian 13 root" "building: Qt 6.8 in a Debian 13 root" \
  ./scripts/test-qt68.sh
# The host's readers of outside input under libFuzzer, a few seconds each,
# starting from (and so replaying) their checked-in corpus.
run_built "fuzzing the host's input readers" "building: fuzzing targets" ./scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}" host

exit $status
