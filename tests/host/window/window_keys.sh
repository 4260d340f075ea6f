#!/bin/sh
# The player's keys in the window, through a real X server: on German and French layouts a key
# reaches the game as the key that types the same character on the model's keyboard ("yes" at
# the climbing game's question, a hop with Z in the pyramid game; with Shift held, the French
# key of '"' types 3 at the speed question); a storm of fast presses stays
# presses, and a key held past the keyboard's repeat delay stays one press; Pause holds the game
# until the next key.
# Usage: window_keys.sh TROG BOXHOPS
set -u
trog=$1
boxhops=$2
. "$(dirname "$0")/xvfb_session.sh"

# play NAME GAME SCRIPT-TEXT: starts GAME with the script (its `shot ready.png` tells when the
# game waits for the player) and its recording; sets game and w.
play() {
    rm -f "$work/ready.png" "$work/rec.txt" "$work/err.txt"
    printf '%s\n' "$3" >"$work/$1.txt"
    (cd "$work" && exec "$2" --script "$1.txt" --record rec.txt 2>err.txt) &
    game=$!
    w=$(window_of "$game")
    wait_file "$work/ready.png" || fail "$1: the game never got to where it waits for keys"
}

# finish NAME: the game's status must be 0 (its script ran to its end, every waitfor met).
finish() {
    wait "$game"
    status=$?
    [ "$status" = 0 ] || fail "$1: status $status: $(cat "$work/err.txt")"
}

# recorded NAME LINE...: each line is in the recording.
recorded() {
    name=$1
    shift
    for line in "$@"; do
        grep -qx "$line" "$work/rec.txt" || fail "$name: no '$line' in the recording: $(cat "$work/rec.txt")"
    done
}

for layout in de fr; do
    start_x
    setxkbmap "$layout" || fail "setxkbmap $layout"
    play "trog-$layout" "$trog" 'waitfor "PRESS ANY KEY TO CONTINUE" 30s
press Space
waitfor "Are you using a joystick (yes/no)?" 10s
shot ready.png
waitfor "Put the joystick in the center and" 10s'
    xdotool type yes
    xdotool key Return
    finish "trog-$layout"
    recorded "trog-$layout" "down Y" "down E" "down S"

    if [ "$layout" = fr ]; then
        # Shift and the key that types '"' type 3 there: the speed 3, and the stage begins.
        play trog-shift-fr "$trog" 'waitfor "PRESS ANY KEY TO CONTINUE" 30s
press Space
waitfor "Are you using a joystick (yes/no)?" 10s
type no\n
waitfor "5 (slow) to begin the game" 10s
shot ready.png
waitfor "OIL" 10s'
        xdotool key shift+quotedbl
        xdotool key Return
        finish trog-shift-fr
        recorded trog-shift-fr "down LShift" "up LShift" "down 3" "up 3"
    fi

    play "boxhops-$layout" "$boxhops" 'waitfor "PRESS ANY KEY TO PLAY..." 10s
press Space
waitfor "PRESS ANY KEY TO PLAY..." 5s
press Space
waitfor "SCORE  0 " 5s
shot ready.png
waitfor "SCORE  100 " 10s'
    xdotool key z
    finish "boxhops-$layout"
    recorded "boxhops-$layout" "down Z"
    stop_x
done

# Pause holds the game: the picture stays (the rock and the creature stand still) and the title says
# so until the next key, which is lost; the hop after it is played.
start_x
play pause "$boxhops" 'waitfor "PRESS ANY KEY TO PLAY..." 10s
press Space
waitfor "PRESS ANY KEY TO PLAY..." 5s
press Space
waitfor "SCORE  0 " 5s
shot ready.png
wait 1s
shot held1.png
wait 1s
shot held2.png
waitfor "SCORE  100 " 20s'
xdotool key Pause
sleep 0.5
case $(xdotool getwindowname "$w") in
    *paused*) ;;
    *) fail "pause: the title is '$(xdotool getwindowname "$w")' while paused" ;;
esac
wait_file "$work/held2.png" 10 || fail "pause: the script stopped"
cmp -s "$work/held1.png" "$work/held2.png" || fail "pause: the picture changed while paused"
xdotool key a
sleep 0.3
case $(xdotool getwindowname "$w") in
    *paused*) fail "pause: the title still says paused after a key" ;;
esac
xdotool key z
finish pause
recorded pause "down Pause" "down A" "down Z"
stop_x

# 1000 presses as fast as the X server takes them, then A held for 1.5 s (the X server's repeat
# delay is 660 ms): 1001 presses.
start_x
play storm "$boxhops" 'waitfor "PRESS ANY KEY TO PLAY..." 10s
press Space
waitfor "PRESS ANY KEY TO PLAY..." 5s
press Space
waitfor "SCORE  0 " 5s
shot ready.png
wait 8s'
xdotool key --delay 0 $(yes a | head -n 1000)
xdotool keydown a
sleep 1.5
xdotool keyup a
finish storm
downs=$(grep -cx "down A" "$work/rec.txt")
ups=$(grep -cx "up A" "$work/rec.txt")
[ "$downs" = 1001 ] && [ "$ups" = 1001 ] || fail "storm: $downs presses and $ups releases of A, not 1001"
stop_x

[ "$failures" = 0 ] && echo "layouts de and fr, Pause, a storm of presses and a held key: as the game's keys"
[ "$failures" = 0 ]
