#!/usr/bin/env bash
# Prints the revision whose changes the checks of changed sources look at: where HEAD left its upstream
# branch (the branch's own upstream, else origin's default branch, else main or master), or, on that
# branch itself (a clone of it, a fast-forwarded merge), the revision KX_CHANGED_DEPTH (default 1)
# first-parent commits back: a merge counts as one commit and brings its whole branch. One keeps a
# test run on that branch cheap: a branch's changes were checked on the branch, as were a round's
# merges on the branch that gathered them.
# Usage: changed-base.sh [source tree]; prints nothing and exits 1 outside a git tree or with no history.
set -euo pipefail
root=${1:-.}
g() { git -C "$root" "$@"; }
head=$(g rev-parse -q --verify 'HEAD^{commit}' 2>/dev/null) || exit 1
for ref in '@{upstream}' origin/HEAD origin/main main master; do
  up=$(g rev-parse -q --verify "$ref^{commit}" 2>/dev/null) || continue
  base=$(g merge-base "$head" "$up" 2>/dev/null) || continue
  if [[ $base != "$head" ]]; then
    echo "$base"
    exit 0
  fi
  break
done
# On the upstream branch (or beside none): the last commits, as far as the history reaches.
g rev-list --first-parent --max-count=$((${KX_CHANGED_DEPTH:-1} + 1)) "$head" | tail -n 1
