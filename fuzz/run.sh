#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build from the corpus kept in fuzz/corpus.
# usage: fuzz/run.sh BUILD SECONDS [TARGET...]
#   BUILD    a tree configured with CC=clang CXX=clang++ -DMAKEOVER_FUZZ=ON and built
#   SECONDS  how long each target fuzzes; the targets run side by side
#   TARGET   png particles skeleton defaults script options (default: all)
# Each target works on a copy of its corpus, so the kept one stays as it is.
# The limits are the readers' budgets: an input may take at most 10 s, no
# allocation may reach 160 MiB (the largest picture a reader takes is 64 MiB)
# and the process may not grow past 2 GiB. A crash, a hang or an allocation
# past them fails the run and leaves the input in BUILD/fuzz/findings/TARGET.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(png particles skeleton defaults script options)

limits=(-timeout=10 -malloc_limit_mb=160 -rss_limit_mb=2048)
# What an earlier run found fails this one too, until it is mended.
for t in "${targets[@]}"; do
  findings=$build/fuzz/findings/$t
  mkdir -p "$findings"
  found=("$findings"/*)
  if [ -e "${found[0]}" ] && ! "$build/fuzz/fuzz_$t" "${limits[@]}" "${found[@]}" >"$build/fuzz/$t.replay.log" 2>&1; then
    echo "fuzz $t: an earlier finding still fails; see $build/fuzz/$t.replay.log"
    tail -n 40 "$build/fuzz/$t.replay.log"
    exit 1
  fi
done

pids=()
for t in "${targets[@]}"; do
  work=$build/fuzz/work/$t
  rm -rf "$work" && mkdir -p "$work"
  cp "$here/corpus/$t/"* "$work/"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" "${limits[@]}" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/findings/$t/" "$work" >"$build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/$t.log" | grep -o '[0-9]*$')
    echo "fuzz $t: ${runs:-?} executions, nothing found"
  else
    status=1
    echo "fuzz $t: a finding; the input is in $build/fuzz/findings/$t; the end of its log:"
    tail -n 60 "$build/fuzz/$t.log"
  fi
done
exit $status
