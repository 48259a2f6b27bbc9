#!/usr/bin/env bash
# Compiles each source of a unity build (KX_UNITY) on its own with its batch's flags, syntax only: a
# source that builds only because a source before it in its batch includes what it uses shows here,
# before a move to another batch breaks the build somewhere else.
# Usage: alone-check.sh <build folder> [jobs] [--changed | --since REV | path regex]
# (after configuring and building the build folder, whose generated moc and form headers the sources
# need).
#   --changed    the sources changed since scripts/changed-base.sh's revision: where the branch left its
#                upstream, or on the upstream branch itself its last commits (what the CTest entry
#                alone_check runs);
#   --since REV  the sources changed since REV;
#                with either, the working tree's changes count too, and so does every source that
#                includes a changed header, directly or through other headers;
#   a regex      the sources whose path matches it; nothing: every batched source.
# The compiler's messages stay in <build folder>/alone-check/. Exits 77 when --changed finds no history
# to compare with (not a git tree).
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-2}
select=${3:-.}
# KX_ALONE_ROOT: another source tree (the check's own test).
source_root=${KX_ALONE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
changed=""
if [[ $select == --since ]]; then
  select="--since=${4:?--since needs a revision}"
fi
if [[ $select == --changed ]]; then
  if ! rev=$("$(dirname "${BASH_SOURCE[0]}")/changed-base.sh" "$source_root"); then
    echo "alone-check: $source_root has no history to tell the changes by; nothing checked"
    exit 77
  fi
  select="--since=$rev"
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
changed = {os.path.join(root, p) for p in changed.split("\n") if p}
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
closures = {}
entries = json.load(open(os.path.join(build, "compile_commands.json")))
# The tree's include folders as the compiles name them (the tests' own "support/..." among them).
bases = [root]
for entry in entries:
    args = shlex.split(entry["command"])
    for i, arg in enumerate(args):
        if arg.startswith("-I"):
            folder = os.path.normpath(arg[2:] or (args[i + 1] if i + 1 < len(args) else ""))
            if folder.startswith(root + os.sep) and not folder.startswith(os.path.abspath(build)) and folder not in bases:
                bases.append(folder)

def includes(path):
    """The tree's files a file includes: from its own folder, else from the include folders."""
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return []
    found = []
    for name in include.findall(text):
        for base in (os.path.dirname(path), *bases):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                found.append(candidate)
                break
    return found

def closure(path):
    """Every tree file a file reads when compiled: itself and what it includes, through headers too."""
    if path in closures:
        return closures[path]
    closures[path] = {path}  # a cycle ends here
    whole = {path}
    for h in includes(path):
        whole |= closure(h)
    closures[path] = whole
    return whole

def wanted(src):
    if not select.startswith("--since="):
        return re.search(select, os.path.relpath(src, root)) is not None
    return not closure(src).isdisjoint(changed)

seen = set()
for entry in entries:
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
echo "alone-check: $checked sources checked${rev:+ (changed since ${rev:0:12})}"
exit $status
