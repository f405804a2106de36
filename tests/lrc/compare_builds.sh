#!/usr/bin/env bash
# Runs every karaoke file (.kar, .mid, .midi) in the given folders through
# the POSIX build of verslab-lrc and the Windows build (under wine), as one
# batch on each side in a fresh folder of its own, and compares what the two
# leave: every .lrc file's bytes, the messages and the exit status. Each file
# must give its .lrc on both sides. Prints one line per difference and the
# counts; fails when there is a difference or a missing .lrc.
#
#   tests/lrc/compare_builds.sh build/verslab-lrc build-windows/verslab-lrc.exe FOLDER...
#
# VERSLAB_TEST_LAUNCHER, as for the whole-tool tests, holds the words that
# start the other build (wine's loader by default, or qemu-ARCH-static). The Windows build has no detector, so
# words in a non-Latin script that are not UTF-8 would differ: the corpus
# holds none.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 POSIX-BINARY WINDOWS-EXE FOLDER..." >&2
  exit 2
fi
posix=$(realpath "$1")
windows=$(realpath "$2")
shift 2
read -r -a launcher <<<"${VERSLAB_TEST_LAUNCHER:-/usr/lib/wine/wine64}"
export WINEDEBUG=-all
# Wine turns the arguments into UTF-16 by the locale.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/posix" "$work/windows"
names=()
while IFS= read -r -d '' file; do
  cp "$file" "$work/posix/"
  cp "$file" "$work/windows/"
  names+=("$(basename "$file")")
done < <(find "$@" -maxdepth 1 -type f \( -iname '*.kar' -o -iname '*.mid' -o -iname '*.midi' \) -print0 | sort -z)

# No terminal: the messages are standard error on both hosts.
batch() {
  local side=$1 status=0
  shift
  (cd "$work/$side" && setsid -w "$@" "${names[@]}" </dev/null >"$work/$side.out" 2>"$work/$side.err") || status=$?
  echo "$status" >"$work/$side.status"
}
batch posix "$posix"
batch windows "${launcher[@]}" "$windows"

differences=0
for part in status out err; do
  if ! cmp -s "$work/posix.$part" "$work/windows.$part"; then
    echo "differs: $part"
    differences=$((differences + 1))
  fi
done
missing=0
for name in "${names[@]}"; do
  lrc="${name%.*}.lrc"
  if [ ! -f "$work/posix/$lrc" ] || [ ! -f "$work/windows/$lrc" ]; then
    echo "no .lrc: $name"
    missing=$((missing + 1))
  elif ! cmp -s "$work/posix/$lrc" "$work/windows/$lrc"; then
    echo "differs: $lrc"
    differences=$((differences + 1))
  fi
done
[ -s "$work/posix.err" ] && { echo "messages of the POSIX build:"; cat "$work/posix.err"; }
echo "${#names[@]} files, $missing without an .lrc, $differences differences"
[ "${#names[@]}" -gt 0 ] && [ "$missing" -eq 0 ] && [ "$differences" -eq 0 ]
