#!/usr/bin/env bash
# Lays out every C++ file (the host, its tests, fuzz targets and benchmarks)
# as .clang-format says, in place; scripts/lint.sh checks that it stays so.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/code-checks.sh
command -v "$QZ_CLANG_FORMAT" >/dev/null || { echo "$QZ_CLANG_FORMAT is missing: run scripts/install-deps.sh" >&2; exit 1; }
mapfile -t files < <(qz_cxx_files)
"$QZ_CLANG_FORMAT" -i "${files[@]}"
