#!/bin/sh
# The window on a desktop, without a window manager and with one (openbox): the game's own title
# and icon, in the installed icons' sizes; full screen fills the screen with the 4:3 picture centred and leaving it gives the
# window back at its size; F12 saves the picture as the player sees it, compressed; a scale larger
# than the screen opens at the largest that fits, with a notice; the default scale fits the work
# area with the window's frame, and takes the largest that fits on a high-DPI screen.
# Usage: window_desktop.sh TROG
set -u
trog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")  # the runs below change folder
. "$(dirname "$0")/xvfb_session.sh"
command -v openbox >/dev/null 2>&1 || { echo "$0: openbox is missing; install it" >&2; exit 1; }

geometry() {  # geometry WINDOW: "X,Y WxH" of the window on the screen
    [ -n "$1" ] || { echo "no window"; return; }
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x "," y " " w "x" h }'
}
png_size() {  # png_size FILE: "WxH" from the PNG header
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
# expect_geometry WINDOW WHAT PATTERN: the window's geometry matches within 3 s.
expect_geometry() {
    for _ in $(seq 30); do
        case $(geometry "$1") in $3) return 0 ;; esac
        sleep 0.1
    done
    fail "$wm: $2: the window is at $(geometry "$1")"
}

for wm in none openbox; do
    start_x
    wm_pid=""
    if [ "$wm" = openbox ]; then
        openbox >/dev/null 2>&1 &
        wm_pid=$!
        for _ in $(seq 50); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
            sleep 0.1
        done
        sleep 1  # openbox names itself before it is ready to take windows
    fi
    dir="$work/$wm"
    mkdir -p "$dir"
    printf 'wait 6s\n' >"$dir/s.txt"
    (cd "$dir" && exec "$trog" --script s.txt --window-shot w.png 2>err.txt) &
    game=$!
    w=$(window_of "$game")
    if [ -z "$w" ]; then
        fail "$wm: no window: $(cat "$dir/err.txt")"
        kill "$game" 2>/dev/null
        [ -n "$wm_pid" ] && kill "$wm_pid"
        stop_x
        continue
    fi

    [ "$(xdotool getwindowname "$w")" = "Mr. TROG" ] ||
        fail "$wm: the title is '$(xdotool getwindowname "$w")'"
    icons=$(xprop -len 1000000 -id "$w" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x [0-9]*).*/\1/p' | tr '\n' ' ')
    [ "$icons" = "16 22 24 32 48 64 128 256 " ] || fail "$wm: window icons of the sizes '$icons'"
    expect_geometry "$w" "at the start" "* 900x720"

    xdotool key --window "$w" F11
    expect_geometry "$w" "full screen" "0,0 1024x768"
    sleep 0.3
    xdotool key --window "$w" F12
    wait_file "$dir/trog-1.png" 5 || fail "$wm: F12 saved no picture"
    xdotool key --window "$w" F11
    expect_geometry "$w" "after full screen" "* 900x720"
    wait "$game" || fail "$wm: the run ended with status $?: $(cat "$dir/err.txt")"

    # F12 in full screen: the largest 4:3 picture of the 768 lines, without the bars beside it.
    if [ -f "$dir/trog-1.png" ]; then
        [ "$(png_size "$dir/trog-1.png")" = 960x768 ] ||
            fail "$wm: F12 saved a picture of $(png_size "$dir/trog-1.png")"
        [ "$(stat -c %s "$dir/trog-1.png")" -lt 100000 ] || fail "$wm: F12's picture is not compressed"
    fi
    # The window drawn at its own size again after full screen.
    [ "$(png_size "$dir/w.png")" = 900x720 ] || fail "$wm: the last picture was $(png_size "$dir/w.png")"

    # Started full screen.
    (cd "$dir" && exec "$trog" --script s.txt --fullscreen 2>err.txt) &
    game=$!
    w=$(window_of "$game")
    expect_geometry "$w" "--fullscreen" "0,0 1024x768"
    xdotool key --window "$w" F11
    expect_geometry "$w" "after --fullscreen" "* 900x720"
    wait "$game"

    [ -n "$wm_pid" ] && kill "$wm_pid"
    stop_x
done

# A scale larger than the 1024x768 screen: scale 3, said on one line.
start_x
printf 'wait 1s\n' >"$work/s1.txt"
"$trog" --script "$work/s1.txt" --scale 9 --window-shot "$work/big.png" 2>"$work/err.txt"
grep -v CRITICAL "$work/err.txt" | grep -q "^trog: the window at scale 9 is larger than the screen's work area (1024x768); it opens at scale 3$" ||
    fail "--scale 9: $(cat "$work/err.txt")"
[ "$(png_size "$work/big.png")" = 900x720 ] || fail "--scale 9: a window of $(png_size "$work/big.png")"
stop_x

# The default scale fits the work area, the window's frame counted: on a 1366x768 screen with a
# 32-line panel (openbox's margin) scale 3 and its title bar would take more than the 736 lines
# left, so scale 2; on a 3840x2160 screen, the largest that fits.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>32</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML
for case in "1366x768 600x480" "3840x2160 2400x1920"; do
    screen=${case% *}
    expected=${case#* }
    rm -rf "$XDG_CONFIG_HOME"  # the scale chosen afresh, not the one the last run left
    start_x "$screen"
    openbox --config-file "$work/rc.xml" >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q ', 32,' && break
        sleep 0.1
    done
    sleep 1  # openbox names itself before it is ready to take windows
    printf 'wait 4s\n' >"$work/s2.txt"
    "$trog" --script "$work/s2.txt" 2>"$work/err.txt" &
    game=$!
    w=$(window_of "$game")
    expect_geometry "$w" "$screen with a panel" "* $expected"
    frame=$(xprop -id "$w" _NET_FRAME_EXTENTS | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/\3 \4/p')
    set -- $frame
    height=${expected#*x}
    [ -n "$frame" ] && [ $((height + $1 + $2)) -le $((${screen#*x} - 32)) ] ||
        fail "$screen: the window of $expected with its frame ($frame) does not fit the work area"
    wait "$game" || fail "$screen: status $?: $(cat "$work/err.txt")"
    kill "$wm_pid"
    stop_x
done

[ "$failures" = 0 ] || exit 1
echo "window on the desktop: all passed"
