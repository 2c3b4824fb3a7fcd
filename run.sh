#!/usr/bin/env bash
# Builds Quarvo and starts it on the catalogue beside the build.
# Usage: ./run.sh [--fresh]   (--fresh: start over with a new shipped catalogue;
#                              the old one is kept beside it as a .bak file)
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target Quarvo shipped_database
db=build/bin/Quarvo_DB12.quarvo
if [[ "${1:-}" == "--fresh" && -f "$db" ]]; then
  mv "$db" "$db.$(date +%Y%m%d-%H%M%S).bak"
  cmake --build build --target shipped_database >/dev/null
fi
exec build/bin/Quarvo
