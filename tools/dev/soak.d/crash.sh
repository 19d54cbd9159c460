# Crash safety, long form (./dev soak): 500 sessions of the Release build killed at random moments over one
# data folder, the stored progress checked after each kill: a state the game saved, never going back, and
# holding everything the game held 300 ms before the kill. The seed changes with every run and is printed;
# a failure names it with the kill, so TWINCHOP_CRASH_SEED=S ./dev soak plays the same kill moments again.
# TWINCHOP_CRASH_KILLS overrides the number.
configure_build build
crash_seed=${TWINCHOP_CRASH_SEED:-$(date +%s)}
say "crash: ${TWINCHOP_CRASH_KILLS:-500} kills, TWINCHOP_CRASH_SEED=$crash_seed"
TWINCHOP_CRASH_KILLS=${TWINCHOP_CRASH_KILLS:-500} TWINCHOP_CRASH_SEED=$crash_seed \
  ./build/crash_tests --gtest_filter='SessionKill.*' --gtest_brief=1 || exit 1
