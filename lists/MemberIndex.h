#pragma once
// The member lists of the user tables hold users by their index in the table.
#include <vector>

// Drops the deleted user's index from a member list and moves every higher index down by one, as the
// table closes the gap. True when the list changed.
template <class Index> bool DropDeletedUser(std::vector<Index>& members, int index)
{
  bool changed = false;
  std::vector<Index> kept;
  kept.reserve(members.size());
  for (Index m : members) {
    if (int(m) == index) {
      changed = true;
      continue;
    }
    if (int(m) > index) {
      --m;
      changed = true;
    }
    kept.push_back(m);
  }
  members.swap(kept);
  return changed;
}
