#!/bin/sh
# ./play as a command: --help and wrong calls, two games started together on a fresh build folder
# (the second waits for the first's build, both run), and installing that partial build, which
# says to build first.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "play: $*"; status=1; }

# expect STATUS TEXT ARGS...: ./play ARGS ends with STATUS and says TEXT (on either stream).
expect() {
    want=$1 text=$2
    shift 2
    said=$("$root/play" "$@" 2>&1)
    got=$?
    if [ "$got" != "$want" ]; then
        fail "./play $*: status $got, not $want: $said"
    elif ! echo "$said" | grep -qF -- "$text"; then
        fail "./play $*: does not say '$text': $said"
    fi
}
expect 0 "Usage: ./play GAME" --help
expect 0 "Usage: ./play GAME" web --help
expect 2 "web takes only --build-only, not '--bogus'" web --bogus
expect 2 "unknown option '--bogus'" --bogus
expect 2 "no game called 'nosuchgame'" nosuchgame

# Two games at once while their build is due: a fresh build folder of their own.
export ARCADE_BUILD_DIR="$scratch/build"
printf 'wait 2s\nshot start.png\n' >"$scratch/short.txt"
for game in trog rampartsmash; do
    mkdir "$scratch/$game"
    (cd "$scratch/$game" && "$root/play" "$game" --headless --script ../short.txt \
        >"$scratch/$game.log" 2>&1; echo $? >"$scratch/$game.status") &
done
wait
for game in trog rampartsmash; do
    if [ "$(cat "$scratch/$game.status")" != 0 ] || [ ! -s "$scratch/$game/start.png" ]; then
        fail "$game started beside another: status $(cat "$scratch/$game.status"): $(cat "$scratch/$game.log")"
    fi
done
grep -q "waiting for another build" "$scratch/trog.log" "$scratch/rampartsmash.log" ||
    fail "neither run waited for the other's build"

# Only what ./play built is there: installing says to build first and installs nothing.
said=$(cmake --install "$scratch/build" --prefix "$scratch/installed" 2>&1) &&
    fail "cmake --install of a partial build succeeded: $said"
echo "$said" | grep -qF "run cmake --build $scratch/build first" ||
    fail "cmake --install of a partial build does not say to build first: $said"
[ -e "$scratch/installed" ] && fail "cmake --install of a partial build installed $(ls "$scratch/installed")"

[ $status = 0 ] && echo "play: help, refusals, two runs at once on a fresh build, install after play"
exit $status
