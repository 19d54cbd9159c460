# Sourced by tools/dev/soak.sh and tools/dev/test.d/20-soak.sh (after ./dev's helpers): soak_run plays
# SOAK_ATTEMPTS level attempts with the autoplayer and the soak script in one process on SOAK_BUILD's
# sanitizer build, then checks the report's per-attempt figures with soak_check (SOAK_WARMUP attempts left
# out; SOAK_PRINT_EVERY: a table row every so many attempts). The data folder starts with a stored tuning
# whose MaxGoal is SOAK_MAX_GOAL (as a fetched tuning leaves it), so attempts are short and many.
soak_run() {
  local build=$SOAK_BUILD attempts=$SOAK_ATTEMPTS warmup=$SOAK_WARMUP goal=${SOAK_MAX_GOAL:-60}
  local out start
  out=$(mktemp -d /tmp/twinchop-soak-XXXXXX)
  mkdir -p "$out/data"
  printf '{"format":1,"values":{"MaxGoal":%d}}\n' "$goal" >"$out/data/remote_config.json"
  say "soak: $attempts attempts (goals up to $goal) in one process ($build/twinchop, sanitizers on), output in $out"
  start=$(date +%s)
  # Any sanitizer report ends the process with a failure; leaks are checked at exit. A quarantine of
  # 4 MiB (the default holds 256 MiB of freed blocks) still catches a use after free within many frames,
  # and lets the resident memory settle early enough to be judged.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86:quarantine_size_mb=4 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$build/twinchop" --headless --bot --levels "$attempts" --seed 7 --today 20260314 \
         --ads fill=1,latency=0.5,viewer=watch,duration=1 --max-seconds 1000000 \
         --script tools/soak/soak_script.txt --data-dir "$out/data" --report "$out/report.json" --report-memory \
         --log "$out/log.txt" 2>"$out/stderr.txt"; then
    say "soak: the program failed; the end of its error output:"
    tail -n 40 "$out/stderr.txt" >&2
    return 1
  fi
  if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$out/stderr.txt"; then
    say "soak: a sanitizer report:"
    grep -m1 -A30 -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$out/stderr.txt" >&2
    return 1
  fi
  say "soak: played in $(( $(date +%s) - start )) s"
  "$build/soak_check" "$out/report.json" --min-attempts "$attempts" --warmup "$warmup" \
    --print-every "${SOAK_PRINT_EVERY:-0}" || { say "soak: report kept in $out"; return 1; }
  rm -rf "$out"
}
