# The short soak: 20 level attempts in one process on the sanitizer build ./dev test has just made, with the
# same checks as ./dev soak (no sanitizer report, no leak, figures flat after 10 warm-up attempts), and goals
# of at most 30 so that it stays within three minutes on two cores.
cmake --build build-asan -j "$JOBS" --target twinchop soak_check >/dev/null
# shellcheck source=/dev/null
source tools/soak/run_soak.sh
SOAK_BUILD=build-asan SOAK_ATTEMPTS=20 SOAK_WARMUP=10 SOAK_MAX_GOAL=30 soak_run
