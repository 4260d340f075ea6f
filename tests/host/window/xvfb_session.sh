# Sourced by the window tests that need an X server of their own (to kill it, or to change its
# keyboard layout): starts one, and gives helpers to run a game in it and to check results.
# Needs: Xvfb, xdotool, setxkbmap (packages xvfb, xdotool, x11-xkb-utils).
for tool in Xvfb xdotool setxkbmap; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$0: $tool is missing; install the packages xvfb, xdotool and x11-xkb-utils" >&2
        exit 1
    }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# start_x [WIDTHxHEIGHT]: a new X server on a free display (a 1024x768 screen unless given); sets
# DISPLAY and xvfb_pid.
start_x() {
    rm -f "$work/display"
    # -noreset: a keyboard layout set by one client stays when it disconnects.
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# stop_x: ends the X server started last.
stop_x() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
}

# window_of PID: the window of that process, once it shows (empty after 10 s).
window_of() {
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.1
    done
}

# wait_file FILE [SECONDS]: until FILE exists; false after SECONDS (default 30).
wait_file() {
    for _ in $(seq $((${2:-30} * 10))); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# u32 FILE OFFSET: the little-endian 32-bit word at OFFSET.
u32() {
    od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '
}

export SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=10 SDL_DISKAUDIOFILE="$work/audio"
# The windows keep their settings here, not in the player's own folder.
export XDG_CONFIG_HOME="$work/config"
