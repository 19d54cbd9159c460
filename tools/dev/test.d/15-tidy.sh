# clang-tidy's checks (.clang-tidy) on the C++ files this checkout changes against main; ./dev tidy all
# runs them on every file.
TWINCHOP_TIDY_LIBRARY=1 source tools/dev/tidy.sh
tidy_check_changed || exit 1
