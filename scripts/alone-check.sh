#!/usr/bin/env bash
# Compiles each source of a unity build (KX_UNITY) on its own with its batch's flags, syntax only: a
# source that builds only because a source before it in its batch includes what it uses shows here,
# before a move to another batch breaks the build somewhere else.
# Usage: alone-check.sh <build folder> [jobs] [--changed | --since REV | path regex]
# (after configuring and building the build folder, whose generated moc and form headers the sources
# need).
#   --changed    the sources changed since scripts/changed-base.sh's revision: where the branch left its
#                upstream, or on the upstream branch itself its last commits that changed a source
#                (what the CTest entry alone_check runs);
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
if [[ $select == --since ]]; then
  select="--since=${4:?--since needs a revision}"
fi
if [[ $select == --changed ]]; then
  # Commits of sources only: a last commit of text alone would leave nothing to check.
  if ! rev=$("$(dirname "${BASH_SOURCE[0]}")/changed-base.sh" "$source_root" '*.cpp' '*.h'); then
    echo "alone-check: $source_root has no history to tell the changes by; nothing checked"
    exit 77
  fi
  select="--since=$rev"
fi
if [[ $select == --since=* ]]; then
  rev=${select#--since=}
fi
out=$build/alone-check
rm -rf "$out" && mkdir -p "$out"
python3 - "$build" "$out" "$select" "$source_root" "$(dirname "${BASH_SOURCE[0]}")" <<'PY' | xargs -0 -r -P "$jobs" -I{} bash -c '{}'
import os, re, shlex, sys
build, out, select, root, scripts = sys.argv[1:6]
sys.path.insert(0, scripts)
import kxsources
entries = kxsources.entries(build)
includes = kxsources.Includes(root, build, entries)
changed = kxsources.changed_files(root, select[len("--since="):]) if select.startswith("--since=") else None

def wanted(src):
    if changed is None:
        return re.search(select, os.path.relpath(src, root)) is not None
    return not includes.closure(src).isdisjoint(changed)

seen = set()
for entry in entries:
    batch = entry["file"]
    if not kxsources.is_batch(batch):
        continue
    for src in kxsources.batch_sources(batch):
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
