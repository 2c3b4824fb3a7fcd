#!/usr/bin/env bash
# Renders pictures of the main window on a fresh sample archive, on Qt's
# offscreen platform (no display needed), into build/screenshots/.
# Usage: scripts/screenshots.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Quarvo qvo_sample qvo_screens
work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
build/tools/qvo_sample --demo "$work/demo"
# The sample archive base counts as a disk of its own.
printf '%s\n' "$work/demo/archive" > "$work/demo/Quarvo.drives"
build/tools/qvo_screens "$work/demo" "$out"
