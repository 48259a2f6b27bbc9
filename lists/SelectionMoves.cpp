/*
 * Shifts the selected rows of a list by one place and returns the result as a permutation of old
 * row indices. Flags and order go through the same swaps, so both stay in step for the caller, who
 * applies the order to its own rows.
 */
#include "lists/SelectionMoves.h"

#include <cstddef>
#include <numeric>
#include <utility>

namespace {
std::vector<int> Identity(size_t n)
{
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

void Swap(std::vector<bool>& selected, std::vector<int>& order, size_t a, size_t b)
{
  const bool s = selected[a];
  selected[a] = selected[b];
  selected[b] = s;
  std::swap(order[a], order[b]);
}
} // namespace

bool CanMoveSelectedUp(const std::vector<bool>& selected)
{
  for (size_t i = 1; i < selected.size(); ++i)
    if (selected[i] && !selected[i - 1]) return true;
  return false;
}

bool CanMoveSelectedDown(const std::vector<bool>& selected)
{
  for (size_t i = 0; i + 1 < selected.size(); ++i)
    if (selected[i] && !selected[i + 1]) return true;
  return false;
}

// The unselected row above a run bubbles down through it one swap at a time.
std::vector<int> MoveSelectedUp(std::vector<bool>& selected)
{
  std::vector<int> order = Identity(selected.size());
  for (size_t i = 1; i < selected.size(); ++i)
    if (selected[i] && !selected[i - 1]) Swap(selected, order, i - 1, i);
  return order;
}

std::vector<int> MoveSelectedDown(std::vector<bool>& selected)
{
  std::vector<int> order = Identity(selected.size());
  // Runs from the bottom so that a moved row is not met again: {1,1,0} becomes {1,0,1}, then
  // {0,1,1}, with order {2,0,1}.
  for (size_t i = selected.size(); i-- > 1;)
    if (selected[i - 1] && !selected[i]) Swap(selected, order, i - 1, i);
  return order;
}
