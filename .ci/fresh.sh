#!/usr/bin/env bash
# The README's first steps as a newcomer takes them: in a fresh minimal
# Debian 12 (debootstrap's minbase: no lintian, no file, no git, no man), as
# root, every block the README marks "fresh Debian", in order, with `sudo`
# left out. A package the README forgets fails here. Then what the blocks
# promise: both programs from the installed package, from ~/.local, and the
# package's Depends as what verslab-lrc loads.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

. .ci/install.sh
install debootstrap git

mirror=${VERSLAB_DEBIAN_MIRROR:-http://deb.debian.org/debian}
fresh=$(mktemp -d /tmp/verslab-fresh-XXXXXX)
# The system's root, as every user reaches it.
chmod 0755 "$fresh"
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" || umount -l "${mounts[i]}" || true; done
  rm -rf --one-file-system "$fresh"
}
trap cleanup EXIT

echo "== a fresh Debian 12 ($mirror)"
debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$fresh.log" 2>&1 || { tail -n 30 "$fresh.log"; exit 1; }
rm -f "$fresh.log"
for place in proc dev dev/pts; do
  mount --bind "/$place" "$fresh/$place"
  mounts+=("$fresh/$place")
done
cp /etc/resolv.conf "$fresh/etc/resolv.conf"

# The README's marked blocks: the fenced block after each marker line, those
# for root and those for an ordinary user apart.
marked() {
  awk -v marker="$1" '
    index($0, marker) == 1 && / -->$/ { marked = 1; next }
    marked && /^```/ { if (inside) { inside = 0; marked = 0 } else inside = 1; next }
    inside { print }' README.md
}
blocks=$(marked '<!-- fresh Debian: ')
user_blocks=$(marked '<!-- fresh Debian, as an ordinary user: ')
[ -n "$blocks" ] || { echo "README.md marks no block for a fresh Debian"; exit 1; }
grep -q 'apt-get install' <<<"$blocks" || { echo "the marked blocks install nothing"; exit 1; }
arch=$(chroot "$fresh" dpkg --print-architecture)
version=$(sed -n 's/^project(verslab VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; exit 1; }
steps=$(sed -e 's/^sudo //; s/&& sudo /\&\& /g' -e "s/_amd64\./_${arch}./g" <<<"$blocks")
steps=$(sed -e 's/apt-get install /apt-get install -y --no-install-recommends /' <<<"$steps")
echo "$steps"

# What is committed, as a clone gives it.
git -c safe.directory="$root" clone -q "$root" "$fresh/root/verslab"
rm -rf "$fresh/root/verslab/.git"

echo "== the README's blocks, as root (their output in full only if one fails)"
log=$fresh.steps.log
if ! chroot "$fresh" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  DEBIAN_FRONTEND=noninteractive CXXFLAGS="${CXXFLAGS:-}" \
  bash -euxo pipefail -c "cd ~/verslab; $steps" </dev/null >"$log" 2>&1; then
  tail -n 150 "$log"; rm -f "$log"; echo "a step of the README failed in a fresh Debian"; exit 1
fi
grep -E '^\+ |tests passed|Not found|not found' "$log" || true
rm -f "$log"

echo "== the README's blocks for an ordinary user, in a clone of their own"
if [ -n "$user_blocks" ]; then
  echo "$user_blocks"
  chroot "$fresh" useradd -m newcomer
  git -c safe.directory="$root" clone -q "$root" "$fresh/home/newcomer/verslab"
  chroot "$fresh" chown -R newcomer: /home/newcomer/verslab
  if ! chroot "$fresh" /usr/sbin/runuser -u newcomer -- /usr/bin/env -i HOME=/home/newcomer PATH=/usr/bin:/bin \
    bash -euxo pipefail -c "cd ~/verslab; $user_blocks" </dev/null >"$log" 2>&1; then
    tail -n 60 "$log"; rm -f "$log"; echo "a user's step of the README failed in a fresh Debian"; exit 1
  fi
  rm -f "$log"
  # Configured with the sources of the user's own: verslab-lrc is built there.
  chroot "$fresh" /usr/sbin/runuser -u newcomer -- bash -c 'cd ~/verslab &&
    grep -q "^VERSLAB_UCHARDET_SOURCE:PATH=/home/newcomer/" build/CMakeCache.txt &&
    cmake --build build --target help | grep -w verslab-lrc >/dev/null' </dev/null ||
    { echo "the user's own sources do not give verslab-lrc"; exit 1; }
fi

echo "== what they promise"
in_fresh() { chroot "$fresh" /usr/bin/env -i HOME=/root PATH=/usr/bin:/bin bash -euo pipefail -c "$1" </dev/null; }
in_fresh 'command -v git >/dev/null' || { echo "the README's packages leave out git"; exit 1; }
in_fresh 'man -w verslab >/dev/null && man -w verslab-lrc >/dev/null' || { echo "man does not find the man pages"; exit 1; }
in_fresh "dpkg-query -W -f='\${Version}' verslab | grep -qx '$version'" || { echo "the package is not installed"; exit 1; }
for place in /usr/bin /root/.local/bin; do
  in_fresh "mkdir -p /tmp/try && cd /tmp/try && cp ~/verslab/examples/twinkle.kar . &&
    $place/verslab twinkle.kar && $place/verslab-lrc -f twinkle.kar &&
    cmp twinkle.txt ~/verslab/build/twinkle.txt && cmp twinkle.lrc ~/verslab/build/twinkle.lrc && rm -rf /tmp/try" ||
    { echo "$place's programs do not write what the build's do"; exit 1; }
done
deb=$fresh/root/verslab/build/verslab_${version}_${arch}.deb
depends=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
needed=$(in_fresh "ldd /usr/bin/verslab-lrc 2>/dev/null | awk '\$2 == \"=>\" { print \$3 }' | xargs -r -n 1 dpkg -S |
  cut -d: -f1 | sort -u" || true)
echo "Depends: ${depends:-(none)}; verslab-lrc loads: ${needed:-(nothing)}"
[ "$depends" = "$needed" ] || { echo "Depends is not what verslab-lrc loads"; exit 1; }
echo "== done"
