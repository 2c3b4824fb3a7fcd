#!/usr/bin/env bash
# Builds Quarvo with its tests and runs every test on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
# A compiler cache, when there is one, makes a build in a fresh clone of a
# machine that built before much shorter. Paths below the checkout are
# cached relative to it, so another clone finds what this one compiled; the
# depend mode hashes the headers the compiler names, so a file not yet in the
# cache costs no extra run of the preprocessor.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQVO_WERROR=ON "${launcher[@]}"
cmake --build build -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
