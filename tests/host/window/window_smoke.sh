#!/bin/sh
# Runs the window smoke test ($1) on an X server of its own (its display number chosen by the
# server, so that many tests at once never race for one) with SDL's disk audio driver.
set -u
. "$(dirname "$0")/xvfb_session.sh"
start_x
audio="$(pwd)/window_smoke.audio"
rm -f "$audio"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" SDL_DISKAUDIODELAY=10 "$1"
status=$?
exit $status
