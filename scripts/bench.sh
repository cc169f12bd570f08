#!/usr/bin/env bash
# Measures the program's heavy work against the same work done bare (QtSql
# prepared statements in one transaction, a plain QPdfWriter) on a Release
# build: configures build-release/ with the benchmarks on, builds them, and
# runs every bench/bench_*.cpp executable (or only the areas named, e.g.
# `scripts/bench.sh entrada gravacao`). Each prints
#     work | median ms | bare ms | ratio | peak MB
# with medians of at least 5 alternating runs. The databases it measures on
# are made by the benchmarks themselves and kept in build-release/bench-data/.
# Not a test: CI never runs it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build="$here/build-release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFACTORING_BENCH=ON "${launcher[@]}" >/dev/null

areas=("$@")
if [ ${#areas[@]} -eq 0 ]; then
  for source in bench/bench_*.cpp; do
    name="$(basename "$source" .cpp)"
    areas+=("${name#bench_}")
  done
fi
targets=()
for area in "${areas[@]}"; do targets+=("bench_$area"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
# Qt wants a runtime folder of the user's own; without one (as root, say) it
# warns on every run, among the figures. The runs get one of their own.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/factoring-bench-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
export ISC_USER="${ISC_USER:-SYSDBA}"
unset ISC_PASSWORD
export FACTORING_BENCH_DATA="$build/bench-data"
mkdir -p "$FACTORING_BENCH_DATA"
echo "Release build, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
status=0
for target in "${targets[@]}"; do
  echo
  echo "== $target"
  # The offscreen platform warns each time a window is shown maximized
  # ("does not support propagateSizeHints()"); that line is kept out of the
  # table, every other message is shown.
  (cd "$build" && "$build/bench/$target") 2> >(grep -v --line-buffered 'does not support propagateSizeHints()' >&2) \
    || status=1
done
exit $status
