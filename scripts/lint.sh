#!/usr/bin/env bash
# The lint step, run first by the test command: the code's form, checked
# before anything is built.
#
#   scripts/lint.sh               runs every check
#   scripts/lint.sh --self-check  shows that each check still catches what it
#                                 is for: one file per check, passed clean and
#                                 failed with a violation planted in a copy
#
# The checks, in order:
#   - the shell scripts (scripts/, the installers, benchmarks, CI) with the
#     shell linter, shellcheck
#   - the page, its tests, the benchmarks and the shell's injected script with
#     eslint (eslint.config.js); `npx eslint --fix .` mends much of what it finds
#   - the C++ layout with clang-format (.clang-format); scripts/format.sh lays
#     the C++ out so
#   - the host's sources with clang-tidy (.clang-tidy) and the development
#     build's compile_commands.json: the build folder is configured for it,
#     nothing is built. A source that passed is not read again until it, a
#     header it includes, its flags or the checks change ($QZ_TIDY_CACHE,
#     default ~/.cache/quorvane-clang-tidy)
#
# Compiler warnings fail the build itself (QZ_WERROR, on by default); the
# self-check shows that too. Prints each check's findings and, at the end,
# which checks failed; exits 1 if any did.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/configure.sh
. scripts/lib/code-checks.sh

ESLINT=node_modules/.bin/eslint
BUILD_DIR="${QZ_BUILD_DIR:-build}"
TIDY_CACHE="${QZ_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane-clang-tidy}"

for tool in shellcheck "$QZ_CLANG_FORMAT" "$QZ_CLANG_TIDY" "$ESLINT" python3 git; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "lint reads the file list from git: run it in a clone" >&2; exit 1; }

# Each check over the files given; every one exits non-zero on a finding.
shellcheck_files() { shellcheck -x "$@"; }
eslint_files() { "$ESLINT" --max-warnings 0 "$@"; }
# One finding a file names each file that needs scripts/format.sh.
clang_format_files() { "$QZ_CLANG_FORMAT" --dry-run --Werror --ferror-limit=1 "$@"; }
# clang_tidy_files BUILD_DIR CACHE_DIR SOURCE...
clang_tidy_files() {
  local build_dir=$1 cache_dir=$2
  shift 2
  python3 scripts/lib/clang-tidy-cached.py "$QZ_CLANG_TIDY" "$build_dir" "$cache_dir" "$(nproc)" "$@"
}

lint() {
  local failed=() files=()
  echo "==> shellcheck"
  mapfile -t files < <(qz_shell_files)
  shellcheck_files "${files[@]}" || failed+=(shellcheck)

  echo "==> eslint"
  eslint_files . || failed+=(eslint)

  echo "==> clang-format"
  mapfile -t files < <(qz_cxx_files)
  clang_format_files "${files[@]}" || failed+=(clang-format)

  echo "==> clang-tidy (configuring $BUILD_DIR for its compile commands)"
  if qz_configure_development "$BUILD_DIR"; then
    mapfile -t files < <(qz_tidy_files "$BUILD_DIR")
    clang_tidy_files "$BUILD_DIR" "$TIDY_CACHE" "${files[@]}" || failed+=(clang-tidy)
  else
    failed+=(clang-tidy)
  fi

  if [ "${#failed[@]}" -gt 0 ]; then
    echo "lint: FAILED: ${failed[*]}"
    echo "lint: scripts/format.sh lays out the C++; npx eslint --fix . mends what eslint can; the rest is by hand"
    return 1
  fi
  echo "lint: every check passed"
}

# ---- self-check -------------------------------------------------------------

# The compile command of SOURCE (relative to the top) in the build, made to
# compile FILE into OBJECT instead, as one compile_commands.json entry.
scratch_compile_entry() {
  python3 - "$BUILD_DIR/compile_commands.json" "$(pwd)/$1" "$2" "$3" <<'PY'
import json, shlex, sys
db, source, file, obj = sys.argv[1:]
entry = next(e for e in json.load(open(db)) if e['file'] == source)
args = shlex.split(entry['command'])
args = [file if a == source else a for a in args]
args[args.index('-o') + 1] = obj
print(json.dumps(dict(entry, file=file, command=shlex.join(args))))
PY
}

