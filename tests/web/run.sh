#!/bin/sh
# The pages' tests: installs what they need (Debian's emscripten, chromium and node, the browser
# driver from npm into tests/web/node_modules), builds the site and runs them in headless Chromium.
set -eu
cd "$(dirname "$0")/../.."
./cmake/ensure-packages.sh emscripten chromium nodejs
# Some builds of node bring their own npm (and conflict with Debian's).
command -v npm >/dev/null 2>&1 || ./cmake/ensure-packages.sh npm
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
./cmake/build-web.sh
cd tests/web
exec node --test --test-concurrency=1 --test-reporter=tap pages.test.js
