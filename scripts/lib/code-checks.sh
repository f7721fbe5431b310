# shellcheck shell=bash
# What the lint and format scripts run and over which files, sourced by them.
# The C++ tools are Debian 12's LLVM 14: another version lays out and judges
# the same code differently.
# shellcheck disable=SC2034  # read by the scripts that source this file
QZ_CLANG_FORMAT=clang-format-14 QZ_CLANG_TIDY=clang-tidy-14

# The files are the repository's tracked files and new ones not ignored (a
# build folder's files never count), relative to the repository's top. Each
# function prints one name per line.

qz_repo_files() {
  git ls-files --cached --others --exclude-standard -- "$@" | while IFS= read -r f; do
    [ -f "$f" ] && printf '%s\n' "$f"
  done
}

# The C++ of the host, its tests, fuzz targets and benchmarks (templates that
# CMake fills in, *.in, are not C++ until then).
qz_cxx_files() {
  qz_repo_files '*.cpp' '*.h'
}

# Shell scripts: *.sh, the launcher's template, and any file that starts
# with a sh or bash #! line (.ci/run).
qz_shell_files() {
  qz_repo_files | while IFS= read -r f; do
    case "$f" in
      *.sh | *.sh.in) printf '%s\n' "$f" ;;
      *.js | *.json | *.py | *.cpp | *.h | *.md | *.png | *.ico | *.css | *.html) ;;
      *) if head -n 1 "$f" 2>/dev/null | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh\b'; then printf '%s\n' "$f"; fi ;;
    esac
  done
}

# The host's own sources that clang-tidy reads (core, platform, shell and
# the program's start), as the build in BUILD_DIR compiles them: only those
# its compile_commands.json lists, so the other system's files stay out.
qz_tidy_files() {
  local db="$1/compile_commands.json" top
  top=$(pwd)
  qz_repo_files 'gui/host/src/*.cpp' | while IFS= read -r f; do
    if grep -qF "\"file\": \"$top/$f\"" "$db"; then printf '%s\n' "$f"; fi
  done
}
