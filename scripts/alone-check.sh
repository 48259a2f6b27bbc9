#!/usr/bin/env bash
# Compiles each source of a unity build (KX_UNITY) on its own with its batch's flags, syntax only: a
# source that builds only because a source before it in its batch includes what it uses shows here,
# before a move to another batch breaks the build somewhere else.
# Usage: alone-check.sh <build folder> [jobs] [--since REV | path regex]   (after configuring and
# building the build folder, whose generated moc and form headers the sources need). --since REV
# checks the sources changed since REV (the working tree's changes too) and those that include a
# changed header; a regex, the sources whose path matches it; nothing, every batched source. The
# compiler's messages stay in <build folder>/alone-check/.
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-2}
select=${3:-.}
source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
changed=""
if [[ $select == --since ]]; then
  select="--since=${4:?--since needs a revision}"
fi
if [[ $select == --since=* ]]; then
  rev=${select#--since=}
  changed=$(cd "$source_root" && { git diff --name-only "$rev" --; git ls-files --others --exclude-standard; } | sort -u)
fi
out=$build/alone-check
rm -rf "$out" && mkdir -p "$out"
python3 - "$build" "$out" "$select" "$source_root" "$changed" <<'PY' | xargs -0 -r -P "$jobs" -I{} bash -c '{}'
import json, os, re, shlex, sys
build, out, select, root, changed = sys.argv[1:6]
changed = [os.path.join(root, p) for p in changed.split("\n") if p]
changed_headers = [p for p in changed if p.endswith(".h")]
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

def wanted(src):
    if not select.startswith("--since="):
        return re.search(select, os.path.relpath(src, root)) is not None
    if src in changed:
        return True
    # A source that includes a changed header by the path the tree's includes use.
    names = {os.path.relpath(h, root) for h in changed_headers} | {os.path.basename(h) for h in changed_headers}
    try:
        text = open(src, encoding="utf-8", errors="replace").read()
    except OSError:
        return False
    return any(name in names for name in include.findall(text))

seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    batch = entry["file"]
    if not re.search(r"/batch_[0-9]+\.cpp$", batch):
        continue
    folder = os.path.dirname(batch)
    for rel in include.findall(open(batch).read()):
        src = os.path.normpath(os.path.join(folder, rel))
        if src in seen or not wanted(src):
            continue
        seen.add(src)
        args = [a for a in shlex.split(entry["command"]) if a != "--"]
        i = args.index("-o")
        del args[i:i + 2]
        args = [src if a == batch else a for a in args if a != "-c"] + ["-fsyntax-only", "-c"]
        if args[0].endswith("ccache"):
            args = args[1:]
        name = os.path.relpath(src, root).replace("/", "%")
        err = os.path.join(out, name + ".err")
        cmd = f"cd {shlex.quote(entry['directory'])} && {shlex.join(args)} 2>{shlex.quote(err)} " \
              f"|| echo 'alone-check: {os.path.relpath(src, root)} does not compile on its own' >&2"
        sys.stdout.write(cmd + "\0")
PY
status=0
checked=0
for err in "$out"/*.err; do
  [[ -e $err ]] || continue
  checked=$((checked + 1))
  if grep -q 'error:' "$err"; then
    echo "== $(basename "$err" .err | tr % /)"
    grep -m 5 'error:' "$err"
    status=1
  fi
done
echo "alone-check: $checked sources checked"
exit $status
