#!/usr/bin/env bash
# Runs every .kar file in the given folders through a reference build and
# another build of the tool (the Windows one under wine, an ARM one under
# qemu), each in a fresh folder of its own, and compares what the two leave:
# the files in that folder (the lyric file, and nothing else beside the
# input), the console text, standard output and the exit status. Prints one
# line per difference and a count; fails when there is one.
#
#   tests/compare_builds.sh build/verslab build-aarch64/verslab FOLDER...
#
# VERSLAB_TEST_LAUNCHER, as for the whole-tool tests, holds the words that
# start the other build ("/usr/lib/wine/wine64", "qemu-aarch64-static").
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 REFERENCE-BINARY OTHER-BINARY FOLDER..." >&2
  exit 2
fi
reference=$(realpath "$1")
other=$(realpath "$2")
shift 2
read -r -a launcher <<<"${VERSLAB_TEST_LAUNCHER:-}"
# Wine turns the arguments into UTF-16 by the locale; a POSIX build takes
# bytes, so the locale changes nothing there.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run in a folder of its own, with no terminal, so that the console is
# standard error for both builds.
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
  run reference "$file" "$reference"
  run other "$file" "${launcher[@]}" "$other"
  for part in status out console; do
    if ! cmp -s "$work/reference.$part" "$work/other.$part"; then
      echo "differs: $part of $file"
      # Both sides, so that a difference can be told from a failed start.
      diff <(od -c "$work/reference.$part") <(od -c "$work/other.$part") | head -n 12 || true
      differences=$((differences + 1))
    fi
  done
  # Every file that the run left beside its input, by name and bytes.
  if ! diff -r "$work/reference" "$work/other" >/dev/null; then
    echo "differs: the files left beside $file"
    differences=$((differences + 1))
  fi
done < <(find "$@" -maxdepth 1 -type f -iname '*.kar' -print0 | sort -z)

echo "$files files, $differences differences"
[ "$files" -gt 0 ] && [ "$differences" -eq 0 ]
