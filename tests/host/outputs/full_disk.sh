#!/bin/sh
# Runs the full-disk tests ($1) on a small tmpfs mounted in a mount namespace of their own (as root,
# or as root of a user namespace); skips, saying why, where neither may mount one.
set -u
tests=$1
dir=$(mktemp -d)
trap 'rmdir "$dir"' EXIT
mount_and_run='mount -t tmpfs -o size=1m arcade_full_disk "$1" || exit 1; [ $# -lt 2 ] || ARCADE_SMALL_FS="$1" "$2"'
for namespace in "unshare -m" "unshare -r -m"; do
    if $namespace sh -c "$mount_and_run" sh "$dir" 2>/dev/null; then
        exec $namespace sh -c "$mount_and_run" sh "$dir" "$tests"
    fi
done
echo "full-disk tests skipped: no small file system can be mounted here (unshare -m, unshare -r -m)"
exit 77
