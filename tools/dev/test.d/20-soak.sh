# The short soak: 14 level attempts in one process on the sanitizer build ./dev test has just made, with the
# same checks as ./dev soak (no sanitizer report, no leak, figures flat after 7 warm-up attempts), and goals
# of at most 30 so that it stays within three minutes on two cores.
cmake --build build-asan -j "$JOBS" --target twinchop soak_check >/dev/null
# shellcheck source=/dev/null
source tools/soak/run_soak.sh
SOAK_BUILD=build-asan SOAK_ATTEMPTS=14 SOAK_WARMUP=7 SOAK_MAX_GOAL=30 soak_run
