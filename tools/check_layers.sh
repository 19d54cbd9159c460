#!/usr/bin/env bash
# The direction of dependencies (README, "What may use what"): prints each include that goes against it
# and fails if there is one. engine/ uses nothing of ours, sdk/ uses engine/, a backend under platform/
# never uses game/ or app/, and each folder of game/ uses only the folders before it in GAME_ORDER
# (scoring and run, which call each other, share a rank).
set -euo pipefail
cd "$(dirname "$0")/.."

GAME_ORDER=(core services audio level "scoring run" shop screens view flow scenes)

declare -A rank
for i in "${!GAME_ORDER[@]}"; do
  for folder in ${GAME_ORDER[$i]}; do rank[$folder]=$i; done
done

bad=0
report() { echo "layers: $1 includes \"$2\": $3"; bad=1; }

while IFS=: read -r file _ line; do
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
  case "$file" in
    engine/*)
      case "$target" in sdk/* | game/* | app/* | platform/*) report "$file" "$target" "engine/ uses nothing of ours" ;; esac ;;
    sdk/*)
      case "$target" in game/* | app/* | platform/*) report "$file" "$target" "sdk/ uses only engine/" ;; esac ;;
    platform/*)
      case "$target" in game/* | app/*) report "$file" "$target" "a backend uses no game/ or app/" ;; esac ;;
    game/*)
      case "$target" in
        app/* | platform/*) report "$file" "$target" "game/ uses only engine/ and sdk/" ;;
        game/*)
          from=$(cut -d/ -f2 <<<"$file"); to=$(cut -d/ -f2 <<<"$target")
          if [ -z "${rank[$from]+x}" ]; then
            report "$file" "$target" "game/$from has no place in the order (tools/check_layers.sh)"
          elif [ -z "${rank[$to]+x}" ]; then
            report "$file" "$target" "game/$to has no place in the order (tools/check_layers.sh)"
          elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
            report "$file" "$target" "game/$from comes before game/$to"
          fi ;;
      esac ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine sdk platform game \
           --include='*.h' --include='*.cpp' --include='*.inc')

if [ "$bad" -ne 0 ]; then
  echo "layers: dependencies go against the order above (README, \"What may use what\")"
  exit 1
fi
echo "layers: every include goes one way"
