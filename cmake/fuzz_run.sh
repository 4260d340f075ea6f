#!/bin/sh
# Runs the fuzz target $1 for $2 seconds over the corpus folder $3, the inputs it finds going to a
# scratch folder rather than the source tree; prints its output and, last, a line
# "fuzz NAME: passed|FAILED, N runs over CORPUS". A crash's input stays in the current folder.
set -u
target=$1
seconds=$2
corpus=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/new"
"$target" -max_total_time="$seconds" -print_final_stats=1 "$work/new" "$corpus" >"$work/log" 2>&1
status=$?
cat "$work/log"
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
verdict=passed
[ $status = 0 ] || verdict="FAILED (status $status)"
echo "fuzz $(basename "$target"): $verdict, ${runs:-no} runs over $corpus"
exit $status
