#!/bin/sh
# Installs the Debian packages named as arguments that are missing (as root, or with sudo).
set -eu
command -v dpkg-query >/dev/null 2>&1 || { echo "no dpkg here: make sure these are installed: $*" >&2; exit 0; }
missing=""
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing" >&2
if [ "$(id -u)" = 0 ]; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
else
    echo "missing packages:$missing; install them with: apt-get install$missing" >&2
    exit 1
fi
