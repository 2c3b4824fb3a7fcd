#!/usr/bin/env bash
# Builds and runs the benchmarks: all of them, or those named.
# Usage: bench/run.sh [NAME...]     (NAME: fetch, copy-small, copy-large, scan, keywords, search, export, startup, verify, index, textsearch, preview; bench_NAME is the program)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  names=($(sed -n 's/^qvo_add_bench(\([A-Za-z0-9_-]*\).*/\1/p' "$root/bench/CMakeLists.txt"))
fi
targets=()
for name in "${names[@]}"; do targets+=("bench_$name"); done
cmake --build "$build" --target "${targets[@]}"
status=0
for name in "${names[@]}"; do
  echo "== $name"
  "$build/bench/bench_$name" || status=1
done
exit $status
