# A short fuzz run in every test run: each target for 10 s from its seed corpus (tools/dev/fuzz.sh has
# the long form, ./dev fuzz SECONDS). Skipped, with a message, where clang or libFuzzer is missing.
FUZZ_SHORT=1 source tools/dev/fuzz.sh
if fuzz_toolchain_ok; then
  fuzz_build
  fuzz_run 10 -seed=1 || exit 1
else
  say "fuzz: skipped (clang-14 with libFuzzer not found; apt-get install ${FUZZ_PACKAGES[*]})"
fi
