#!/usr/bin/env bash
# Runs the karaoke files of the given folders through the build of this
# machine (native) and another build of the same program run through a
# launcher (emulated: the Windows one under wine, an ARM one under qemu),
# each side in a fresh folder of its own, and compares what the two leave.
# Prints one line per difference and the counts; fails when there is one.
#
#   tests/compare_builds.sh verslab build/verslab build-aarch64/verslab FOLDER...
#   tests/compare_builds.sh verslab-lrc build/verslab-lrc build-windows/verslab-lrc.exe FOLDER...
#
# verslab: one run per .kar file; the files left beside the input (the
# lyric file and nothing else), the console text, standard output and the
# status. verslab-lrc: one batch of every .kar, .mid and .midi file; every
# .lrc's bytes, the messages and the status, and each file must give its
# .lrc on both sides (the Windows build has no detector: words in a
# non-Latin script that are not UTF-8 would differ, and the corpus holds
# none).
#
# VERSLAB_TEST_LAUNCHER, as for the whole-tool tests, holds the words that
# start the emulated build ("/usr/lib/wine/wine64", "qemu-aarch64-static").
set -euo pipefail

if [ $# -lt 4 ] || { [ "$1" != verslab ] && [ "$1" != verslab-lrc ]; }; then
  echo "usage: $0 verslab|verslab-lrc NATIVE-BINARY EMULATED-BINARY FOLDER..." >&2
  exit 2
fi
program=$1
native=$(realpath "$2")
emulated=$(realpath "$3")
shift 3
read -r -a launcher <<<"${VERSLAB_TEST_LAUNCHER:-}"
export WINEDEBUG=-all
# Wine turns the arguments into UTF-16 by the locale; a POSIX build takes
# bytes, so the locale changes nothing there.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differences=0

# One run in the side's folder, with no terminal, so that the console is
# standard error for both builds.
# A launcher that fails to start (wine, now and then on a busy machine)
# says nothing at all, where both programs say why whenever they fail: that
# run is made once more, and said.
run() {
  local side=$1 status again=0
  shift
  while :; do
    status=0
    (cd "$work/$side" && setsid -w "$@" </dev/null >"$work/$side.out" 2>"$work/$side.err") || status=$?
    if [ "$status" != 0 ] && [ "$side" = emulated ] && [ "$again" = 0 ] && [ ! -s "$work/$side.out" ] &&
      [ ! -s "$work/$side.err" ]; then
      echo "note: the emulated run started nothing (status $status), run again: ${*: -1}"
      again=1
      continue
    fi
    break
  done
  echo "$status" >"$work/$side.status"
}

# Each of the runs' parts that differ, with both sides, so that a
# difference can be told from a failed start.
compare_streams() {
  local what=$1 part
  for part in status out err; do
    if ! cmp -s "$work/native.$part" "$work/emulated.$part"; then
      echo "differs: $part of $what"
      diff <(od -c "$work/native.$part") <(od -c "$work/emulated.$part") | head -n 12 || true
      differences=$((differences + 1))
    fi
  done
}

if [ "$program" = verslab ]; then
  files=0
  while IFS= read -r -d '' file; do
    files=$((files + 1))
    name=$(basename "$file")
    rm -rf "${work:?}"/*
    for side in native emulated; do
      mkdir "$work/$side"
      cp "$file" "$work/$side/$name"
    done
    run native "$native" "$name"
    run emulated "${launcher[@]}" "$emulated" "$name"
    compare_streams "$file"
    # Every file that the run left beside its input, by name and bytes.
    if ! diff -r "$work/native" "$work/emulated" >/dev/null; then
      echo "differs: the files left beside $file"
      differences=$((differences + 1))
    fi
  done < <(find "$@" -maxdepth 1 -type f -iname '*.kar' -print0 | sort -z)
  echo "$files files, $differences differences"
  [ "$files" -gt 0 ] && [ "$differences" -eq 0 ]
  exit
fi

mkdir "$work/native" "$work/emulated"
names=()
while IFS= read -r -d '' file; do
  cp "$file" "$work/native/"
  cp "$file" "$work/emulated/"
  names+=("$(basename "$file")")
done < <(find "$@" -maxdepth 1 -type f \( -iname '*.kar' -o -iname '*.mid' -o -iname '*.midi' \) -print0 | sort -z)
run native "$native" "${names[@]}"
run emulated "${launcher[@]}" "$emulated" "${names[@]}"
compare_streams "the batch"
missing=0
for name in "${names[@]}"; do
  lrc="${name%.*}.lrc"
  if [ ! -f "$work/native/$lrc" ] || [ ! -f "$work/emulated/$lrc" ]; then
    echo "no .lrc: $name"
    missing=$((missing + 1))
  elif ! cmp -s "$work/native/$lrc" "$work/emulated/$lrc"; then
    echo "differs: $lrc"
    differences=$((differences + 1))
  fi
done
[ -s "$work/native.err" ] && { echo "messages of the native build:"; cat "$work/native.err"; }
echo "${#names[@]} files, $missing without an .lrc, $differences differences"
[ "${#names[@]}" -gt 0 ] && [ "$missing" -eq 0 ] && [ "$differences" -eq 0 ]
