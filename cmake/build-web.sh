#!/bin/sh
# Builds the games' pages into build/web/: the games compiled to WebAssembly (build/web-build/),
# their title pictures taken by the native headless host (build/), the picker and one page a game.
set -eu
cd "$(dirname "$0")/.."
./cmake/ensure-packages.sh cmake g++ make libsdl2-dev libpng-dev emscripten nodejs python3
jobs=${ARCADE_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
# Debian's emscripten runs its JavaScript tools on Debian's node, whose modules live here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p build
log=build/web-build.log
echo "building the native games (for the title pictures) and the pages, log in $log" >&2
# The native build is ./play's: one build at a time there (its lock).
{
    {
        flock 9 && cmake --preset release &&
            cmake --build --preset release -j "$jobs" --target games
    } 9>build/build.lock &&
        emcmake cmake --preset web &&
        cmake --build --preset web -j "$jobs" --target games
} >"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
rm -rf build/web
node host/browser/web/build-site.js build/web build/web-build/bin build/bin build/share/games.json
