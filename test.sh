#!/usr/bin/env bash
# Builds Quarvo with its tests and runs every test on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQVO_WERROR=ON
cmake --build build -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
