#!/usr/bin/env bash
# One stress run of the runner's monkey: it passes when makeover ends with
# status 0 (a sanitizer finding, a crash or a leak ends it otherwise) and,
# with "every", reports every scene of the game as entered at least once.
# usage: run.sh DIR every|any makeover --headless --monkey N ...
# DIR is made afresh as the run's writable directory and holds its log, so a
# run repeats whatever ran before it.
set -u
dir=$1
scenes=$2
shift 2
rm -rf "$dir" && mkdir -p "$dir/writable" || exit 1
log=$dir/run.log
"$@" --writable "$dir/writable" >"$log" 2>&1
status=$?
report=$(grep '^makeover: monkey:' "$log" | tail -n 1)
echo "${report:-makeover: no monkey report}"
if [ "$status" -ne 0 ]; then
  echo "stress: exit status $status; the end of $log:"
  tail -n 80 "$log"
  exit 1
fi
if [ -z "$report" ]; then
  exit 1
fi
missing=$(echo "$report" | tr ' ' '\n' | grep '=0$' | sed 's/=0$//' | tr '\n' ' ')
if [ "$scenes" = every ] && [ -n "$missing" ]; then
  echo "stress: scenes never entered: $missing"
  exit 1
fi
