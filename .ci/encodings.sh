#!/usr/bin/env bash
# CI for the words' encodings: the tables are what their script makes of
# glibc's charmaps and agree with Python's codecs; the labelled songs, made
# of the gettext catalogs installed, come out exactly natively (every song)
# and with the same bytes under wine (the Windows build) and qemu (s390x,
# big-endian) and in the page (headless Chromium), for a part of them.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/install.sh
# glibc's charmaps; catalogs in many languages (language and country names,
# GTK's and GLib's messages) for the songs.
install python3 locales iso-codes libgtk-3-common libglib2.0-data xdg-user-dirs \
  wine64:/usr/lib/wine/wine64 g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix \
  qemu-user-static:qemu-s390x-static clang lld libstdc++-12-dev-s390x-cross libc6-dev-s390x-cross \
  binutils-s390x-linux-gnu emscripten:em++ chromium:chromium nodejs:node npm:npm
uchardet_sources
export CXXFLAGS="-Werror"
jobs=$(nproc)
work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8
cleanup() {
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the tables as make_tables.py makes them, against Python's codecs"
python3 src/encodings/make_tables.py | cmp - src/encodings/tables.cc
cmake -S . -B build -DVERSLAB_TESTS=ON >/dev/null
cmake --build build -j "$jobs" --target verslab-lrc encodings_table_dump
python3 tests/encodings/table_check.py build/tests/encodings/encodings_table_dump | tail -1

echo "== the labelled songs, natively"
python3 tests/encodings/measure.py --tool build/verslab-lrc --songs "$work/songs" --check --table \
  --keep "$work/native"

# Two songs of each pair (200 bytes of text events, 5 KB of lyric events)
# under qemu, of one pair in four under wine (a start takes seconds there),
# against the native build's bytes.
some=$(ls "$work/songs" | sed -n 's/\.0\.kar$//p' | sort | awk 'NR % 4 == 1' | paste -sd, -)
echo "== the same bytes under qemu (s390x), and under wine for $(tr ',' '\n' <<<"$some" | wc -l) pairs"
cmake --preset s390x -DVERSLAB_TESTS=OFF >/dev/null
cmake --build --preset s390x -j "$jobs" --target verslab-lrc
python3 tests/encodings/measure.py --tool build-s390x/verslab-lrc --launcher qemu-s390x-static \
  --songs "$work/songs-s390x" --per-pair 2 --keep "$work/s390x" | tail -1
cmake --preset windows -DVERSLAB_TESTS=OFF >/dev/null
cmake --build --preset windows -j "$jobs" --target verslab-lrc
mkdir -p "$WINEPREFIX"
python3 tests/encodings/measure.py --tool build-windows/verslab-lrc.exe --launcher /usr/lib/wine/wine64 \
  --songs "$work/songs-wine" --per-pair 2 --only "$some" --keep "$work/wine" | tail -1
if [ ! -f build-web/CMakeCache.txt ]; then
  (cd web && npm ci --no-audit --no-fund)
  cmake --preset web >/dev/null
fi
cmake --build --preset web -j "$jobs"
python3 tests/encodings/make_songs.py "$work/songs-page" --per-pair 2 --only "$some"
node tests/encodings/page_songs.mjs "$work/songs-page" "$work/page"
for host in s390x wine page; do
  for lrc in "$work/$host"/*.lrc; do
    cmp "$lrc" "$work/native/$(basename "$lrc")" || { echo "$host differs from the native build"; exit 1; }
  done
  echo "$host: $(ls "$work/$host" | wc -l) .lrc files, the same bytes as the native build's"
done
