#!/bin/sh
# Runs the window smoke test ($1) in a virtual X display with SDL's disk audio driver.
set -eu
if ! command -v xvfb-run >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y xvfb xauth
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo apt-get install -y xvfb xauth
    else
        echo "window_smoke: xvfb-run is missing; install the packages xvfb and xauth" >&2
        exit 1
    fi
fi
audio="$(pwd)/window_smoke.audio"
rm -f "$audio"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" SDL_DISKAUDIODELAY=10 \
    xvfb-run -a -s "-screen 0 1024x768x24" "$1"
