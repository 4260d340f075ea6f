#!/bin/sh
# A program that keeps its screen on the monochrome display, which no host shows, is said to be
# unseen once a run on standard error; one that only passes through it at its start or end, or
# never uses it, is not.
# Usage: unseen_display.sh TROG BOXHOPS RAMPARTSMASH TROG_SCRIPTS
set -u
trog=$1 boxhops=$2 rampartsmash=$3 trog_scripts=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
notice="the program is showing its screen on the monochrome display, which this machine does not \
show; it needs the colour display (--start-mode 80 or 40)"

# case GAME MODE NOTICES SCRIPT-TEXT: the run says the notice NOTICES times and ends 0.
case_() {
    name=$(basename "$1")
    printf '%s\n' "$4" >"$work/s.txt"
    "$1" --headless --start-mode "$2" --script "$work/s.txt" >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    said=$(grep -cx "$name: $notice" "$work/err.txt")
    if [ "$status" != 0 ] || [ "$said" != "$3" ]; then
        echo "FAIL: $name --start-mode $2, '$4': status $status, the notice $said times, not $3:" \
            "$(cat "$work/err.txt")" >&2
        failures=$((failures + 1))
    fi
}

case_ "$boxhops" mono 1 'wait 10s'
case_ "$boxhops" mono 1 'wait 3s
rewind 2500ms
wait 3s'
case_ "$boxhops" 80 0 'wait 10s'
case_ "$boxhops" 40 0 'wait 10s'
case_ "$trog" mono 0 'wait 10s'
case_ "$trog" mono 0 "$(cat "$trog_scripts/fall.txt")"
case_ "$rampartsmash" mono 0 'wait 3s'

[ "$failures" = 0 ] && echo "the monochrome display's unseen screen is said once, and only then"
[ "$failures" = 0 ]
