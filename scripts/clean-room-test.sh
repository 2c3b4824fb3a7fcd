#!/usr/bin/env bash
# Clean-room test: runs ./test.sh on a minimal Debian 12 (bookworm) root made
# from this machine's own apt sources, as a new user would on a machine with
# nothing installed, and exits with test.sh's exit code.
#
# Usage: scripts/clean-room-test.sh [--renew] [--keep] [--work FOLDER] [-- CTEST_ARGS...]
#   --renew        make the bare root again; otherwise the one kept at
#                  ~/.cache/quarvo-clean-room/bookworm.tar is reused
#   --keep         keep the work folder (the root, the clone and its build)
#   --work FOLDER  work in FOLDER (new or empty) instead of a new folder in /tmp
#   CTEST_ARGS     passed on to test.sh, which passes them to ctest
#
# What is tested is the commit HEAD of the repository this script lives in,
# cloned afresh: uncommitted changes are NOT part of the test; commit first.
# test.sh runs there as a new user with sudo, in a login shell; mmdebstrap
# makes the root (installed when missing).
# It needs root (mounts, chroot): run as root, or it runs itself again through
# sudo. The log of the run is written in the work folder and kept as
# ~/.cache/quarvo-clean-room/test.log; the script prints its last lines.
# Exit code: test.sh's, or 125 when the clean room itself could not be made or
# was interrupted.
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }

