#!/usr/bin/env bash
# The style checks of a change, on the C++ files it touches only: the lines
# it changed against .clang-format (git clang-format), and each touched .cpp
# against .clang-tidy, compiled as the build at $1 (default build/default)
# compiles it. A change is the branch against its merge base with main, or
# on main (or without one) the last commit. The tree as a whole is not
# reformatted: older lines a change does not touch are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

head=$(git rev-parse HEAD)
base=$(git merge-base HEAD main 2>/dev/null || true)
if [[ -z $base || $base == "$head" ]]; then
  base=$(git rev-parse -q --verify HEAD~1 || true)
fi
if [[ -z $base ]]; then
  echo "style: no earlier commit to compare with"
  exit 0
fi

# Moved files (renames) count as unchanged: their lines are as old as before.
mapfile -t files < <(git diff --name-only -M --diff-filter=ACM "$base" HEAD -- '*.cpp' '*.h' |
                     grep -E '^(app|bench|engine|fuzz|game|render_gl|services|tests|tools)/' || true)
if ((${#files[@]} == 0)); then
  echo "style: no C++ files changed since ${base:0:12}"
  exit 0
fi

status=0
format=$(git clang-format --quiet --diff "$base" HEAD -- "${files[@]}" || true)
if [[ -n $format && $format != "no modified files to format" ]]; then
  echo "style: lines changed since ${base:0:12} differ from .clang-format:" >&2
  echo "$format" >&2
  status=1
fi

mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep '\.cpp$' | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done || true)
if ((${#sources[@]} > 0)); then
  # clang-tidy reads the build's commands without what only g++ knows: the
  # tests' precompiled header (a g++ file) and g++'s own warning switches.
  tidy="$build/clang-tidy"
  mkdir -p "$tidy"
  python3 - "$build/compile_commands.json" "$tidy/compile_commands.json" <<'PY'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    c = e["command"]
    c = re.sub(r" -include \S*cmake_pch\.hxx", "", c)
    c = re.sub(r" -Winvalid-pch| -Wno-(stringop-overflow|stringop-overread|restrict)\b", "", c)
    e["command"] = c
json.dump(entries, open(sys.argv[2], "w"))
PY
  if ! printf '%s\n' "${sources[@]}" | xargs -P"$(nproc)" -n1 clang-tidy -p "$tidy" --quiet 2>/dev/null >"$build/clang-tidy.log"; then
    echo "style: clang-tidy found faults in the changed files:" >&2
    grep -E "(warning|error):" -A3 "$build/clang-tidy.log" >&2 || cat "$build/clang-tidy.log" >&2
    status=1
  fi
fi
((status == 0)) && echo "style: ${#files[@]} changed files keep .clang-format and .clang-tidy"
exit $status
