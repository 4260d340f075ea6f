#!/bin/sh
# The window's settings kept between runs of a game: written at the end and as they change (full
# screen, the volume keys), read back at the next start, and the options given win over them.
# Usage: window_settings.sh TROG
set -u
trog=$1
. "$(dirname "$0")/xvfb_session.sh"
conf="$XDG_CONFIG_HOME/arcade/trog.conf"

geometry() {  # geometry WINDOW: "X,Y WxH" of the window on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x "," y " " w "x" h }'
}
# run NAME EXPECTED-GEOMETRY OPTIONS...: a 3-second run whose window must take that geometry.
run() {
    name=$1
    expected=$2
    shift 2
    printf 'wait 3s\n' >"$work/s.txt"
    "$trog" --script "$work/s.txt" "$@" 2>"$work/err.txt" &
    game=$!
    w=$(window_of "$game")
    shown=""
    for _ in $(seq 30); do
        shown=$(geometry "$w")
        case $shown in $expected) break ;; esac
        sleep 0.1
    done
    case $shown in $expected) ;; *) fail "$name: the window is at $shown, not $expected" ;; esac
}
# kept NAME LINE...: each line is in the settings file.
kept() {
    name=$1
    shift
    for line in "$@"; do
        grep -qx "$line" "$conf" 2>/dev/null || fail "$name: no '$line' in: $(cat "$conf" 2>&1)"
    done
}

start_x
run "options" "* 600x480" --scale 2 --volume 30
wait "$game" || fail "options: status $?: $(cat "$work/err.txt")"
kept "options" "scale 2" "fullscreen no" "volume 30"

run "read back" "* 600x480"
xdotool key --window "$w" F11
sleep 0.5
kept "full screen, as it changes" "fullscreen yes"
wait "$game" || fail "read back: status $?: $(cat "$work/err.txt")"
kept "read back" "scale 2" "fullscreen yes" "volume 30"

run "full screen read back, the scale given wins" "0,0 1024x768" --scale 3
xdotool key --window "$w" F11
run_game=$game
for _ in $(seq 30); do
    case $(geometry "$w") in *" 900x720") break ;; esac
    sleep 0.1
done
case $(geometry "$w") in *" 900x720") ;; *) fail "--scale 3 after full screen: $(geometry "$w")" ;; esac
wait "$run_game" || fail "scale given: status $?: $(cat "$work/err.txt")"
kept "scale given" "scale 3" "fullscreen no" "volume 30"

# Ctrl with - and = set the volume, kept as it changes; neither key reaches the game.
run "volume keys" "* 900x720" --record "$work/rec.txt"
xdotool key --window "$w" ctrl+minus ctrl+minus ctrl+minus ctrl+equal
sleep 0.5
kept "volume keys" "volume 10"
wait "$game" || fail "volume keys: status $?: $(cat "$work/err.txt")"
grep -q -e "Minus" -e "Equals" "$work/rec.txt" && fail "volume keys reached the game: $(cat "$work/rec.txt")"
stop_x

[ "$failures" = 0 ] && echo "window settings: kept, read back, options win"
[ "$failures" = 0 ]
