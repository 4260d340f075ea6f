#!/bin/sh
# A run with moves back in time is the run of the inputs it kept: its recording replays to the
# same end picture, sound log and WAV; keys while a run is watched change nothing; a take-over's
# recording starts with the watched inputs and replays to its end; bad moves do something clear.
# Usage: rewind_replays.sh GAME SCRIPT KEYS (KEYS for the monkey after a take-over).
set -u
game=$1 script=$2 keys=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
run() {
    "$game" --headless "$@" 2>err.txt || fail "$game $* ended with $?: $(cat err.txt)"
}
same() {
    cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"
}

# The session with a mark, rewinds and a way back, and its recording replayed.
run --script "$script" --record rec.txt --sound-log a.log --wav a.wav
same mark.png back.png "back to the mark"
{
    cat rec.txt
    echo "shot replay.png"
} >replay.txt
run --script replay.txt --sound-log b.log --wav b.wav
same end.png replay.png "the recording's end picture"
same a.log b.log "the recording's sound log"
same a.wav b.wav "the recording's WAV"

# Recorded into a pipe, which cannot be written again: the run up to the first move back, a
# script that replays.
"$game" --headless --script "$script" --record /dev/stdout 2>err.txt | cat >piped.txt
grep -q "cannot be written again" err.txt || fail "a piped recording: no word of its end: $(cat err.txt)"
run --script piped.txt
"$game" --headless --script "$script" --sound-log /dev/stdout 2>err.txt | cat >piped.log
grep -q "cannot be written again" err.txt || fail "a piped sound log: no word of its end: $(cat err.txt)"
sort -n -c piped.log || fail "a piped sound log goes back in time"

# Watched, to its end, with keys played all along: the same end.
ms=$(awk '$1 == "wait" { sub("ms", "", $2); t += $2 } END { print t }' rec.txt)
cat >keys.txt <<EOF
monkey $keys,Space,Enter,Esc,Y,N 5s 1
wait $((ms - 5000))ms
shot watched.png
EOF
run --watch rec.txt --script keys.txt
same end.png watched.png "keys while a run is watched"

# Sought back while watched (a rewind, then back to a mark): the picture of the mark again.
printf 'wait %dms\nmark\nshot seen.png\nwait 3s\nrewind 1s\nwait 500ms\nback\nshot again.png\n' \
    $((ms / 3)) >seek.txt
run --watch rec.txt --script seek.txt
same seen.png again.png "a watched run sought back to a mark"

# Taken over halfway, played on with a rewind: its recording replays to the same end.
cat >take.txt <<EOF
wait $((ms / 2))ms
takeover
monkey $keys 4s 2
rewind 1500ms
monkey $keys 3s 3
shot taken.png
EOF
run --watch rec.txt --script take.txt --record rec2.txt
{
    cat rec2.txt
    echo "shot taken2.png"
} >replay2.txt
run --script replay2.txt
same taken.png taken2.png "the taken-over run's recording"

# Taken over at the watched run's last frame: a live game from there.
printf 'wait %dms\ntakeover\nwait 1s\n' "$ms" >last.txt
run --watch rec.txt --script last.txt

# Rewinds at power-on and past it reach power-on; back without a mark moves nothing, and says so.
printf 'rewind 5s\nshot a.png\n' >start.txt
run --script start.txt
printf 'shot b.png\n' >first.txt
run --script first.txt
same a.png b.png "a rewind at power-on"
printf 'wait 2s\nrewind 1000s\nshot c.png\n' >past.txt
run --script past.txt
same b.png c.png "a rewind past power-on"
printf 'wait 2s\nshot e.png\n' >two.txt
run --script two.txt
printf 'wait 2s\nback\nshot d.png\n' >nomark.txt
run --script nomark.txt
same e.png d.png "back without a mark"
grep -q "no mark to go back to" err.txt || fail "back without a mark says nothing: $(cat err.txt)"

# A recording of one input is watched to its end; a recording too large is refused, naming it.
printf 'wait 500ms\ndown Space\n' >one.txt
run --watch one.txt
head -c 10485760 /dev/zero | tr '\0' '#' >big.txt
"$game" --headless --watch big.txt 2>err.txt
status=$?
[ "$status" = 2 ] || fail "a 10 MB recording: status $status, not 2"
grep -q "big.txt" err.txt || fail "a 10 MB recording: the message names no file: $(cat err.txt)"
# A key held across a move back goes up where the run rejoins, headless as in the live hosts (the
# player has let go of what was held before the move): the same script is the same game in every
# host.
printf 'wait 1s\ndown Space\nwait 1s\nrewind 500ms\nwait 1s\n' >held.txt
run --script held.txt --record held_rec.txt
awk '$1 == "down" && $2 == "Space" { down = 1 } down && $1 == "up" && $2 == "Space" { up = 1 }
     END { exit !up }' held_rec.txt || fail "a key held across a rewind did not go up: $(cat held_rec.txt)"
echo "rewinds, watching and taking over replay exactly"
