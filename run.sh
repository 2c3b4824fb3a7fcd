#!/usr/bin/env bash
# Builds Quarvo and starts it on the catalogue beside the build.
# Usage: ./run.sh [--demo] [--fresh]
#   --fresh         start over with a new shipped catalogue (the old one is kept
#                   beside it as a .bak file)
#   --demo          start on the sample archive in build/demo/ (a program folder
#                   of its own: the catalogue in build/bin/ is never touched);
#                   it is made when missing
#   --demo --fresh  make the sample archive again
set -euo pipefail
cd "$(dirname "$0")"
demo=0
fresh=0
for arg in "$@"; do
  case "$arg" in
    --demo) demo=1 ;;
    --fresh) fresh=1 ;;
    *) echo "usage: ./run.sh [--demo] [--fresh]" >&2; exit 2 ;;
  esac
done
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null

if [[ $demo -eq 0 ]]; then
  cmake --build build --target Quarvo shipped_database
  db=build/bin/Quarvo_DB12.quarvo
  if [[ $fresh -eq 1 && -f "$db" ]]; then
    mv "$db" "$db.$(date +%Y%m%d-%H%M%S).bak"
    cmake --build build --target shipped_database >/dev/null
  fi
  exec build/bin/Quarvo
fi

cmake --build build --target Quarvo shipped_database qvo_sample
demo_dir="$(pwd -P)/build/demo"
if [[ $fresh -eq 1 || ! -f "$demo_dir/Quarvo_DB12.quarvo" ]]; then
  rm -rf -- "$demo_dir"
  build/tools/qvo_sample --demo "$demo_dir"
fi
# The program finds its catalogue beside its own file, with links resolved, so
# the demo folder gets copies of the program and of what lies beside it.
for item in build/bin/*; do
  case "$(basename "$item")" in
    Quarvo_DB12.quarvo* | Quarvo.drives) ;;
    *) cp -a --remove-destination "$item" "$demo_dir/" ;;
  esac
done
# The archive base stands for a second disk.
printf '# The sample archive base counts as a disk of its own.\n%s\n' "$demo_dir/archive" > "$demo_dir/Quarvo.drives"
exec "$demo_dir/Quarvo"
