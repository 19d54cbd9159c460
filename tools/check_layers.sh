#!/usr/bin/env bash
# The direction of dependencies (README, "What may use what"): prints each include that goes against it
# and fails if there is one. engine/ uses nothing of ours, sdk/ uses engine/, a backend under platform/
# never uses game/ or app/, and each folder of game/ uses only the folders before it in GAME_ORDER
# (scoring and run, which call each other, share a rank). One grep and one awk pass: it runs early in
# ./dev test, so it must cost nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

GAME_ORDER=(core services audio level "scoring run" shop screens view flow scenes)

# "core=0 services=1 ... scoring=4 run=4 ...", for awk.
ranks=""
for i in "${!GAME_ORDER[@]}"; do
  for folder in ${GAME_ORDER[$i]}; do ranks+="$folder=$i "; done
done

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine sdk platform game \
  --include='*.h' --include='*.cpp' --include='*.inc' |
  awk -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, pairs, " ")
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); rank[kv[1]] = kv[2] }
      bad = 0
    }
    function report(why) { printf "layers: %s includes \"%s\": %s\n", file, target, why; bad = 1 }
    {
      file = substr($0, 1, index($0, ":") - 1)
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      split(file, f, "/"); split(target, t, "/")
      top = f[1]; to = t[1]
      if (top == "engine") {
        if (to == "sdk" || to == "game" || to == "app" || to == "platform") report("engine/ uses nothing of ours")
      } else if (top == "sdk") {
        if (to == "game" || to == "app" || to == "platform") report("sdk/ uses only engine/")
      } else if (top == "platform") {
        if (to == "game" || to == "app") report("a backend uses no game/ or app/")
      } else if (top == "game") {
        if (to == "app" || to == "platform") report("game/ uses only engine/ and sdk/")
        else if (to == "game") {
          if (!(f[2] in rank)) report("game/" f[2] " has no place in the order (tools/check_layers.sh)")
          else if (!(t[2] in rank)) report("game/" t[2] " has no place in the order (tools/check_layers.sh)")
          else if (rank[t[2]] + 0 > rank[f[2]] + 0) report("game/" f[2] " comes before game/" t[2])
        }
      }
    }
    END {
      if (bad) { print "layers: dependencies go against the order above (README, \"What may use what\")"; exit 1 }
      print "layers: every include goes one way"
    }'
