#!/usr/bin/env bash
# First open of each long log in a fresh process, each program run once per process and the
# programs interleaved: medians of the load (open + play every cycle), of a plain read of the
# same file, and of the resident and heap bytes per cycle the load added.
#   first-load.sh RUNS PROGRAM...   (PROGRAM: a build's matchdata_first_load)
set -euo pipefail
runs="$1"; shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The logs come from the repository unless $TAVRINOX_LONG_LOGS names a folder of them.
if [ -n "${TAVRINOX_LONG_LOGS:-}" ]; then
  logs="$TAVRINOX_LONG_LOGS"
else
  logs="$tmp/logs"
  mkdir "$logs"
  (cd "$logs" && cmake -E tar xf "$here/../data/long-logs.tar.xz")
fi
printf '%-10s %-60s %9s %9s %6s %10s %10s %10s\n' log program load_ms read_ms ratio rss_B/cyc heap_B/cyc noTxt_B/cyc
for name in m1_v1.rcg m3_v3.rcg; do
  log="$logs/$name"
  if [ ! -f "$log" ]; then echo "$name left out: needs $log" >&2; continue; fi
  for ((r = 0; r < runs; ++r)); do
    n=0
    for program in "$@"; do
      "$program" read "$log" >>"$tmp/read.$n"
      "$program" load "$log" >>"$tmp/load.$n"
      n=$((n + 1))
    done
  done
  n=0
  for program in "$@"; do
    load=$(cut -d' ' -f1 "$tmp/load.$n" | median)
    read=$(cut -d' ' -f1 "$tmp/read.$n" | median)
    rss=$(awk '{ print $2 / $4 }' "$tmp/load.$n" | median)
    heap=$(awk '{ print $3 / $4 }' "$tmp/load.$n" | median)
    notext=$(awk '{ print ($3 - $5) / $4 }' "$tmp/load.$n" | median)
    printf '%-10s %-60s %9.3f %9.3f %6.2f %10.0f %10.0f %10.0f\n' "$name" "$program" "$load" "$read" \
      "$(awk -v a="$load" -v b="$read" 'BEGIN { print a / b }')" "$rss" "$heap" "$notext"
    rm -f "$tmp/load.$n" "$tmp/read.$n"
    n=$((n + 1))
  done
done
