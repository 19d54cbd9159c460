# ./dev bench [options for the benchmarks]: a Release build of its own in build-bench/ (build/ stays the
# RelWithDebInfo build the tests use), every build-bench/bench_* in one go (the headless ones pinned to one
# core, BENCH_CORE=N to choose it; the windowed ones need Mesa's threads), then the web build's first frame
# and its frame on a slow phone (tests/web/measure.js) when the web toolchain is there. Each program
# prints its figures and, for those with a goal, a line "goal: FIGURE: VALUE (goal OP LIMIT): met"; the run
# ends with all those lines together, beside the load average. Sourced by ./dev (say, ensure_packages,
# BASE_PACKAGES and $JOBS come from it). Every program gets the same options: the Google Benchmark
# ones take --benchmark_*, the others ignore them.

ensure_packages "${BASE_PACKAGES[@]}"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
bench_targets=()
for dir in bench/*/; do
  compgen -G "$dir*.cpp" >/dev/null && bench_targets+=("bench_$(basename "$dir")")
done
say "building the benchmarks (Release, build-bench/)"
cmake --build build-bench -j "$JOBS" --target twinchop "${bench_targets[@]}" >build-bench/build.log 2>&1 ||
  { tail -n 30 build-bench/build.log; say "the benchmarks did not build (build-bench/build.log)"; exit 1; }

pin=()
command -v taskset >/dev/null && pin=(taskset -c "${BENCH_CORE:-$(( $(nproc) - 1 ))}")
bench_log=build-bench/bench.log
: >"$bench_log"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "load average: $load_before, $(nproc) cores"
bench_failed=()
bench_run() {  # name, command...: runs it, its output to the screen and the log
  local name=$1; shift
  say "$name"
  local rc=0
  "$@" 2>&1 | tee -a "$bench_log" || rc=$?
  [ "$rc" -eq 0 ] || bench_failed+=("$name")
}
for b in "${bench_targets[@]}"; do
  case "$b" in
    bench_startup) bench_run "$b" "${pin[@]}" "build-bench/$b" "$@"
                   bench_run "$b --window" "build-bench/$b" --window "$@" ;;
    bench_run|bench_engine) bench_run "$b" "${pin[@]}" "build-bench/$b" "$@" ;;
    *) bench_run "$b" "build-bench/$b" "$@" ;;
  esac
done

TWINCHOP_WEB_LIBRARY=1 source tools/dev/web.sh
if web_ready; then
  if web_build >build-bench/web-build.log 2>&1; then
    bench_run "web (tests/web/measure.js)" node tests/web/measure.js --only first-frame,slow-phone
  else
    tail -n 20 build-bench/web-build.log
    bench_failed+=("web build")
  fi
else
  say "web: skipped (needs emcc, /usr/bin/chromium and tests/web/node_modules: ./dev web install)"
fi

say "each figure beside its goal (load average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end, $(nproc) cores; the whole output: $bench_log)"
grep '^goal: ' "$bench_log" | sed 's/^goal: /  /'
if [ ${#bench_failed[@]} -gt 0 ]; then
  say "failed: ${bench_failed[*]}"
  exit 1
fi
