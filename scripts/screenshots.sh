#!/usr/bin/env bash
# Renders pictures of the organizer's windows on a fresh sample archive, on
# Qt's offscreen platform (no display needed).
# Usage: scripts/screenshots.sh [OUTPUT_FOLDER]   pictures into OUTPUT_FOLDER
#                                                 (build/screenshots by default)
#        scripts/screenshots.sh --manual          the user manual's pictures,
#                                                 manual/Manual/, renewed
# Run it with --manual after changing a window the manual shows, and commit
# the pictures with the change.
set -euo pipefail
cd "$(dirname "$0")/.."
manual=0
if [[ "${1:-}" == "--manual" ]]; then
  manual=1
  out="manual/Manual"
else
  out="${1:-build/screenshots}"
fi
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Quarvo qvo_sample qvo_screens
work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
build/tools/qvo_sample --demo "$work/demo"
# The sample archive base counts as a disk of its own.
printf '%s\n' "$work/demo/archive" > "$work/demo/Quarvo.drives"
if [[ $manual == 1 ]]; then
  # Every picture is made anew: one the tool no longer makes must not linger.
  rm -f -- "$out"/*.png
fi
build/tools/qvo_screens "$work/demo" "$out"
