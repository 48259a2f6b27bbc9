#!/usr/bin/env bash
# The clang check of the fuzz build's sources names a source clang refuses and passes one it takes:
# a build of the two sources beside this script, as GCC compiles them, checked with clang.
# Usage: check.sh <build.sh> <c++ compiler>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
entries=""
for name in Captures Fine; do
  entries+="${entries:+,}{\"directory\": \"$build\", \"file\": \"$here/lib/$name.cpp\",
    \"command\": \"$2 -std=c++20 -o lib/CMakeFiles/lib.dir/$name.cpp.o -c $here/lib/$name.cpp\"}"
done
echo "[$entries]" >"$build/compile_commands.json"
"$1" --check-sources "$build" "$here"
