#!/bin/sh
# Unpacks libuchardet's sources from Debian's source package into DIR
# (default: /usr/src/uchardet), through a deb-src list of its own, so the
# machine's sources lists are left as they are. Needs dpkg-dev; run as root,
# or as a user who can write DIR.
#   sh cmake/fetch-uchardet.sh [DIR]
# then configure with -DVERSLAB_UCHARDET_SOURCE=DIR/uchardet-0.0.7.
set -eu
dir=${1:-/usr/src/uchardet}
mirror=${VERSLAB_DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=${VERSLAB_DEBIAN_SUITE:-bookworm}
mkdir -p "$dir/apt/lists/partial" "$dir/apt/archives/partial"
printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
  "$mirror" "$suite" >"$dir/apt/sources.list"
apt_options="-o Dir::Etc::SourceList=$dir/apt/sources.list -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists=$dir/apt/lists -o Dir::Cache=$dir/apt -o Debug::NoLocking=1
  -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $apt_options update
cd "$dir"
# shellcheck disable=SC2086
apt-get $apt_options source --only-source uchardet=0.0.7-1
test -f "$dir/uchardet-0.0.7/src/uchardet.cpp"
echo "libuchardet's sources: $dir/uchardet-0.0.7"
