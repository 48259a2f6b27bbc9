#!/usr/bin/env bash
# The case runner names a case that ends the test program and one that hangs, and still runs the
# cases after them: the fixture's entry under the runner, with a case's bound of two seconds.
# Usage: check.sh <kx-case-runner> <fixture program>
set -uo pipefail
out=$("$1" 2 "$2" --gtest_filter='Group.*' 2>&1)
code=$?
printf '%s\n' "$out"
expect() {
  grep -qF -- "$1" <<<"$out" || { echo "check: missing: $1"; exit 1; }
}
[ "$code" -ne 0 ] || { echo "check: the runner passed an entry with broken cases"; exit 1; }
expect "kx-case-runner: Group.EndsTheProgram ended the test program"
expect "kx-case-runner: Group.NeverEnds did not end within 2 s and was stopped"
expect "[       OK ] Group.RunsLast"
expect "[       OK ] Group.Passes"
# The closing list names every broken case, the plain failure too.
tail=$(sed -n '/the cases of this entry that failed:/,$p' <<<"$out")
for name in Group.EndsTheProgram Group.NeverEnds Group.Fails; do
  grep -qF "  $name" <<<"$tail" || { echo "check: the closing list lacks $name"; exit 1; }
done
echo "The runner names the broken cases and runs the others"
