# Every C++ file of ours laid out as .clang-format says (./dev format rewrites those that are not).
TWINCHOP_FORMAT_LIBRARY=1 source tools/dev/format.sh
format_check || exit 1
