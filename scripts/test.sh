#!/usr/bin/env bash
# Installs what is missing, builds in build/ and runs every test.
# scripts/test.sh [BUILD_DIR [CMAKE_ARGS...]]: another build folder, configured
# with more CMake arguments (the sanitizer build of scripts/ci-asan.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
build="${1:-build}"
shift || true
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone reuses the cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" "$@"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The tests typed through a real X server run in their own stage (scripts/ci-x11.sh).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE '^x11$'
