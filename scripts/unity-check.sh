#!/usr/bin/env bash
# Compiles each library of a unity build (KX_UNITY) as one unit, syntax only: a file-local name that
# two sources of a library define shows here, whichever batches the sources fall into today.
# Usage: unity-check.sh <build folder> [jobs] [target regex]   (after configuring the build folder);
# the compiler's messages stay in <build folder>/unity-check/.
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-2}
only=${3:-.}
out=$build/unity-check
rm -rf "$out" && mkdir -p "$out"
python3 - "$build" "$out" "$only" <<'PY' | xargs -0 -P "$jobs" -I{} bash -c '{}'
import json, os, re, shlex, sys
build, out, only = sys.argv[1], sys.argv[2], sys.argv[3]
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    src = entry["file"]
    if not src.endswith("/batch_0.cpp"):
        continue
    folder = os.path.dirname(src)
    if not re.search(only, os.path.basename(folder)):
        continue
    whole = os.path.join(folder, "whole.cpp")
    with open(whole, "w") as f:
        for name in sorted(os.listdir(folder)):
            if name.startswith("batch_"):
                f.write(open(os.path.join(folder, name)).read())
    args = shlex.split(entry["command"])
    args = [a for a in args if a != "--"]
    i = args.index("-o")
    del args[i:i + 2]
    args = [whole if a == src else a for a in args if a not in ("-c",)] + ["-fsyntax-only", "-c"]
    if args[0].endswith("ccache"):
        args = args[1:]
    name = os.path.basename(folder)
    cmd = f"cd {shlex.quote(entry['directory'])} && {shlex.join(args)} 2>{shlex.quote(out + '/' + name)}.err " \
          f"|| echo 'unity-check: {name} has clashes:' >&2"
    sys.stdout.write(cmd + "\0")
PY
status=0
for err in "$out"/*.err; do
  if grep -q 'error:' "$err"; then
    echo "== $(basename "$err" .err)"
    grep -E 'error:|note: .*previous' "$err"
    status=1
  fi
done
exit $status
