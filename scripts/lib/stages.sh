# shellcheck shell=bash
# A test script's two stages, its build and its run, chosen by QZ_ONLY:
# unset, the script does both; `build` builds and runs nothing; `run` runs
# what an earlier `build` made. scripts/test.sh builds the costly programs
# while the suites that mostly wait are running, then runs them.

case "${QZ_ONLY:-}" in
  '' | build | run) ;;
  *) echo "QZ_ONLY is 'build' or 'run', not '$QZ_ONLY'" >&2; exit 2 ;;
esac

qz_builds() { [ "${QZ_ONLY:-}" != run ]; }
qz_runs() { [ "${QZ_ONLY:-}" != build ]; }
