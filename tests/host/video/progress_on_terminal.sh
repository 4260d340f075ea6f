#!/bin/sh
# A headless video's progress line: on a terminal (a pseudo-terminal made by script(1)) it says how
# far the run is and is cleared at the end; with standard error not a terminal, nothing is said.
# Usage: progress_on_terminal.sh HOSTDEMO
set -eu
demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait 200s\n' >"$work/s.txt"
script -qec "'$demo' --headless --script '$work/s.txt' --video '$work/a.mp4'" /dev/null >"$work/tty.txt"
grep -q 'video: [0-9]* % ([0-9.]* s of 200.0 s)' "$work/tty.txt" || { echo "no progress line:"; od -c "$work/tty.txt" | head; exit 1; }
# The line is written over in place, and cleared last.
[ "$(tail -c 4 "$work/tty.txt" | od -An -c | tr -d ' ')" = '\r033[K' ] || { echo "not cleared at the end"; exit 1; }
"$demo" --headless --script "$work/s.txt" --video "$work/b.mp4" 2>"$work/err.txt"
[ ! -s "$work/err.txt" ] || { echo "said without a terminal:"; cat "$work/err.txt"; exit 1; }
echo "progress line: passed"
