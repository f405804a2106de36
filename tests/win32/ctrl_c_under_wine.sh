#!/usr/bin/env bash
# Ctrl-C typed on the console of a run under wine, which wine delivers as
# CTRL_C_EVENT only from a terminal: a tmux session is that terminal. The
# run waits on a pipe that holds back its data; the Ctrl-C must end it at
# once with status 255, with nothing of the tool's own after
# "Please wait !", and the lyric file left empty.
#
#   tests/win32/ctrl_c_under_wine.sh build-windows/verslab.exe
#
# WINEPREFIX as for any wine program; VERSLAB_WINE names the loader.
set -euo pipefail

exe=$(realpath "$1")
wine=${VERSLAB_WINE:-/usr/lib/wine/wine64}
work=$(mktemp -d)
session=verslab-ctrl-c-$$
writer=
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  if [ -n "$writer" ]; then kill "$writer" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/wait.kar"
# A writer that never writes: the run reads and waits.
sleep 600 >"$work/wait.kar" &
writer=$!

cat >"$work/run.sh" <<SCRIPT
cd "$work"
WINEDEBUG=-all LC_ALL=C.UTF-8 "$wine" "$exe" wait.kar
echo \$? >status
SCRIPT
tmux new-session -d -s "$session" -x 80 -y 24 "bash $work/run.sh; sleep 600"

pane() { tmux capture-pane -t "$session" -p; }
for _ in $(seq 200); do
  pane | grep -q "Please wait !" && break
  sleep 0.1
done
pane | grep -q "Please wait !" || { echo "the run never said Please wait !"; pane; exit 1; }
sleep 0.5
tmux send-keys -t "$session" C-c
for _ in $(seq 100); do
  [ -s "$work/status" ] && break
  sleep 0.1
done

shown=$(pane | sed '/^$/d')
status=$(cat "$work/status" 2>/dev/null || echo none)
failed=0
[ "$status" = 255 ] || { echo "status $status, not 255"; failed=1; }
# The terminal may echo the key as ^C; the tool adds nothing, no line end.
case "$shown" in
  "Please wait !" | "Please wait !"$'\n'"^C" | "Please wait !^C") ;;
  *) echo "the console shows more than the tool's text before the break:"; echo "$shown"; failed=1 ;;
esac
[ -e "$work/wait.txt" ] && [ ! -s "$work/wait.txt" ] || { echo "the lyric file is not there and empty"; failed=1; }
[ "$failed" = 0 ] && echo "Ctrl-C under wine: status 255, nothing more shown, lyric file empty"
exit "$failed"
