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
. .ci/install.sh
install g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix wine64:$wine wine:wine \
  googletest:/usr/src/googletest/CMakeLists.txt tmux:tmux cmake:cmake file:file g++:g++ \
  libgtest-dev:/usr/include/gtest/gtest.h
uchardet_sources
jobs=$(nproc)
export CXXFLAGS="-Werror"

echo "== cross build"
cmake --preset windows -DVERSLAB_TESTS=ON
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
# The POSIX harness runs verslab.exe in place of its own build, on the
# AnyHost suites. The other cases stay with the host that can show them:
# names longer than wine's host path limit, memory, file size and user
# limits, signals, a pseudo-terminal as the controlling terminal, closed
# standard streams, and names Windows cannot hold.
if [ ! -x build/tests/verslab_tests ] || [ ! -x build/tests/lrc/lrc_tests ]; then
  cmake -S . -B build
  cmake --build build -j "$jobs" --target verslab verslab_tests verslab-lrc lrc_tests
fi
filter='AnyHost*'
# A filter that matches nothing would pass with no test run.
build/tests/verslab_tests --gtest_filter="$filter" --gtest_list_tests | grep -q '^  ' ||
  { echo "no test matches $filter"; exit 1; }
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
# The shared corpus beside the checkout, or where VERSLAB_CORPUS says.
folders=(examples)
corpus=${VERSLAB_CORPUS:-../shared/corpus}
[ -d "$corpus" ] && folders+=("$corpus")
VERSLAB_TEST_LAUNCHER="$wine" tests/compare_builds.sh verslab build/verslab build-windows/verslab.exe "${folders[@]}"
VERSLAB_TEST_LAUNCHER="$wine" tests/compare_builds.sh verslab-lrc build/verslab-lrc build-windows/verslab-lrc.exe "${folders[@]}"

echo "== zip"
cmake --build build-windows --target package
zip=build-windows/verslab-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)-win64.zip
listing=$(cmake -E tar tf "$zip")
for f in verslab.exe verslab-lrc.exe README.TXT VERSLAB.TXT LICENSE.TXT; do
  grep -qx "verslab-[0-9.]*-win64/$f" <<<"$listing" || { echo "$zip lacks $f"; exit 1; }
done
[ "$(wc -l <<<"$listing")" = 5 ] || { echo "$zip holds more than its five files:"; echo "$listing"; exit 1; }
# What Notepad opens: CR LF on every line.
mkdir "$work/zip"
cmake -E chdir "$work/zip" cmake -E tar xf "$PWD/$zip"
for f in README.TXT VERSLAB.TXT LICENSE.TXT; do
  text=$(echo "$work"/zip/verslab-*-win64/"$f")
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || { echo "$f in $zip has lines without CR LF"; exit 1; }
done
grep -q 'MIT' "$work"/zip/verslab-*-win64/LICENSE.TXT || { echo "the licence in $zip is not MIT's"; exit 1; }
grep -q 'libuchardet' "$work"/zip/verslab-*-win64/LICENSE.TXT || { echo "the licence in $zip does not name libuchardet"; exit 1; }
echo "$zip: $(wc -c <"$zip") bytes"

echo "== Windows host done in $((SECONDS - start)) s"
