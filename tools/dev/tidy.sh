# ./dev tidy [all]: clang-tidy with the checks of .clang-tidy on the C++ files this checkout changes against
# main (since their merge base, committed or not), or on every file with "all". Reads the compile commands
# of build/compile-db/ (build/'s options, configured file by file; no build needed). A changed header is checked through its own .cpp, or else through
# the first file that includes it; only findings in changed files count. Sourced by ./dev (say,
# ensure_packages, JOBS); tools/dev/test.d/15-tidy.sh runs the changed-files form with
# TWINCHOP_TIDY_LIBRARY=1.

TIDY_PACKAGES=(clang-tidy-14)
TIDY_TOOL=clang-tidy-14

# The commit the changes are counted from: where this branch left main (origin/main in a clone).
tidy_base() {
  local ref
  for ref in origin/main main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
      git merge-base HEAD "$ref"
      return
    fi
  done
}

# The compile commands clang-tidy reads: build/ compiles in unity batches, whose commands name the batches,
# so a tree configured (never built) file by file with build/'s options beside it gives one command per file.
TIDY_DB=build/compile-db
tidy_compile_db() {
  cmake -S . -B "$TIDY_DB" -DTWINCHOP_UNITY=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${MAIN_BUILD_ARGS[@]}" >/dev/null
}

# Runs clang-tidy on the files given as the C++ files to judge (paths from the top of the tree); prints one
# line per finding in them and fails if there is one.
tidy_run() {
  local judged=("$@") units=() f
  tidy_compile_db || { say "tidy: configuring $TIDY_DB failed"; return 1; }
  for f in "${judged[@]}"; do
    case "$f" in
      *.cpp) units+=("$f") ;;
      *)  # a header: its own .cpp, or the first file that includes it
        if [ -f "${f%.*}.cpp" ]; then
          units+=("${f%.*}.cpp")
        else
          local user
          user=$(grep -rlF --include='*.cpp' "#include \"$f\"" engine sdk game platform app tests bench tools fuzz | sort | head -n 1 || true)
          [ -n "$user" ] && units+=("$user")
        fi ;;
    esac
  done
  # Only what build/ compiles (the browser's and the fuzz targets' files have other compile commands).
  local known
  known=$(sed -n 's#^ *"file": "'"$PWD"'/\(.*\)"$#\1#p' "$TIDY_DB/compile_commands.json" | sort -u)
  mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u | grep -Fx -f <(printf '%s\n' "$known") || true)
  if [ ${#units[@]} -eq 0 ]; then
    say "tidy: none of the changed files is compiled by build/"
    return 0
  fi
  local out findings
  out=$(mktemp -d)
  # Each file's report to a file of its own, so that the parallel runs cannot mix them. The compilers
  # judge their own warnings (-w here): clang-tidy reports only its checks, and errors.
  printf '%s\0' "${units[@]}" | xargs -0 -n 1 -P "$JOBS" sh -c \
    '"$0" -p "$3" --quiet --header-filter="^$1/(engine|sdk|game|platform|app|tests|bench|tools)/" \
       -extra-arg=-w "$4" >"$2/$(echo "$4" | tr / _).log" 2>&1 || true' \
    "$TIDY_TOOL" "$PWD" "$out" "$TIDY_DB"
  # One line per finding in a judged file: "path:line:col: warning: text [check]".
  findings=$(cat "$out"/*.log | sed -n 's#^'"$PWD"'/\([^:]*:[0-9]*:[0-9]*: \(warning\|error\): .*\)#\1#p' |
    awk -v judged="${judged[*]}" 'BEGIN { n = split(judged, j, " "); for (i = 1; i <= n; i++) keep[j[i]] = 1 }
                                  { split($0, f, ":") } f[1] in keep' | sort -u)
  rm -rf "$out"
  if [ -n "$findings" ]; then
    sed 's/^/tidy: /' <<<"$findings"
    say "tidy: $(wc -l <<<"$findings") findings in ${#judged[@]} changed files (.clang-tidy says which checks and why)"
    return 1
  fi
  say "tidy: no finding in ${#judged[@]} files (${#units[@]} compiled)"
}

# The changed C++ files of ours that still exist, against tidy_base.
tidy_changed() {
  local base
  base=$(tidy_base)
  [ -n "$base" ] || { say "tidy: no main branch to compare with" >&2; return 0; }
  git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' '*.inc' |
    grep -E '^(engine|sdk|game|platform|app|tests|bench|tools)/' || true
}

# The changed-files form: what ./dev test runs.
tidy_check_changed() {
  local files
  mapfile -t files < <(tidy_changed)
  if [ ${#files[@]} -eq 0 ]; then
    say "tidy: no C++ file changed against main"
    return 0
  fi
  tidy_run "${files[@]}"
}

ensure_packages "${TIDY_PACKAGES[@]}"
if [ -z "${TWINCHOP_TIDY_LIBRARY:-}" ]; then
  if [ "${1:-}" = all ]; then
    tidy_compile_db || exit 1
    mapfile -t tidy_files < <(sed -n 's#^ *"file": "'"$PWD"'/\(.*\)"$#\1#p' "$TIDY_DB/compile_commands.json" |
                              grep -E '^(engine|sdk|game|platform|app|tests|bench|tools)/' | sort -u)
    tidy_run "${tidy_files[@]}" || exit 1
  else
    tidy_check_changed || exit 1
  fi
fi
