#!/bin/sh
# Moves back in time in the window, through a real X server: a scripted session with a mark, a
# rewind, a way back and the rewind key held meanwhile (also at power-on), and its recording
# replayed headless, give the same end picture and sound log; a watched run's end is the same
# whatever keys are played at it and whether it is sought ahead.
# Usage: window_rewind.sh GAME KEYS START... (START: the script lines that reach play)
set -u
game=$1 keys=$2
shift 2
. "$(dirname "$0")/xvfb_session.sh"
start_x

start=$(printf '%s\n' "$@")
cat >"$work/session.txt" <<EOF
$start
shot ready.png
monkey $keys 3s 1
mark
shot mark.png
monkey $keys 2s 2
rewind 1500ms
monkey $keys 3s 3
back
shot back.png
monkey $keys 2s 4
shot end.png
EOF
(cd "$work" && exec "$game" --script session.txt --record rec.txt --sound-log a.log 2>err.txt) &
pid=$!
w=$(window_of "$pid")
[ -n "$w" ] || fail "no window"
# The rewind key held at power-on, with next to nothing kept: the run goes on from there.
xdotool keydown --window "$w" alt+BackSpace
sleep 0.3
xdotool keyup --window "$w" BackSpace alt
# The rewind key held for half a second while the script plays on.
wait_file "$work/ready.png" || fail "the session never got to its play"
xdotool keydown --window "$w" alt+BackSpace
sleep 0.5
xdotool keyup --window "$w" BackSpace alt
wait "$pid" || fail "the session ended with $?: $(cat "$work/err.txt")"
cmp -s "$work/mark.png" "$work/back.png" || fail "back to the mark shows another picture"

cd "$work" || exit 1
{
    cat rec.txt
    echo "shot replay.png"
} >replay.txt
"$game" --headless --script replay.txt --sound-log b.log 2>err.txt || fail "the replay: $(cat err.txt)"
cmp -s end.png replay.png || fail "the recording replays to another end picture"
cmp -s a.log b.log || fail "the recording replays to another sound log"

# Watched to its end with the game's keys and a seek ahead played at it: the same end.
ms=$(awk '$1 == "wait" { sub("ms", "", $2); t += $2 } END { print t }' rec.txt)
printf 'wait %dms\nshot watched.png\n' "$ms" >watch.txt
"$game" --watch rec.txt --script watch.txt 2>err.txt &
pid=$!
w=$(window_of "$pid")
xdotool key --window "$w" space space Up Down u i z x Insert Right
wait "$pid" || fail "the watched run ended with $?: $(cat err.txt)"
cmp -s end.png watched.png || fail "keys while watching changed the run"

[ "$failures" = 0 ] || exit 1
echo "the window's moves in time replay exactly"
