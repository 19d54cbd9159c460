# Crash safety, short form: the Release build's game is killed at 80 random moments of its sessions over one
# data folder, and the stored progress is checked after each kill, down to what the game held 300 ms before
# it (about 35 s here). The long form is tools/dev/soak.d/crash.sh. TWINCHOP_CRASH_KILLS and
# TWINCHOP_CRASH_SEED override the defaults.
TWINCHOP_CRASH_KILLS=${TWINCHOP_CRASH_KILLS:-80} TWINCHOP_CRASH_SEED=${TWINCHOP_CRASH_SEED:-1} \
  ./build/crash_tests --gtest_filter='SessionKill.*' --gtest_brief=1 || exit 1
