#!/usr/bin/env bash
# The alone check finds a source that compiles only in its batch, once a header it reaches through
# another header (one found in an include folder too) stops including what the source uses, whether the
# change is in the working tree, committed on a branch or merged into the upstream branch (also when a
# commit of text alone followed the merge); sources none of whose files changed stay unchecked. Usage: leaning.sh <alone-check.sh> <c++ compiler>
set -euo pipefail
check=$1
cxx=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p src build inc/support
printf '#include "support/c.h"\n' >src/a.h
printf '#include "src/b.h"\n' >inc/support/c.h
printf '#include <string>\n' >src/b.h
printf '#include "src/a.h"\nstd::string first;\n' >src/first.cpp
# Leans on the batch: <string> comes from the source before it.
printf 'std::string second;\n' >src/second.cpp
printf 'int third;\n' >src/third.cpp
printf '#include "../src/first.cpp"\n#include "../src/second.cpp"\n#include "../src/third.cpp"\n' >build/batch_0.cpp
cat >build/compile_commands.json <<JSON
[{"directory": "$tree/build", "file": "$tree/build/batch_0.cpp",
  "command": "$cxx -std=c++20 -I $tree -I$tree/inc -o batch_0.o -c $tree/build/batch_0.cpp"}]
JSON
printf 'build/\nout*\n' >.gitignore
commit() { git add -A && git -c user.name=t -c user.email=t@t commit -qm "$1"; }
git init -q -b main . && commit base
git checkout -q -b work
printf 'notes\n' >README && commit notes
# Nothing the sources read changed on the branch: nothing to compile.
KX_ALONE_ROOT=$tree "$check" build 1 --changed | tee out1
grep -q '^alone-check: 0 sources checked' out1
# b.h no longer brings <string>: first.cpp reaches it through a.h and the include folder's c.h.
printf '// nothing\n' >src/b.h
leaning() {
  if KX_ALONE_ROOT=$tree "$check" build 1 "$@" >out2 2>&1; then
    cat out2; echo "the check passed a source that does not compile alone ($*)"; exit 1
  fi
  cat out2
  grep -q '^== src/first.cpp' out2
  grep -q '^alone-check: 1 sources checked' out2
}
leaning --changed            # in the working tree
commit 'b.h bare'
leaning --changed            # committed on the branch
git checkout -q main && git merge -q --no-ff -m merge work
leaning --changed            # merged: the upstream branch's last commits
printf 'more notes\n' >>README && commit 'notes again'
leaning --changed            # a last commit of text alone: the last one that changed a source
KX_CHANGED_DEPTH=0 KX_ALONE_ROOT=$tree "$check" build 1 --changed | tee out4
grep -q '^alone-check: 0 sources checked' out4
# By path: the leaning source is named too.
if KX_ALONE_ROOT=$tree "$check" build 1 'second' >out3 2>&1; then cat out3; exit 1; fi
grep -q '^== src/second.cpp' out3
echo "leaning sources found"
