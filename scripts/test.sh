#!/usr/bin/env bash
# Installs what the tests need, lints (scripts/lint.sh), builds the
# development bundle and runs every test headless: C++ core tests (also under
# sanitizers), the host built with Qt 6.8 in a Debian 13 root, a short fuzzing
# run, pure page modules (with their properties), the page in Chromium, and the
# real host end to end under a virtual display with a private D-Bus.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# The lint step comes first: a finding stops the run before anything is built.
echo "==> lint"
./scripts/lint.sh
./scripts/lint.sh --self-check

./scripts/build.sh

# The web engine's renderer sandbox refuses to run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QZ_BUILD_DIR="$(pwd)/${QZ_BUILD_DIR:-build}"
export QZ_BUILD_DIR

status=0
echo "==> C++ tests"
(cd "$QZ_BUILD_DIR" && ctest --output-on-failure -j2) || status=1

# The same suites built again with address, undefined-behaviour and thread
# checks (build-asan/, build-tsan/); any report fails its test.
./scripts/test-sanitizers.sh || status=1

echo "==> Windows: cross build and tests under Wine"
./scripts/test-windows.sh || status=1

echo "==> Qt 6.8: the host and its C++ and shell suites in a Debian 13 root"
./scripts/test-qt68.sh || status=1

# The host's readers of outside input under libFuzzer, a few seconds each,
# starting from (and so replaying) their checked-in corpus.
echo "==> fuzzing the host's input readers"
./scripts/fuzz.sh "${QZ_FUZZ_SECONDS:-15}" host || status=1

echo "==> page module tests"
node --test gui/tests/unit/ || status=1

if [ -d gui/tests/browser ]; then
  echo "==> page tests in Chromium"
  node --test --test-concurrency=1 gui/tests/browser/ || status=1
fi

# A hung end-to-end file is cut off after 15 minutes where Node can do that
# (20.11 and later; Debian 12's own Node.js is 18).
e2e_timeout=()
if node --test-timeout=1 -e '' >/dev/null 2>&1; then e2e_timeout=(--test-timeout=900000); fi

# End-to-end tests stop capture by killing every daemon process of the user, so
# two suites on one machine (two checkouts) would disturb each other: they take
# turns through a lock file. The lock stays with flock itself (-o): a process
# of the run left behind (an X server whose xvfb-run could not clean up) must
# not keep holding it and stall the next run.
echo "==> end-to-end tests (real host, virtual display, private D-Bus)"
flock -o "${QZ_E2E_LOCK:-/tmp/quorvane-e2e.lock}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
  node --test --test-concurrency=1 "${e2e_timeout[@]}" gui/tests/e2e/ || status=1

exit $status
