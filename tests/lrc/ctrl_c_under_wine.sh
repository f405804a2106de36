#!/usr/bin/env bash
# Ctrl-C typed on the console of a verslab-lrc batch under wine, which wine
# delivers as CTRL_C_EVENT only from a terminal: a tmux session is that
# terminal. The batch's second file is a pipe that holds back its data, and
# its temporary .lrc exists by then; the Ctrl-C must end the batch at once
# with the system's status for Ctrl-C, leave the first .lrc whole, and leave
# no temporary file and no .lrc of the files after it.
#
#   tests/lrc/ctrl_c_under_wine.sh build/verslab-lrc build-windows/verslab-lrc.exe
#
# The first .lrc is compared with the POSIX build's. WINEPREFIX as for any
# wine program; VERSLAB_WINE names the loader.
set -euo pipefail

posix=$(realpath "$1")
exe=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$source_dir/tests/support/wine_console.sh"

mkdir "$work/run" "$work/ref"
cp "$source_dir/examples/twinkle.kar" "$work/run/a.kar"
cp "$source_dir/examples/twinkle.kar" "$work/run/c.kar"
cp "$source_dir/examples/twinkle.kar" "$work/ref/a.kar"
(cd "$work/ref" && "$posix" a.kar)
hold_fifo "$work/run/b.kar"

cat >"$work/batch.sh" <<SCRIPT
cd "$work/run"
WINEDEBUG=-all LC_ALL=C.UTF-8 "$wine" "$exe" a.kar b.kar c.kar
echo \$? >"$work/status"
SCRIPT
start_console "$work/batch.sh"

# a.lrc renamed into place first, so that the temporary file is b.kar's.
temporary() { [ -f "$work/run/a.lrc" ] && find "$work/run" -maxdepth 1 -name '.verslab-lrc-*' | grep -q .; }
for _ in $(seq 300); do
  temporary && break
  sleep 0.1
done
temporary || { echo "the batch never made its temporary file"; pane; exit 1; }
status=$(press_ctrl_c)
left=$(cd "$work/run" && ls -A | sort | tr '\n' ' ')
failed=0
# STATUS_CONTROL_C_EXIT, 0xC000013A, of which a POSIX parent sees the low byte.
[ "$status" = 58 ] || { echo "status $status, not 58 (0xC000013A)"; failed=1; }
[ "$left" = "a.kar a.lrc b.kar c.kar " ] || { echo "the batch left: $left"; failed=1; }
cmp "$work/run/a.lrc" "$work/ref/a.lrc" || failed=1
[ "$failed" = 0 ] && echo "Ctrl-C in a batch under wine: status 0xC000013A, the first .lrc whole, nothing else left"
exit "$failed"