# Compiles the entry on standard input as the build would.
compile_entry() {
  python3 -c 'import json, shlex, subprocess, sys
e = json.load(sys.stdin)
sys.exit(subprocess.run(shlex.split(e["command"]), cwd=e["directory"]).returncode)'
}

self_check() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  echo "==> configuring $BUILD_DIR (the compile commands the C++ cases use)"
  qz_configure_development "$BUILD_DIR"

  # Each case: a real file, and a copy with one violation of the check's rules.
  cp scripts/build.sh "$scratch/clean.sh"
  # shellcheck disable=SC2016  # the planted line is written as it stands, unexpanded
  { cat scripts/build.sh; echo 'rm -rf $BUILD_DIR/stale'; } >"$scratch/planted.sh"

  local page=gui/src/lib/base/subscriber-set.js
  cp "$page" "$scratch/clean.js"
  { cat "$page"; echo 'export const isOne = (value) => value == 1;'; } >"$scratch/planted.js"

  local cxx=gui/host/src/core/ico_file.cpp
  cp "$cxx" "$scratch/clean.cpp"
  { cat "$cxx"; echo 'int  plantedLayout ( ) { return 0 ; }'; } >"$scratch/layout.cpp"
  { cat "$cxx"; echo 'int* plantedNull() { return 0; }'; } >"$scratch/null.cpp"
  { cat "$cxx"; echo 'int plantedUnused() { int unused = 0; return 1; }'; } >"$scratch/unused.cpp"
  mkdir -p "$scratch/db"
  {
    echo '['
    scratch_compile_entry "$cxx" "$scratch/clean.cpp" "$scratch/clean.o"
    echo ','
    scratch_compile_entry "$cxx" "$scratch/null.cpp" "$scratch/null.o"
    echo ']'
  } >"$scratch/db/compile_commands.json"

  local failed=()
  # expect_caught NAME CLEAN PLANTED COMMAND...: COMMAND must pass CLEAN and fail PLANTED.
  expect_caught() {
    local name=$1 clean=$2 planted=$3
    shift 3
    if ! "$@" "$clean" >"$scratch/out" 2>&1; then
      cat "$scratch/out"
      echo "self-check: $name fails a clean file"
      failed+=("$name")
    elif "$@" "$planted" >"$scratch/out" 2>&1; then
      echo "self-check: $name passes a planted violation"
      failed+=("$name")
    else
      echo "self-check: $name catches a planted violation: $(grep -m 1 -oE '(SC[0-9]{4} .*|[^ ]*: (error|warning): .*| error .*)' "$scratch/out" | sed "s|$scratch/||")"
    fi
  }
  # eslint and clang-format read their settings from where the file would be.
  eslint_as_page() { "$ESLINT" --max-warnings 0 --stdin --stdin-filename gui/src/lib/base/self-check.js <"$1"; }
  clang_format_as_core() { "$QZ_CLANG_FORMAT" --dry-run --Werror --assume-filename=gui/host/src/core/self_check.cpp <"$1"; }
  tidy_scratch() { clang_tidy_files "$scratch/db" "$scratch/cache" "$1"; }
  compile_scratch() { scratch_compile_entry "$cxx" "$1" "$scratch/out.o" | compile_entry; }

  expect_caught shellcheck "$scratch/clean.sh" "$scratch/planted.sh" shellcheck_files
  expect_caught eslint "$scratch/clean.js" "$scratch/planted.js" eslint_as_page
  expect_caught clang-format "$scratch/clean.cpp" "$scratch/layout.cpp" clang_format_as_core
  expect_caught clang-tidy "$scratch/clean.cpp" "$scratch/null.cpp" tidy_scratch
  expect_caught "compiler warnings" "$scratch/clean.cpp" "$scratch/unused.cpp" compile_scratch

  if [ "${#failed[@]}" -gt 0 ]; then
    echo "self-check: FAILED: ${failed[*]}"
    return 1
  fi
  echo "self-check: every check catches its planted violation"
}

case "${1:-}" in
  "") lint ;;
  --self-check) self_check ;;
  *) echo "usage: $0 [--self-check]" >&2; exit 2 ;;
esac
