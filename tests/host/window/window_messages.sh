#!/bin/sh
# What a window run says on standard error is the game's own lines only: without a display (none
# set, or one that cannot be opened, named) one line and status 2; with no sound device the game's
# notice and --stats' lines, none of the sound library's. --stats' first picture counts from the
# start. A screen on the monochrome display, which the window does not show, is said in the title
# and once on standard error.
# Usage: window_messages.sh TROG BOXHOPS
set -u
trog=$1
boxhops=$2
. "$(dirname "$0")/xvfb_session.sh"

# only_ours NAME FILE: every line of FILE is the game's own.
only_ours() {
    if grep -qv -e '^trog: ' "$2"; then
        fail "$1: lines not the game's own: $(cat "$2")"
    fi
}

env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY= "$trog" 2>"$work/err.txt"
status=$?
[ "$status" = 2 ] || fail "no display: status $status"
[ "$(wc -l <"$work/err.txt")" = 1 ] && grep -q "DISPLAY is not set" "$work/err.txt" ||
    fail "no display: said $(cat "$work/err.txt")"
only_ours "no display" "$work/err.txt"

free=200
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=":$free" "$trog" 2>"$work/err.txt"
status=$?
[ "$status" = 2 ] || fail "display :$free: status $status"
[ "$(wc -l <"$work/err.txt")" = 1 ] && grep -q "the display :$free cannot be opened" "$work/err.txt" ||
    fail "display :$free: said $(cat "$work/err.txt")"
only_ours "display :$free" "$work/err.txt"

start_x
printf 'wait 1s\n' >"$work/s.txt"
env -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=alsa AUDIODEV=arcade_no_such_device \
    "$trog" --script "$work/s.txt" 2>"$work/err.txt"
status=$?
[ "$status" = 0 ] || fail "no sound device: status $status: $(cat "$work/err.txt")"
only_ours "no sound device" "$work/err.txt"
grep -q "^trog: no audio device" "$work/err.txt" || fail "no sound device: no notice: $(cat "$work/err.txt")"
"$trog" --script "$work/s.txt" --stats 2>"$work/err.txt" || fail "--stats: status $?"
shown=$(sed -n 's/^first picture shown \([0-9.]*\) ms after the start .*/\1/p' "$work/err.txt")
[ -n "$shown" ] && awk -v t="$shown" 'BEGIN { exit !(t > 0 && t < 10000) }' ||
    fail "--stats: first picture at '$shown' ms after the start: $(cat "$work/err.txt")"
stop_x

start_x
printf 'wait 1500ms\nshot unseen.png\nwait 2s\n' >"$work/mono.txt"
(cd "$work" && exec "$boxhops" --start-mode mono --script mono.txt 2>err.txt) &
game=$!
w=$(window_of "$game")
if wait_file "$work/unseen.png" 10; then
    sleep 0.3
    case $(xdotool getwindowname "$w") in
        *" - not shown: the program uses the monochrome display (--start-mode 80 or 40)") ;;
        *) fail "monochrome: the title is '$(xdotool getwindowname "$w")'" ;;
    esac
else
    fail "monochrome: the script never reached its shot"
fi
wait "$game" || fail "monochrome: status $?: $(cat "$work/err.txt")"
[ "$(grep -c '^boxhops: the program is showing its screen on the monochrome display' \
    "$work/err.txt")" = 1 ] || fail "monochrome: said $(cat "$work/err.txt")"
stop_x

[ "$failures" = 0 ] && echo "no display, a display that cannot be opened, no sound device:" \
    "only the game's lines; a screen on the monochrome display said to be unseen"
[ "$failures" = 0 ]
