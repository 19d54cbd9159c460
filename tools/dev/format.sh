# ./dev format: rewrites every C++ file of ours (engine, sdk, game, platform, app, tests, bench, tools, fuzz)
# to .clang-format, with Debian's clang-format-14 (another version lays some lines out differently).
# Sourced by ./dev (say, ensure_packages, JOBS); tools/dev/test.d/02-format.sh checks with
# TWINCHOP_FORMAT_LIBRARY=1.

FORMAT_PACKAGES=(clang-format-14)
FORMAT_TOOL=clang-format-14

format_files() {  # NUL-separated, sorted
  find engine sdk game platform app tests bench tools fuzz -name node_modules -prune -o \
    -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z
}

# Prints one line per file that differs from .clang-format; fails when there is one.
format_check() {
  local differ
  # The names of the files that differ, one short write each, so that the parallel runs cannot mix them;
  # a batch that passes as a whole costs one run.
  differ=$(format_files | xargs -0 -n 16 -P "$JOBS" sh -c \
    '"$0" --dry-run -Werror "$@" >/dev/null 2>&1 && exit 0
     for f; do "$0" --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$FORMAT_TOOL" | sort)
  if [ -n "$differ" ]; then
    sed 's/.*/format: & is not laid out as .clang-format says (.\/dev format rewrites it)/' <<<"$differ"
    say "format: $(wc -l <<<"$differ") files differ from .clang-format: ./dev format rewrites them"
    return 1
  fi
  say "format: every file is laid out as .clang-format says"
}

format_apply() {
  format_files | xargs -0 -n 16 -P "$JOBS" "$FORMAT_TOOL" -i
  say "format: rewritten to .clang-format ($(format_files | tr -cd '\0' | wc -c) files); git diff shows what changed"
}

ensure_packages "${FORMAT_PACKAGES[@]}"
command -v "$FORMAT_TOOL" >/dev/null || { say "format: $FORMAT_TOOL not found"; exit 1; }
if [ -z "${TWINCHOP_FORMAT_LIBRARY:-}" ]; then
  format_apply
fi
