#!/usr/bin/env bash
# CI for the Windows console host: cross-build verslab.exe and
# verslab-lrc.exe with mingw-w64 through the preset, warnings as errors; run
# the tests under wine; run the whole-tool cases that Windows can show
# through the POSIX harness, with the same expected bytes; Ctrl-C on a
# console; the same output as the POSIX build for every file of the corpus
# (and the bundled example); the zip.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
[ -x "$wine" ] && [ -x "$wineserver" ] || missing+=(wine64)
command -v wine >/dev/null || missing+=(wine)
[ -e /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v tmux >/dev/null || missing+=(tmux)
command -v cmake >/dev/null || missing+=(cmake)
command -v file >/dev/null || missing+=(file)
command -v g++ >/dev/null || missing+=(g++)
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
jobs=$(nproc)
export CXXFLAGS="-Werror"

echo "== cross build"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
for exe in verslab verslab-lrc; do
  file "build-windows/$exe.exe" | grep -q 'PE32+ executable (console) x86-64' ||
    { echo "build-windows/$exe.exe is no 64-bit console program"; exit 1; }
done

# One wine prefix and one server for every run below: the first start
# creates the prefix, which takes seconds.
work=$(mktemp -d)
# Wine writes names to the Unix side in the locale's character set; CI may
# have no locale set at all.
export WINEPREFIX="$work/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }

echo "== tests under wine"
ctest --test-dir build-windows --output-on-failure

echo "== whole-tool cases under wine"
# The POSIX harness runs verslab.exe in place of its own build. The other
# cases stay with the host that can show them: names longer than wine's
# host path limit, memory, file size and user limits, signals, a pseudo-
# terminal as the controlling terminal, closed standard streams, and names
# Windows cannot hold.
if [ ! -x build/tests/verslab_tests ] || [ ! -x build/tests/lrc/lrc_tests ]; then
  cmake -S . -B build
  cmake --build build -j "$jobs" --target verslab verslab_tests verslab-lrc lrc_tests
fi
cases=(
  EndToEnd.EveryOrdinaryEndOfARun
  EndToEnd.AFailedStepKeepsTheCompleteBlocksOnly
  EndToEnd.TheInputIsNeverChanged
  UsageScreen.WithoutATerminalThePlainTextAndNoEscapeByte
  SpecialFiles.AwkwardNames
  SpecialFiles.LinksDevicesAndSparseFiles
  SpecialFiles.APipeWithLessThanABlockEndsWith100
  SpecialFiles.AFullFileSystemKeepsTheCompleteBlocks
  SpecialFiles.AReadOnlyFileSystemRefusesTheLyricFile
)
filter=$(IFS=:; echo "${cases[*]}")
VERSLAB_TEST_TOOL="$PWD/build-windows/verslab.exe" \
  VERSLAB_TEST_LAUNCHER="/usr/bin/env WINEPREFIX=$WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8 $wine" \
  build/tests/verslab_tests --gtest_filter="$filter" --gtest_brief=1

echo "== verslab-lrc's whole-command cases under wine"
# The suite that every host shows alike, picked by its name.
log=$(VERSLAB_LRC_TEST_TOOL="$PWD/build-windows/verslab-lrc.exe" \
  VERSLAB_TEST_LAUNCHER="/usr/bin/env WINEPREFIX=$WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8 $wine" \
  build/tests/lrc/lrc_tests --gtest_filter='LrcCommand.*' --gtest_brief=1 2>&1) || { echo "$log"; exit 1; }
echo "$log"
grep -q '^\[  PASSED  \] [1-9]' <<<"$log" || { echo "no case of LrcCommand ran"; exit 1; }

echo "== Ctrl-C on a console under wine"
VERSLAB_WINE="$wine" tests/win32/ctrl_c_under_wine.sh build-windows/verslab.exe
VERSLAB_WINE="$wine" tests/lrc/ctrl_c_under_wine.sh build/verslab-lrc build-windows/verslab-lrc.exe

echo "== the same output as the POSIX build"
folders=(examples)
for corpus in /work/shared/corpus ../shared/corpus; do
  if [ -d "$corpus" ]; then
    folders+=("$corpus")
    break
  fi
done
VERSLAB_WINE="$wine" tests/win32/compare_builds.sh build/verslab build-windows/verslab.exe "${folders[@]}"
VERSLAB_WINE="$wine" tests/lrc/compare_builds.sh build/verslab-lrc build-windows/verslab-lrc.exe "${folders[@]}"

echo "== zip"
cmake --build build-windows --target package
zip=build-windows/verslab-$(sed -n 's/^project(verslab VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64.zip
listing=$(cmake -E tar tf "$zip")
for f in verslab.exe verslab-lrc.exe VERSLAB.TXT README.md; do
  grep -qx "verslab-[0-9.]*-win64/$f" <<<"$listing" || { echo "$zip lacks $f"; exit 1; }
done
echo "$zip: $(wc -c <"$zip") bytes"

echo "== Windows host done in $((SECONDS - start)) s"
