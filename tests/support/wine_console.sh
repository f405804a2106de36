# Sourced by the Ctrl-C-under-wine scripts. Wine delivers CTRL_C_EVENT only
# from a terminal: a tmux session is that terminal. Gives a work folder, a
# FIFO that a run waits on, the session, and Ctrl-C with the status that the
# session's script leaves in $work/status; all cleaned up at exit.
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

# A FIFO whose writer never writes: a run that reads it waits.
hold_fifo() {
  mkfifo "$1"
  sleep 600 >"$1" &
  writer=$!
}

# Runs `bash SCRIPT` on the session's terminal, which stays open after it.
start_console() { tmux new-session -d -s "$session" -x 80 -y 24 "bash $1; sleep 600"; }

pane() { tmux capture-pane -t "$session" -p; }

# Types Ctrl-C, waits up to 10 s for the script's status and prints it.
press_ctrl_c() {
  tmux send-keys -t "$session" C-c
  for _ in $(seq 100); do
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  cat "$work/status" 2>/dev/null || echo none
}
