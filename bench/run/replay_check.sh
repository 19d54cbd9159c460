#!/usr/bin/env bash
# Plays the seven headless runs the frame work is checked against with two builds of the program and
# compares their per-tick state logs (build/replay_diff) and reports byte for byte.
# Usage: bench/run/replay_check.sh REFERENCE_BINARY NEW_BINARY [REPLAY_DIFF]   (exit 0: all identical)
set -euo pipefail
ref=${1:?reference twinchop}; new=${2:?new twinchop}
diff_tool=${3:-$(dirname "$0")/../../build/replay_diff}
work=$(mktemp -d /tmp/replay-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The run at combo 5 (both knives held from 2.3 s, a goal never reached) and the same script to a win.
printf '2.2 tap start\n2.3 press right\n2.3 press left\n' >"$work/hold.txt"
endless='{"format":1,"values":{"LevelGoal":1000000,"MaxGoal":1000000}}'
unreachable=http://127.0.0.1:9/tuning.json  # the discard port: nothing answers

# name|data-dir tuning (endless or none)|options
runs=(
  "combo5|endless|--script $work/hold.txt --frames 3000"
  "combo5-ads|endless|--script $work/hold.txt --frames 3000 --ads fill=1,latency=0.5 --remote-config $unreachable"
  "win1-ads|none|--script $work/hold.txt --levels 1 --max-seconds 120 --ads fill=1,latency=0.2"
  "bot-s1|endless|--bot --seed 1 --frames 36000"
  "bot-s2-fail|endless|--bot --seed 2 --frames 36000 --ads fail_first=3,fill=0.5"
  "bot-s3-partial|endless|--bot --seed 3 --frames 36000 --ads fill=0.6,viewer=close_early"
  "bot-s4-offline|endless|--bot --seed 4 --frames 36000 --remote-config $unreachable"
)

status=0
for entry in "${runs[@]}"; do
  IFS='|' read -r name tuning opts <<<"$entry"
  for side in ref new; do
    bin=$ref; [ "$side" = new ] && bin=$new
    dir="$work/$name-$side"; mkdir -p "$dir"
    [ "$tuning" = endless ] && printf '%s' "$endless" >"$dir/remote_config.json"
    # shellcheck disable=SC2086
    "$bin" --headless --data-dir "$dir" --today 20260314 $opts \
      --state-log "$work/$name-$side.jsonl" --report "$work/$name-$side.json" >/dev/null 2>&1
  done
  if "$diff_tool" "$work/$name-ref.jsonl" "$work/$name-new.jsonl" >"$work/diff.txt" &&
     cmp -s "$work/$name-ref.json" "$work/$name-new.json"; then
    echo "same:   $name ($(wc -l <"$work/$name-new.jsonl") ticks)"
  else
    echo "DIFFER: $name: $(head -c 300 "$work/diff.txt")"
    status=1
  fi
done
exit $status
