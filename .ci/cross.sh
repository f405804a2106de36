#!/usr/bin/env bash
# CI for the other machines a karaoke box runs on: 64-bit ARM (arm64), 32-bit
# ARM (armhf) and the big-endian IBM Z (s390x), where a byte-order slip shows.
# Each is cross-built static with Clang through its preset, warnings as
# errors, and run under its qemu-user-static, called directly (no binfmt):
# the unit tests built for the target; the whole-tool cases through the
# native harness; the same output as the native build for every file of the
# corpus, the bundled example and 500 generated files; for the two ARM
# targets the Debian package, checked against the native one and by lintian.
# verslab-lrc alike: its unit tests, its whole-command cases, the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS

step() { echo "== [$((SECONDS - start))s] $1"; }

# Debian 12's packages for this step. Not the gcc-TRIPLE cross compilers
# (gcc-aarch64-linux-gnu and the like): on Debian 12 each conflicts with
# gcc-multilib, which the i386 step needs, so installing one removes the
# other. Clang with the cross libraries below and lld has no such conflict;
# lld 14 cannot link for s390x, so that target takes binutils' ld.
packages=(cmake g++ libgtest-dev googletest clang lld llvm qemu-user-static lintian strace
  libstdc++-12-dev-arm64-cross libc6-dev-arm64-cross
  libstdc++-12-dev-armhf-cross libc6-dev-armhf-cross
  libstdc++-12-dev-s390x-cross libc6-dev-s390x-cross binutils-s390x-linux-gnu)
. .ci/install.sh
install "${packages[@]}"
uchardet_sources
jobs=$(nproc)
export CXXFLAGS="-Werror"

# Preset, qemu's name for the machine, readelf's, Debian's, and whether a
# package is made.
targets=(
  "aarch64 aarch64 AArch64 arm64 package"
  "armhf arm ARM armhf package"
  "s390x s390x IBM_S/390 s390x -"
)
# The programs each build makes and each package holds.
binaries=(verslab verslab-lrc)

# Cases that qemu-user cannot show, each with the reason the log prints.
# The first two fail alike for the native build under qemu-x86_64-static:
# what differs is qemu, not the target.
unshown=(
  "EndToEnd.ShortOfMemoryTheRunEndsWith203|a data limit binds qemu's own memory as much as the tool's, so no limit refuses just the tool's block buffer"
  "Shells.SignalsInheritedAsIgnoredStayIgnored|qemu-user catches every signal itself, so one that the tool inherits as ignored still interrupts its wait to open a FIFO"
  "Harness.ItsOwnFailuresAreErrorsWithTheirCause|the harness's own failures, which the native run shows: under a launcher it is the launcher that meets a missing tool"
  "LrcCommandOnPosix.WordsBeyondMemoryFailThatFileAlone|a data limit binds qemu's own memory as much as the tool's, so no limit refuses just the words"
  "LrcCommandOnPosix.WithoutUnnamedFilesATemporaryNameServesAlike|the case hides /proc from the tool, and qemu-user reads its own there"
)
# Cases whose shell starts the tool by its name as $VERSLAB, which the
# harness's launcher does not reach: they get a script that starts qemu.
byName=(Shells.\* Pipelines.\* LyricFile.\*)

step "the native build, whose harness runs the targets' tools"
if [ ! -x build/tests/verslab_tests ]; then
  cmake -S . -B build -DVERSLAB_TESTS=ON
fi
cmake --build build -j "$jobs" --target "${binaries[@]}" verslab_tests lrc_tests make_soak_files

