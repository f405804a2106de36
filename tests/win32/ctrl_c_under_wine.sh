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
. "$(dirname "$0")/../support/wine_console.sh"

hold_fifo "$work/wait.kar"
cat >"$work/run.sh" <<SCRIPT
cd "$work"
WINEDEBUG=-all LC_ALL=C.UTF-8 "$wine" "$exe" wait.kar
echo \$? >status
SCRIPT
start_console "$work/run.sh"

for _ in $(seq 200); do
  pane | grep -q "Please wait !" && break
  sleep 0.1
done
pane | grep -q "Please wait !" || { echo "the run never said Please wait !"; pane; exit 1; }
sleep 0.5
status=$(press_ctrl_c)
shown=$(pane | sed '/^$/d')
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
