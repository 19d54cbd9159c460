# ./dev fuzz [SECONDS]: builds the fuzz targets (fuzz/*.cpp) with clang and libFuzzer in build-fuzz/ and
# runs them side by side for SECONDS each (default 60) from their seed corpora (fuzz/corpus/<target>/),
# growing a working corpus in build-fuzz/corpus/. An input that crashes a reader or breaks one of its
# properties is kept in build-fuzz/crashes/<target>/ and named with the command that replays it.
# Sourced by ./dev (say, ensure_packages, JOBS); tools/dev/test.d/40-fuzz.sh runs the short form.

FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)  # clang, and libFuzzer (-fsanitize=fuzzer) with it
FUZZ_BUILD=build-fuzz
FUZZ_TARGETS=(prefs_reader tuning_reader script_reader catalogue_reader)

# Whether clang can link a libFuzzer target here.
fuzz_toolchain_ok() {
  command -v clang++-14 >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
  clang++-14 -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

fuzz_build() {
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$FUZZ_BUILD" -DTWINCHOP_FUZZ=ON -DTWINCHOP_TESTS=OFF \
    -DTWINCHOP_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_targets
}

fuzz_dictionary() {  # target
  case "$1" in
    script_reader) echo fuzz/script.dict ;;
    *) echo fuzz/json.dict ;;
  esac
}

# Runs every target for $1 seconds, all at once; extra libFuzzer flags follow. Fails when one found a fault.
fuzz_run() {
  local seconds=$1; shift
  local t pids=() failed=0
  for t in "${FUZZ_TARGETS[@]}"; do
    mkdir -p "$FUZZ_BUILD/corpus/$t" "$FUZZ_BUILD/crashes/$t" "$FUZZ_BUILD/logs"
    # Seeds are read, never written: new inputs go to the working corpus (the first folder).
    "$FUZZ_BUILD/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -dict="$(fuzz_dictionary "$t")" -artifact_prefix="$FUZZ_BUILD/crashes/$t/" "$@" \
      "$FUZZ_BUILD/corpus/$t" "fuzz/corpus/$t" >"$FUZZ_BUILD/logs/$t.log" 2>&1 &
    pids+=($!)
  done
  local i=0
  for t in "${FUZZ_TARGETS[@]}"; do
    local status=0
    wait "${pids[$i]}" || status=$?
    i=$((i + 1))
    local log="$FUZZ_BUILD/logs/$t.log"
    if [ "$status" -ne 0 ]; then
      failed=1
      local kept why
      kept=$(grep -o "Test unit written to .*" "$log" | tail -1 | sed 's/Test unit written to //' || true)
      why=$(grep -m1 -E "fuzz: property broken|ERROR: (AddressSanitizer|libFuzzer)|runtime error" "$log" || true)
      say "fuzz_$t FOUND A FAULT: ${why:-exit status $status}"
      say "  input kept as ${kept:-(none; see $log)}; replay: $FUZZ_BUILD/fuzz_$t ${kept:-<file>}"
    else
      local done_line execs
      done_line=$(grep -E "^#[0-9]+[[:space:]]+DONE" "$log" | tail -1 | sed -E 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+//' || true)
      execs=$(grep -o "stat::number_of_executed_units: [0-9]*" "$log" | grep -o "[0-9]*$" || true)
      say "fuzz_$t: ${execs:-?} runs in ${seconds} s; ${done_line:-see $log}"
    fi
  done
  if [ "$failed" -ne 0 ]; then
    say "fuzzing found faults; the logs are in $FUZZ_BUILD/logs/"
    return 1
  fi
  say "fuzzing found nothing (corpora in $FUZZ_BUILD/corpus/, logs in $FUZZ_BUILD/logs/)"
}

if [ "${FUZZ_SHORT:-0}" != 1 ]; then
  ensure_packages "${BASE_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
  fuzz_seconds=${1:-60}
  case "$fuzz_seconds" in
    '' | *[!0-9]*) say "usage: ./dev fuzz [SECONDS]  (seconds per target, default 60)"; exit 2 ;;
  esac
  fuzz_build
  fuzz_run "$fuzz_seconds" || exit 1
fi
