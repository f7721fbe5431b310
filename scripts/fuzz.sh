#!/usr/bin/env bash
# Fuzzes the host's readers of outside input with libFuzzer (clang, address
# and undefined-behaviour checks) and the page's pure modules with fast-check.
#
#   scripts/fuzz.sh [SECONDS] [host|page|all]
#
# runs every target (or the host's or the page's only) for SECONDS each
# (default 600). QZ_ONLY=build or run does one stage of the host's targets
# (scripts/lib/stages.sh).
#
# Each C++ target starts from its checked-in corpus (gui/host/fuzz/corpus/)
# and keeps what it learns in build-fuzz/corpus/; a finding stops that target
# and is written to build-fuzz/findings/<target>/. Mend it, then copy the file
# into the target's checked-in corpus under a name that says what it was: the
# ordinary tests replay that corpus from then on. The page's properties print
# their counterexample; add it to the module's regression table the same way.
# The test command runs the host's targets with a few seconds each (the page's
# properties run a few hundred cases each in its page module tests).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/configure.sh
. scripts/lib/stages.sh
SECONDS_PER_TARGET="${1:-600}"
WHICH="${2:-all}"
case "$WHICH" in host|page|all) ;; *) echo "usage: $0 [SECONDS] [host|page|all]" >&2; exit 2 ;; esac
status=0

if [ "$WHICH" != page ]; then
  FUZZ_DIR="${QZ_FUZZ_BUILD_DIR:-build-fuzz}"

  targets=(page_args ico_file url_policy uninstall_paths data_file)
  if qz_builds; then
    echo "==> configuring the fuzzing build ($FUZZ_DIR)"
    qz_configure "$FUZZ_DIR" "$FUZZ_DIR.configure.log" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DQZ_FUZZ=ON -DQZ_BUILD_SHELL=OFF -DQZ_BUILD_TESTS=OFF
    cmake --build "$FUZZ_DIR" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
  fi
  qz_runs || exit 0

  for target in "${targets[@]}"; do
    seeds="gui/host/fuzz/corpus/$target"
    learned="$FUZZ_DIR/corpus/$target"
    findings="$FUZZ_DIR/findings/$target"
    mkdir -p "$learned" "$findings"
    echo "==> fuzzing $target for ${SECONDS_PER_TARGET}s"
    # Inputs up to 64 KiB; one input may take 10 s and 2 GiB before it counts
    # as a finding. Only failures are printed in full.
    if ! "$FUZZ_DIR/gui/host/fuzz/fuzz_$target" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$findings/" -print_final_stats=1 "$learned" "$seeds" >"$FUZZ_DIR/$target.log" 2>&1; then
      tail -n 60 "$FUZZ_DIR/$target.log"
      echo "FAILED: $target found an input that breaks it (see $findings/)"
      status=1
    else
      grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$FUZZ_DIR/$target.log" | tr '\n' ' '
      echo
    fi
  done
fi

if [ "$WHICH" != host ]; then
  echo "==> page properties for ${SECONDS_PER_TARGET}s each"
  QZ_PROPERTY_SECONDS="$SECONDS_PER_TARGET" node --test gui/tests/unit/properties/ || status=1
fi

exit $status
