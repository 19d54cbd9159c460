#!/usr/bin/env bash
# Instructions per headless frame at combo 5 with both lanes full, counted by callgrind (a count, so
# other work on the machine does not move it): two runs of the same start, A and B frames long, and
# (Ir(B) - Ir(A)) / (B - A). All threads are counted (the SDK workers' share of a frame too).
#   Run: bench/run/instructions_per_frame.sh [path/to/twinchop]   (A=1920 B=2520 by default)
# The start is bench/common/combo5_run.h's: both knives held from 2.3 s, a stored goal never reached.
set -euo pipefail
bin=${1:-build/twinchop}
a=${A:-1920}
b=${B:-2520}
command -v valgrind >/dev/null || { echo "instructions_per_frame: valgrind is not installed (Debian package valgrind)" >&2; exit 1; }
[ -x "$bin" ] || { echo "instructions_per_frame: no program at $bin" >&2; exit 1; }

count() {  # frames -> instructions of the whole run
  local d
  d=$(mktemp -d)
  printf '2.2 tap start\n2.3 press right\n2.3 press left\n' >"$d/hold.txt"
  printf '{"format":1,"values":{"LevelGoal":1000000,"MaxGoal":1000000}}' >"$d/remote_config.json"
  valgrind --tool=callgrind --callgrind-out-file="$d/cg.out" "$bin" --headless --data-dir "$d" \
    --script "$d/hold.txt" --frames "$1" >/dev/null 2>"$d/valgrind.txt" ||
    { echo "instructions_per_frame: the run of $1 frames failed:" >&2; tail -5 "$d/valgrind.txt" >&2; rm -rf "$d"; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$d/cg.out"
  rm -rf "$d"
}

ia=$(count "$a")
ib=$(count "$b")
echo "instructions_per_frame: $a frames: $ia Ir, $b frames: $ib Ir"
echo "  per frame at combo 5: $(( (ib - ia) / (b - a) )) instructions"
