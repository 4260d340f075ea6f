#!/bin/sh
# The pages' tests: installs what they need (Debian's emscripten, chromium and node, Xvfb, a window
# manager and ImageMagick's screen grab, the browser driver from npm into tests/web/node_modules),
# builds the site and runs them in headless Chromium, then again in Chromium windows on an X
# display of their own, where the tests that look at the screen itself run too.
set -eu
cd "$(dirname "$0")/../.."
./cmake/ensure-packages.sh emscripten chromium nodejs xvfb xauth openbox imagemagick
# Some builds of node bring their own npm (and conflict with Debian's).
command -v npm >/dev/null 2>&1 || ./cmake/ensure-packages.sh npm
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
./cmake/build-web.sh
cd tests/web
status=0
node --test --test-concurrency=1 --test-reporter=tap pages.test.js || status=1
# A window manager, as on a player's desktop: it places and focuses the browser's windows.
xvfb-run -a -s '-screen 0 1280x1024x24' sh -c 'openbox >/dev/null 2>&1 &
    ARCADE_WEB_HEADFUL=1 node --test --test-concurrency=1 --test-reporter=tap pages.test.js' ||
    status=1
exit $status
