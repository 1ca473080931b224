#!/usr/bin/env bash
# Runs the README's two commands as a newcomer would: in a fresh Debian 12 (debootstrap
# --variant=minbase, with only git and ca-certificates added), on a clean clone of the
# current commit, as root in a chroot. Stages: the root, the clone, ./tools/run.sh (its
# window must appear under Xvfb, open its COM1, the simulated unit, at F3, then is closed
# from its menu) and ./tools/test.sh. Prints each stage's result and time; exits 1 when one fails.
#   sudo tools/fresh.sh
# Needs root and the network to a Debian mirror (ZAK_DEBIAN_MIRROR, default the machine's
# own, deb.debian.org); takes about half an hour. Not part of CI. The root is made once and
# kept as a tarball in ~/.cache/zak-manager/ (ZAK_FRESH_CACHE); delete it for a new one.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/tools/need.sh"
need debootstrap debootstrap
need mountpoint util-linux
need git git
[ "$(id -u)" -eq 0 ] || { echo "fresh.sh: run it as root (it makes a chroot)" >&2; exit 2; }

mirror=${ZAK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${ZAK_FRESH_CACHE:-$HOME/.cache/zak-manager}/bookworm-minbase-git.tar
commit=$(git -C "$repo" rev-parse HEAD)
work=$(mktemp -d /var/tmp/zak-fresh.XXXXXX)
root=$work/root
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  for m in "${mounts[@]}"; do
    if mountpoint -q "$m"; then
      # Never delete through a mount: /dev is this machine's own.
      echo "fresh.sh: left $work in place: $m is still mounted" >&2
      return
    fi
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in() {
  mkdir -p "$root$2"
  mount "${@:3}" "$1" "$root$2"
  mounts+=("$root$2")
}

failed=0
stage() {
  local name=$1 start status=0
  shift
  printf '\n=== %s\n' "$name"
  start=$(date +%s)
  "$@" || status=$?
  local seconds=$(($(date +%s) - start))
  if [ "$status" -eq 0 ]; then
    printf '=== %s: passed in %d min %02d s\n' "$name" $((seconds / 60)) $((seconds % 60))
  else
    printf '=== %s: FAILED (status %d) after %d min %02d s\n' "$name" "$status" \
      $((seconds / 60)) $((seconds % 60))
    failed=1
  fi
  results+=("$name: $([ "$status" -eq 0 ] && echo passed || echo FAILED) in ${seconds} s")
  return "$status"
}
results=()

make_root() {
  if [ ! -s "$cache" ]; then
    mkdir -p "$(dirname "$cache")" "$work/new"
    echo "debootstrap bookworm from $mirror (cached as $cache)"
    debootstrap --variant=minbase bookworm "$work/new" "$mirror" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log" >&2; return 1; }
    cp /etc/resolv.conf "$work/new/etc/"
    chroot "$work/new" apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive chroot "$work/new" apt-get install -y -q \
      --no-install-recommends git ca-certificates >"$work/apt.log" 2>&1 ||
      { tail -n 20 "$work/apt.log" >&2; return 1; }
    chroot "$work/new" apt-get clean
    tar -C "$work/new" -cf "$cache.part" . && mv "$cache.part" "$cache"
    rm -rf --one-file-system "$work/new"
  fi
  mkdir -p "$root"
  tar -C "$root" -xf "$cache" || return
  cp /etc/resolv.conf "$root/etc/"
  mount_in proc /proc -t proc || return
  mount_in sysfs /sys -t sysfs || return
  mount_in /dev /dev --bind || return
  mount_in /dev/pts /dev/pts --bind || return
  mount_in tmpfs /tmp -t tmpfs -o mode=1777 || return
  mount_in tmpfs /run -t tmpfs -o mode=0755 || return
  mkdir -p "$root/run/lock" && chmod 1777 "$root/run/lock"
}

# As a newcomer: git clone, then the commands from the clone's top folder.
clone() {
  git clone -q "$repo" "$root/root/zak-manager"
  git -C "$root/root/zak-manager" checkout -q "$commit"
  echo "commit $commit"
}

in_clone() {
  chroot "$root" env -i HOME=/root TERM=dumb PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 bash -c 'cd /root/zak-manager && "$@"' bash "$@"
}

# run.sh installs what it needs and builds first: the window has long to appear. xvfb-run
# itself comes with the packages, so the set-up runs before it.
run_window() {
  in_clone ./tools/setup.sh || return
  in_clone env ZAK_WINDOW_WAIT=1800 ZAK_WINDOW_DOWNLOAD=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    tests/package/start_window.sh /tmp/loaded ./tools/run.sh
}

stage "a fresh Debian 12 root" make_root || exit 1
stage "a clean clone of the current commit" clone || exit 1
stage "./tools/run.sh: the window with the simulated unit" run_window || true
stage "./tools/test.sh" in_clone ./tools/test.sh || true

printf '\n'
printf '%s\n' "${results[@]}"
exit "$failed"