all_args=("$@")
renew=false
keep=false
work_given=""
ctest_args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --renew) renew=true ;;
    --keep) keep=true ;;
    --work)
      [[ $# -ge 2 ]] || { echo "--work needs a folder" >&2; exit 125; }
      work_given="$2"; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown argument: $1" >&2; usage >&2; exit 125 ;;
  esac
  shift
done

self="$(realpath -- "$0")"
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "the clean room needs root: run this script as root" >&2; exit 125; }
  exec sudo -- "$self" "${all_args[@]}"
fi

fail() { echo "clean room: $*" >&2; exit 125; }
say() { echo "clean room: $*"; }

# The cache belongs to the person who ran the script, also through sudo.
owner="${SUDO_USER:-root}"
owner_home="$(getent passwd "$owner" | cut -d: -f6)"
[[ -n "$owner_home" ]] || owner_home="$HOME"
cache_dir="$owner_home/.cache/quarvo-clean-room"
tarball="$cache_dir/bookworm.tar"
kept_log="$cache_dir/test.log"

# The repository is read as root but may belong to someone else: git refuses
# such a repository unless told it is safe, for these read-only commands.
git_ro() { git -c safe.directory='*' "$@"; }
top="$(git_ro -C "$(dirname "$self")" rev-parse --show-toplevel)" || fail "$(dirname "$self") is not in a git repository"
head="$(git_ro -C "$top" rev-parse --verify HEAD)" || fail "no commit in $top"
if [[ -n "$(git_ro -C "$top" status --porcelain --untracked-files=no)" ]]; then
  say "note: $top has uncommitted changes; they are not tested (only commit ${head:0:12} is)"
fi

# --- This machine's Debian sources for bookworm (main; updates, security) ---

# Prints "URI SUITE SIGNED-BY" for each source of Debian packages in one-line
# files (sources.list, *.list); SIGNED-BY is "-" when none is given.
oneline_sources() {
  awk '
    { sub(/#.*/, "") }
    $1 == "deb" {
      i = 2; signed = "-"
      if ($i ~ /^\[/) {
        # Options: [ key=value ... ], the brackets alone or stuck to a word.
        while (i <= NF) {
          w = $i; gsub(/[\[\]]/, "", w)
          if (w ~ /^signed-by=/) { signed = substr(w, 11) }
          if ($i ~ /\]$/) { i++; break }
          i++
        }
      }
      uri = $i; suite = $(i + 1); main = 0
      for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
      if (main) print uri, suite, signed
    }' "$@"
}

# The same for deb822 files (*.sources): one stanza a source, with several
# URIs and suites each.
deb822_sources() {
  awk '
    function flush(   nu, ns, u, s, t, types, main, comps, c, k, uris, suites) {
      if (!have) return
      if (tolower(f["enabled"]) != "no") {
        main = 0; split(f["components"], comps, /[ \t]+/)
        for (c in comps) if (comps[c] == "main") main = 1
        debtype = 0; split(f["types"], types, /[ \t]+/)
        for (k in types) if (types[k] == "deb") debtype = 1
        signed = f["signed-by"]
        if (signed !~ /^\/[^ \t]+$/) signed = "-"
        if (main && debtype) {
          nu = split(f["uris"], uris, /[ \t]+/)
          ns = split(f["suites"], suites, /[ \t]+/)
          for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            if (uris[u] != "" && suites[s] != "") print uris[u], suites[s], signed
        }
      }
      split("", f); have = 0
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^[ \t]/ { next }   # continuation lines: an embedded key, not needed here
    {
      k = tolower(substr($0, 1, index($0, ":") - 1))
      v = substr($0, index($0, ":") + 1); gsub(/^[ \t]+|[ \t]+$/, "", v)
      f[k] = v; have = 1
    }
    END { flush() }' "$@"
}

host_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] && oneline_sources "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] && deb822_sources "$f"
  done
  return 0
}

sources=()
keyrings=()
while read -r uri suite signed; do
  [[ "$suite" =~ ^bookworm(-updates|-security)?$ ]] || continue
  if [[ "$signed" != "-" ]]; then
    sources+=("deb [signed-by=$signed] $uri $suite main")
    keyrings+=("$signed")
  else
    sources+=("deb $uri $suite main")
  fi
done < <(host_sources | awk '!seen[$0]++')
printf '%s\n' "${sources[@]}" | grep -q ' bookworm main$' ||
  fail "no Debian bookworm source (main) in /etc/apt/sources.list or /etc/apt/sources.list.d/"
for s in updates security; do
  printf '%s\n' "${sources[@]}" | grep -q " bookworm-$s main\$" ||
    say "note: this machine has no bookworm-$s source; the clean room has none either"
done

# apt settings of this machine that reaching its mirror needs: a proxy, or a
# mirror of dated snapshots whose Release files are past their validity.
apt_opts=()
eval "$(apt-config shell http_proxy Acquire::http::Proxy https_proxy Acquire::https::Proxy \
  valid_until Acquire::Check-Valid-Until check_date Acquire::Check-Date)"
[[ -n "${http_proxy:-}" ]] && apt_opts+=("Acquire::http::Proxy \"$http_proxy\";")
[[ -n "${https_proxy:-}" ]] && apt_opts+=("Acquire::https::Proxy \"$https_proxy\";")
[[ "${valid_until:-}" == "false" ]] && apt_opts+=('Acquire::Check-Valid-Until "false";')
[[ "${check_date:-}" == "false" ]] && apt_opts+=('Acquire::Check-Date "false";')

# --- Work folder, mounts and their cleanup ---

if [[ -n "$work_given" ]]; then
  mkdir -p -- "$work_given" || fail "cannot make the work folder $work_given"
  [[ -z "$(ls -A -- "$work_given")" ]] || fail "the work folder $work_given is not empty"
  work="$(realpath -- "$work_given")"
else
  work="$(realpath -- "$(mktemp -d /tmp/quarvo-clean-room.XXXXXX)")"
fi
root="$work/root"
log="$work/test.log"   # in the work folder: runs at the same time do not mix
mounts=()      # mounted by this script, in order; unmounted in reverse

# shellcheck disable=SC2317  # called from the exit trap
# Processes still running inside the root (a test that left a child, a daemon
# started by a package) would hold the mounts: they are ended first.
end_processes_in_root() {
  local sig pid pids
  for sig in TERM TERM TERM KILL; do
    pids=()
    for pid in /proc/[0-9]*; do
      [[ "$(readlink "$pid/root" 2>/dev/null)" == "$root" ]] && pids+=("${pid#/proc/}")
    done
    [[ ${#pids[@]} -eq 0 ]] && return 0
    kill "-$sig" "${pids[@]}" 2>/dev/null || true
    for _ in 1 2 3 4 5; do
      sleep 1
      kill -0 "${pids[@]}" 2>/dev/null || break
    done
  done
}

# shellcheck disable=SC2317  # called from the exit trap
# Mount points in the work folder (the root's, or those of mmdebstrap's own
# root while it makes one), from the kernel's own table, deepest first.
mounted_in_work() {
  awk -v r="$work" '{ gsub(/\\040/, " ", $5) } $5 == r || index($5, r "/") == 1 { print $5 }' \
    /proc/self/mountinfo | sort -r
}

# shellcheck disable=SC2317  # the exit trap
cleanup() {
  local rc=$? m i left
  trap '' INT TERM
  set +e
  if [[ -d "$root" ]]; then
    end_processes_in_root
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
      m="${mounts[i]}"
      umount "$m" 2>/dev/null || umount -l "$m" || echo "clean room: could not unmount $m" >&2
    done
  fi
  # Anything else mounted in the work folder by what ran there.
  while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m" || echo "clean room: could not unmount $m" >&2
  done < <(mounted_in_work)
  if [[ -f "$log" ]]; then
    cp -f -- "$log" "$kept_log" || echo "clean room: could not keep the log as $kept_log" >&2
  fi
  left="$(mounted_in_work 2>/dev/null)"
  if [[ -n "$left" ]]; then
    # Never remove a folder through a mount still there (a /dev or /proc).
    echo "clean room: still mounted, the work folder $work is left in place:" >&2
    echo "$left" >&2
    [[ $rc -eq 0 ]] && rc=125
  elif $keep; then
    say "work folder kept: $work"
  else
    rm -rf --one-file-system -- "$work" || echo "clean room: could not remove $work" >&2
  fi
  [[ -d "$cache_dir" ]] && chown -R "$owner:" "$cache_dir" 2>/dev/null
  exit "$rc"
}
trap cleanup EXIT
trap 'echo "clean room: interrupted" >&2; exit 125' INT TERM

mount_here() {   # mount_here TARGET MOUNT-ARGS...
  local target="$1"; shift
  mount "$@" "$target" || fail "could not mount $target"
  mounts+=("$target")
}

# /dev is a small tmpfs of its own with the few device nodes a build and the
# tests use, not the host's /dev: nothing done inside can touch the host's
# devices, and an accidental removal through it removes only copies.
make_dev() {
  local dev="$root/dev" name major minor
  mount_here "$dev" -t tmpfs -o mode=755,nosuid,size=64m tmpfs-clean-room-dev
  for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    if ! mknod -m 666 "$dev/$name" c "$major" "$minor" 2>/dev/null; then
      # Without the right to make nodes, the host's own node is bound over a file.
      : > "$dev/$name"
      mount_here "$dev/$name" --bind "/dev/$name"
    fi
  done
  ln -s /proc/self/fd "$dev/fd"
  ln -s /proc/self/fd/0 "$dev/stdin"
  ln -s /proc/self/fd/1 "$dev/stdout"
  ln -s /proc/self/fd/2 "$dev/stderr"
  mkdir -m 755 "$dev/pts"
  mkdir -m 1777 "$dev/shm"
  mount_here "$dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts
  ln -s pts/ptmx "$dev/ptmx"
  mount_here "$dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
}

# --- The bare root, made once and kept ---

mkdir -p -- "$cache_dir"
if $renew || [[ ! -f "$tarball" ]]; then
  if ! command -v mmdebstrap >/dev/null; then
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap >/dev/null ||
      { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap >/dev/null; } ||
      fail "could not install mmdebstrap"
  fi
  say "making a minimal Debian 12 root from: ${sources[*]}"
  mm_opts=()
  for o in "${apt_opts[@]}"; do mm_opts+=(--aptopt="$o"); done
  # minbase: the essential packages and apt, nothing else. A person who runs
  # test.sh has git (they cloned the repository) and sudo (deps.sh asks it
  # for apt); ca-certificates lets apt reach an https mirror.
  TMPDIR="$work" nice -n 10 mmdebstrap --quiet --variant=minbase --mode=root \
    --include=sudo,git,ca-certificates "${mm_opts[@]}" \
    bookworm "$work/bookworm.tar" "${sources[@]}" || fail "mmdebstrap could not make the root"
  { mv -f -- "$work/bookworm.tar" "$tarball.part" && mv -f -- "$tarball.part" "$tarball"; } ||
    fail "could not keep the root at $tarball"
  say "bare root kept at $tarball (--renew makes it again)"
fi

mkdir -- "$root"
tar -xpf "$tarball" -C "$root" --numeric-owner || fail "could not unpack $tarball"

# --- What a fresh machine has configured ---

# The same apt sources as this machine (and its keyrings where they name one).
printf '%s\n' "${sources[@]}" > "$root/etc/apt/sources.list"
rm -f "$root"/etc/apt/sources.list.d/*.list "$root"/etc/apt/sources.list.d/*.sources
for k in "${keyrings[@]}"; do
  [[ -e "$root$k" ]] || install -D -m 644 "$k" "$root$k" || fail "could not copy the keyring $k"
done
if [[ ${#apt_opts[@]} -gt 0 ]]; then
  printf '%s\n' "${apt_opts[@]}" > "$root/etc/apt/apt.conf.d/99clean-room-host"
fi
# Name resolution as on this machine, so apt reaches the mirror.
rm -f "$root/etc/resolv.conf"
cat /etc/resolv.conf > "$root/etc/resolv.conf"
printf '127.0.0.1 localhost\n127.0.1.1 %s\n::1 localhost ip6-localhost ip6-loopback\n' \
  "$(uname -n)" > "$root/etc/hosts"
# Packages installed in a chroot must not start their services.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# The locale a fresh install without locales sets up; a login reads it.
echo 'LANG=C.UTF-8' > "$root/etc/default/locale"

# The tests run as a new user, not as root: a person runs ./test.sh as
# themselves and scripts/deps.sh asks sudo for apt. Root would also pass
# permission checks a person's run makes (CI covers the root case). The user's
# sudo needs no password since nobody is there to type one.
chroot "$root" useradd --create-home --shell /bin/bash --groups sudo tester ||
  fail "could not add the user tester"
echo 'tester ALL=(ALL:ALL) NOPASSWD: ALL' > "$root/etc/sudoers.d/tester"
chmod 440 "$root/etc/sudoers.d/tester"

# A clean clone of HEAD, owned by the user: git then needs no safe.directory.
src="$root/home/tester/quarvo"
git_ro clone -q --no-hardlinks --no-checkout "$top" "$src" || fail "could not clone $top"
git -C "$src" -c advice.detachedHead=false checkout -q --detach "$head" || fail "could not check out $head"
chroot "$root" chown -R tester:tester /home/tester/quarvo || fail "could not give the clone to tester"

mount_here "$root/proc" -t proc proc
mount_here "$root/sys" -t sysfs -o ro,nosuid,nodev,noexec sysfs
make_dev

# --- The run ---

args=""
[[ ${#ctest_args[@]} -gt 0 ]] && args="$(printf ' %q' "${ctest_args[@]}")"
say "running ./test.sh$args on commit ${head:0:12} as a new user (log: $log, kept as $kept_log)"
start=$SECONDS
# A login shell of the user, as a person would open; nice'd, the machine is
# shared. The run is in the background so that a signal reaches the trap
# at once instead of after test.sh.
set +e
nice -n 10 env -i TERM="${TERM:-dumb}" PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  chroot "$root" su --login tester --command "cd ~/quarvo && ./test.sh$args" \
  > "$log" 2>&1 < /dev/null &
wait $!
rc=$?
set -e
minutes=$(( (SECONDS - start + 30) / 60 ))

echo "---- last lines of the log (kept as $kept_log) ----"
tail -n 40 "$log"
echo "----"
say "./test.sh exited with $rc after $minutes min"
exit "$rc"
