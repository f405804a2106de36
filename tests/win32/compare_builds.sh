#!/usr/bin/env bash
# Runs every .kar file in the given folders through the POSIX build and the
# Windows build (under wine), each in a fresh folder of its own, and compares
# what the two leave: the lyric file's bytes, the console text, standard
# output and the exit status. Prints one line per difference and a count;
# fails when there is one.
#
#   tests/win32/compare_builds.sh build/verslab build-windows/verslab.exe FOLDER...
#
# WINEPREFIX as for any wine program; VERSLAB_WINE names the loader
# (/usr/lib/wine/wine64 by default).
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 POSIX-BINARY WINDOWS-EXE FOLDER..." >&2
  exit 2
fi
posix=$(realpath "$1")
windows=$(realpath "$2")
shift 2
wine=${VERSLAB_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all
# Wine turns the arguments into UTF-16 by the locale; the POSIX build takes
# bytes, so the locale changes nothing there.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run in a folder of its own, with no terminal, so that the console is
# standard error on both hosts.
run() {
  local side=$1 file=$2 name
  name=$(basename "$file")
  mkdir "$work/$side"
  cp "$file" "$work/$side/$name"
  shift 2
  local status=0
  (cd "$work/$side" && setsid -w "$@" "$name" </dev/null >"$work/$side.out" 2>"$work/$side.console") || status=$?
  echo "$status" >"$work/$side.status"
}

files=0
differences=0
while IFS= read -r -d '' file; do
  files=$((files + 1))
  rm -rf "${work:?}"/*
  run posix "$file" "$posix"
  run windows "$file" "$wine" "$windows"
  name=$(basename "$file")
  lyric="${name%???}txt"
  for part in status out console; do
    if ! cmp -s "$work/posix.$part" "$work/windows.$part"; then
      echo "differs: $part of $file"
      differences=$((differences + 1))
    fi
  done
  if [ -e "$work/posix/$lyric" ] || [ -e "$work/windows/$lyric" ]; then
    if ! cmp -s "$work/posix/$lyric" "$work/windows/$lyric"; then
      echo "differs: lyric file of $file"
      differences=$((differences + 1))
    fi
  fi
done < <(find "$@" -maxdepth 1 -type f -iname '*.kar' -print0 | sort -z)

echo "$files files, $differences differences"
[ "$files" -gt 0 ] && [ "$differences" -eq 0 ]
