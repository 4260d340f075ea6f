#!/bin/sh
# Checks the Debian package $1 of the games $2...: lintian finds no error (its warnings are listed);
# then, as root or with sudo, the package is installed, each game runs from the PATH (/usr/games)
# headless with a short script and one in a window (the module found where the installed programs
# look), and purging it leaves none of its files. Runs of several checkouts take turns.
set -u
deb=$1
shift
echo "-- lintian $(basename "$deb")"
# lintian's own complaint about running as root is no finding of the package's.
findings=$(lintian --fail-on error "$deb" 2>&1)
lintian_status=$?
findings=$(echo "$findings" | grep -v '^running with root privileges')
[ -n "$findings" ] && echo "$findings"
errors=$(echo "$findings" | grep -c '^E:')
warnings=$(echo "$findings" | grep -c '^W:')
echo "-- lintian: $errors errors, $warnings warnings"
[ "$lintian_status" = 0 ] && [ "$errors" = 0 ] || { echo "-- lintian: FAILED"; exit 1; }

if [ "$(id -u)" = 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root="sudo"
else
    echo "-- not root and no sudo: the package is checked by lintian but not installed"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait 3s\nshot start.png\n' >"$work/short.txt"
# The package's own files and folders, each a line ("./usr/games/trog" as /usr/games/trog).
dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); sub(/\/$/, "", $6); if ($6 != "") print $6 }' \
    >"$work/contents"
case ":$PATH:" in
*:/usr/games:*) ;;
*) PATH=$PATH:/usr/games ;;  # as a player's PATH on Debian has it
esac
export PATH
flock /tmp/arcade-package-test.lock sh -c '
    as_root=$1 deb=$2 work=$3
    shift 3
    status=0
    while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/contents" >"$work/before"
    $as_root dpkg -i "$deb" || exit 1
    for game in "$@"; do
        where=$(command -v "$game")
        if [ "$where" != "/usr/games/$game" ]; then
            echo "-- $game: found at ${where:-nowhere} on the PATH, not /usr/games"
            status=1
        elif (cd "$work" && rm -f start.png && "$game" --headless --script short.txt) &&
            [ -s "$work/start.png" ]; then
            echo "-- $game: ran from the PATH"
        else
            echo "-- $game: FAILED from the PATH"
            status=1
        fi
    done
    game=$1
    if (cd "$work" && SDL_AUDIODRIVER=dummy xvfb-run -a "$game" --script short.txt \
        --window-shot window.png) && [ -s "$work/window.png" ]; then
        echo "-- $game: ran in a window from the PATH"
    else
        echo "-- $game: FAILED in a window from the PATH"
        status=1
    fi
    $as_root dpkg -P arcade || exit 1
    # Left behind: a file or folder of the package that was not there before it was installed.
    while read -r path; do
        if { [ -e "$path" ] || [ -L "$path" ]; } && ! grep -qxF "$path" "$work/before"; then
            echo "-- purged, but $path is left"
            status=1
        fi
    done <"$work/contents"
    [ $status = 0 ] && echo "-- purged: nothing of the package left"
    exit $status' sh "$as_root" "$deb" "$work" "$@"
