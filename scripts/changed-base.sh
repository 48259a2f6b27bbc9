#!/usr/bin/env bash
# Prints the revision whose changes the checks of changed sources look at: where HEAD left its upstream
# branch (the branch's own upstream, else origin's default branch, else main or master), or, on that
# branch itself (a clone of it, a fast-forwarded merge), the revision KX_CHANGED_DEPTH (default 1)
# first-parent commits back: a merge counts as one commit and brings its whole branch. One keeps a
# test run on that branch cheap: a branch's changes were checked on the branch, as were a round's
# merges on the branch that gathered them.
# Given paths (git pathspecs: '*.cpp' '*.h' ':!tests/'), only commits that change such a path count,
# so that a last commit of text alone never leaves a check with nothing to look at; a branch that
# changed none of them gets the changes of its upstream's last commits that did, from where it left.
# Usage: changed-base.sh [source tree] [paths...]; prints nothing and exits 1 outside a git tree or
# with no history.
set -euo pipefail
root=${1:-.}
shift || true
g() { git -C "$root" "$@"; }
head=$(g rev-parse -q --verify 'HEAD^{commit}' 2>/dev/null) || exit 1
from=$head
for ref in '@{upstream}' origin/HEAD origin/main main master; do
  up=$(g rev-parse -q --verify "$ref^{commit}" 2>/dev/null) || continue
  base=$(g merge-base "$head" "$up" 2>/dev/null) || continue
  if [[ $base != "$head" ]]; then
    # The working tree counts as the branch's too.
    if (($# == 0)) || [[ -n $(g diff --name-only "$base" -- "$@") ]]; then
      echo "$base"
      exit 0
    fi
    from=$base
  fi
  break
done
# On the upstream branch (or beside none): the last commits, as far as the history reaches.
depth=${KX_CHANGED_DEPTH:-1}
if (($# == 0 || depth == 0)); then
  g rev-list --first-parent --max-count=$((depth + 1)) "$from" | tail -n 1
  exit 0
fi
oldest=$(g rev-list --first-parent --max-count="$depth" "$from" -- "$@" | tail -n 1)
if [[ -z $oldest ]]; then
  # No commit changed such a path: the whole history.
  g rev-list --first-parent --max-parents=0 "$from" | tail -n 1
  exit 0
fi
g rev-parse -q --verify "$oldest^1" 2>/dev/null || g rev-list --max-parents=0 "$oldest" | tail -n 1
