// What every compiler takes: the binding copied into the capture.
#include <utility>

int Fine()
{
  auto [first, second] = std::pair{1, 2};
  return [first = first] { return first; }() + second;
}
