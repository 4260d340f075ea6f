#!/bin/sh
# The window's run ended from outside mid-session: its display going away three ways (the X
# server killed, the window's client killed, the window destroyed by another client) ends it with
# status 4, SIGINT and SIGTERM with 128 + the signal, each with a message saying so; the WAV file
# and the recording hold everything up to that moment.
# Usage: window_display_lost.sh HOSTDEMO DESTROY_WINDOW
set -u
demo=$1
destroy_window=$2
. "$(dirname "$0")/xvfb_session.sh"

for way in server client window INT TERM; do
    start_x
    rm -f "$work/out.wav" "$work/rec.txt" "$work/err.txt"
    "$demo" --wav "$work/out.wav" --record "$work/rec.txt" 2>"$work/err.txt" &
    game=$!
    w=$(window_of "$game")
    [ -n "$w" ] || fail "$way: no window"
    xdotool key --window "$w" space  # the demo's prompt: the star runs, with its tones
    # More than a second of sound written before the display goes, however slow this machine is.
    for _ in $(seq 300); do
        [ "$(stat -c %s "$work/out.wav" 2>/dev/null || echo 0)" -gt 120000 ] && break
        sleep 0.1
    done
    case $way in
    server) stop_x ;;
    client) xdotool windowkill "$w" ;;
    window) "$destroy_window" "$w" ;;
    *) kill -s "$way" "$game" ;;
    esac
    wait "$game"
    status=$?
    [ -n "$xvfb_pid" ] && stop_x
    expected=4
    case $way in
    window) said="the window was destroyed from outside" ;;
    INT) said="stopped by SIGINT" expected=130 ;;
    TERM) said="stopped by SIGTERM" expected=143 ;;
    *) said="lost the connection to the display" ;;
    esac
    [ "$status" = "$expected" ] || fail "$way: status $status, not $expected"
    grep -q "$said" "$work/err.txt" || fail "$way: no message '$said' in: $(cat "$work/err.txt")"

    # A WAV file whose header counts every sample after it: more than a second of them.
    size=$(stat -c %s "$work/out.wav")
    riff=$(u32 "$work/out.wav" 4)
    data=$(u32 "$work/out.wav" 40)
    [ "$riff" = $((size - 8)) ] && [ "$data" = $((size - 44)) ] ||
        fail "$way: WAV header says RIFF $riff, data $data for a file of $size bytes"
    [ "$data" -gt 96000 ] || fail "$way: only $data bytes of sound"
    # The recording holds the key played.
    grep -qx "down Space" "$work/rec.txt" && grep -qx "up Space" "$work/rec.txt" ||
        fail "$way: recording without the Space played: $(cat "$work/rec.txt")"
done
[ "$failures" = 0 ] && echo "display lost three ways and two signals: their statuses, WAV and recording complete"
[ "$failures" = 0 ]