# The shared corpus beside the checkout, or where VERSLAB_CORPUS says.
folders=(examples)
corpus=${VERSLAB_CORPUS:-../shared/corpus}
[ -d "$corpus" ] && folders+=("$corpus")

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
# The native package, which .ci/run has made and checked; made here when
# this step runs alone.
native_deb=$(ls build-tool/verslab_"${version}"_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$native_deb" ]; then
  cmake --build build --target package >/dev/null
  native_deb=$(ls build/verslab_"${version}"_*.deb | head -n 1)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Beside the real files, generated ones, well-formed and damaged, whose
# lengths and counts reach every byte order of the reader.
mkdir "$work/generated"
build/tests/support/make_soak_files "$work/generated" 500
# verslab-lrc's comparison wants an .lrc of every file: not the generated
# ones, most of which hold no words.
lrc_folders=("${folders[@]}")
folders+=("$work/generated")

for unit in "${unshown[@]}"; do
  echo "not under qemu: ${unit%%|*}: ${unit#*|}"
done
skip=$(for unit in "${unshown[@]}"; do printf '%s:' "${unit%%|*}"; done)
by_name=$(IFS=:; echo "${byName[*]}")

# A package's control fields but those that differ by machine, and its
# files' modes, owners and names. Depends is held apart: the target's
# programs are static and its package depends on nothing, which
# check_package holds it to, whatever the native build was made as.
fields() { dpkg-deb --field "$1" | grep -vE '^(Architecture|Installed-Size|Depends):'; }
listing() { dpkg-deb --contents "$1" | awk '{ print $1, $2, $6 }'; }

# A package of the target's build: the native one's control fields but the
# architecture, its files with the same modes and owners, the same bytes but
# the programs, the programs static, stripped and for the target, the same
# tree in the tarball, and nothing lintian warns of.
check_package() {
  local dir=$1 qemu=$2 machine=$3 arch=$4
  local deb="$dir/verslab_${version}_${arch}.deb" tarball="$dir/verslab_${version}_${arch}.tar.gz"
  local scratch="$work/package-$arch" b
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || { echo "$deb: not for $arch"; exit 1; }
  [ -z "$(dpkg-deb --field "$deb" Depends)" ] || { echo "$deb: depends on something, its programs being static"; exit 1; }
  diff <(fields "$native_deb") <(fields "$deb")
  diff <(listing "$native_deb") <(listing "$deb")
  mkdir -p "$scratch/native" "$scratch/deb" "$scratch/tar"
  dpkg -x "$native_deb" "$scratch/native"
  dpkg -x "$deb" "$scratch/deb"
  tar -xzf "$tarball" -C "$scratch/tar"
  # The tarball is the plain install: no lintian override.
  diff -r -x lintian "$scratch/deb" "$scratch/tar"
  for b in "${binaries[@]}"; do
    rm "$scratch/native/usr/bin/$b"
    mv "$scratch/deb/usr/bin/$b" "$scratch/$b"
    check_binary "$scratch/$b" "$machine"
    if readelf -S "$scratch/$b" | grep -qE '\.symtab|\.debug_'; then
      echo "$deb: $b is not stripped"; exit 1
    fi
  done
  # The override names each program, as both are static here.
  diff -r -x verslab "$scratch/native/usr/share/lintian" "$scratch/deb/usr/share/lintian"
  for b in "${binaries[@]}"; do
    grep -qxF "verslab: statically-linked-binary [usr/bin/$b]" "$scratch/deb/usr/share/lintian/overrides/verslab" ||
      { echo "$deb: the lintian override does not name $b"; exit 1; }
  done
  rm -r "$scratch/native/usr/share/lintian" "$scratch/deb/usr/share/lintian"
  diff -r "$scratch/native" "$scratch/deb"
  mkdir "$scratch/run"
  cp examples/twinkle.kar "$scratch/run/"
  (cd "$scratch/run" && "$qemu" "$scratch/verslab" twinkle.kar 2>/dev/null)
  (cd "$scratch/run" && "$qemu" "$scratch/verslab-lrc" twinkle.kar)
  cp examples/twinkle.kar "$scratch/"
  (cd "$scratch" && "$root/build/verslab" twinkle.kar 2>/dev/null)
  (cd "$scratch" && "$root/build/verslab-lrc" twinkle.kar)
  cmp "$scratch/run/twinkle.txt" "$scratch/twinkle.txt"
  cmp "$scratch/run/twinkle.lrc" "$scratch/twinkle.lrc"
  lintian --fail-on error,warning "$deb"
  echo "$deb: $(wc -c <"$deb") bytes"
}

# A static program for `machine`, as readelf names it (_ for a blank).
check_binary() {
  local program=$1 machine=${2//_/ }
  readelf -h "$program" | grep -qE "^ *Machine: *$machine\$" || { echo "$program is not for $machine"; exit 1; }
  if readelf -l "$program" | grep -q INTERP; then
    echo "$program is not static"; exit 1
  fi
}

for target in "${targets[@]}"; do
  read -r preset qemu_name machine arch package <<<"$target"
  dir="build-$preset"
  qemu=$(command -v "qemu-$qemu_name-static")

  step "$preset: cross build"
  cmake --preset "$preset" -DVERSLAB_TESTS=ON -DVERSLAB_LRC=ON
  cmake --build --preset "$preset" -j "$jobs"
  for b in "${binaries[@]}"; do check_binary "$dir/$b" "$machine"; done

  step "$preset: unit tests under $qemu"
  ctest --test-dir "$dir" --output-on-failure

  step "$preset: whole-tool cases under $qemu"
  VERSLAB_TEST_TOOL="$root/$dir/verslab" VERSLAB_TEST_LAUNCHER="$qemu" \
    build/tests/verslab_tests --gtest_brief=1 --gtest_filter="-$skip$by_name"
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$qemu" "$root/$dir/verslab" >"$work/verslab-$preset"
  chmod 755 "$work/verslab-$preset"
  VERSLAB_TEST_TOOL="$work/verslab-$preset" \
    build/tests/verslab_tests --gtest_brief=1 --gtest_filter="$by_name:-$skip"

  # Those of every host and those of POSIX.
  step "$preset: verslab-lrc's whole-command cases under $qemu"
  log=$(VERSLAB_LRC_TEST_TOOL="$root/$dir/verslab-lrc" VERSLAB_TEST_LAUNCHER="$qemu" \
    build/tests/lrc/lrc_tests --gtest_brief=1 --gtest_filter="LrcCommand.*:LrcCommandOnPosix.*:-$skip" 2>&1) ||
    { echo "$log"; exit 1; }
  echo "$log"
  grep -q '^\[  PASSED  \] [1-9]' <<<"$log" || { echo "no case of LrcCommand ran"; exit 1; }

  step "$preset: the same output as the native build"
  VERSLAB_TEST_LAUNCHER="$qemu" tests/compare_builds.sh verslab build/verslab "$dir/verslab" "${folders[@]}"
  VERSLAB_TEST_LAUNCHER="$qemu" tests/compare_builds.sh verslab-lrc build/verslab-lrc "$dir/verslab-lrc" "${lrc_folders[@]}"

  if [ "$package" = package ]; then
    step "$preset: the Debian package for $arch"
    cmake --build "$dir" --target package
    check_package "$dir" "$qemu" "$machine" "$arch"
  fi
done

echo "== cross builds done in $((SECONDS - start)) s"
