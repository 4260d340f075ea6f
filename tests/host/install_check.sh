#!/bin/sh
# Installs the build ($1) into a scratch folder as `cmake --install` does and checks what a desktop
# needs of each game ($4...): the program in games/, a valid desktop entry, icons of every size, a
# manual page that renders without warnings, the README, the copyright file and the changelog;
# with $2 = window, the window host's module in the folder $3 (under the prefix).
set -u
build=$1
window=$2
module_dir=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
status=0
fail() { echo "install: $*"; status=1; }
side() {  # side FILE OFFSET: a 4-byte big-endian number of a PNG header
    od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}
for game in "$@"; do
    [ -x "$prefix/games/$game" ] || fail "no program games/$game"
    entry="$prefix/share/applications/$game.desktop"
    if [ ! -f "$entry" ]; then
        fail "no desktop entry $game.desktop"
    elif command -v desktop-file-validate >/dev/null 2>&1; then
        out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "$game.desktop: $out"
        grep -qx "Icon=$game" "$entry" || fail "$game.desktop names another icon"
    fi
    for size in 16 22 24 32 48 64 128 256; do
        icon="$prefix/share/icons/hicolor/${size}x$size/apps/$game.png"
        if [ ! -f "$icon" ]; then
            fail "no icon ${size}x$size for $game"
        elif [ "$(side "$icon" 16)x$(side "$icon" 20)" != "${size}x$size" ]; then
            fail "$icon is $(side "$icon" 16)x$(side "$icon" 20) pixels"
        fi
    done
    page="$prefix/share/man/man6/$game.6.gz"
    if [ ! -f "$page" ]; then
        fail "no manual page $game.6.gz"
    elif command -v man >/dev/null 2>&1; then
        warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$game.6: $warnings"
        man -l "$page" 2>/dev/null | grep -q -- "--headless" || fail "$game.6 lists no options"
    fi
done
if [ "$window" = window ] && [ ! -f "$prefix/$module_dir/libarcade_window.so" ]; then
    fail "no window module in $module_dir"
fi
for doc in README.md copyright changelog.gz; do
    [ -f "$prefix/share/doc/arcade/$doc" ] || fail "no $doc in share/doc/arcade"
done
exit $status
