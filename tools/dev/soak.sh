# ./dev soak: the long soaks. First ours: 300 level attempts (SOAK_ATTEMPTS to change) with the autoplayer and
# the soak script in one process under AddressSanitizer and UndefinedBehaviorSanitizer, with no report, no
# leak, and the live objects, pooled copies and memory flat after the warm-up (tools/soak_check). Goals of
# at most 60 (SOAK_MAX_GOAL) keep it near 45 minutes on one core. SOAK_BUILD: another sanitizer build
# folder (default build-asan).
ensure_packages "${BASE_PACKAGES[@]}"
SOAK_BUILD=${SOAK_BUILD:-build-asan}
say "sanitizer build (address + undefined) in $SOAK_BUILD"
cmake -S . -B "$SOAK_BUILD" "${ASAN_BUILD_ARGS[@]}" >/dev/null  # the same build as ./dev test's
cmake --build "$SOAK_BUILD" -j "$JOBS" --target twinchop soak_check
# shellcheck source=/dev/null
source tools/soak/run_soak.sh
SOAK_ATTEMPTS=${SOAK_ATTEMPTS:-300} SOAK_WARMUP=${SOAK_WARMUP:-20} SOAK_PRINT_EVERY=10 soak_run

# --- further long soaks -------------------------------------------------------------------------------
# Every tools/dev/soak.d/*.sh, in name order, sourced like this file (the dev helpers and build-asan are
# there). Put other long runs (e.g. the crash-safety kill loop) there.
for extra in tools/dev/soak.d/*.sh; do
  [ -f "$extra" ] || continue
  say "soak: ${extra#tools/dev/soak.d/}"
  # shellcheck source=/dev/null
  source "$extra"
done
say "soak passed"
