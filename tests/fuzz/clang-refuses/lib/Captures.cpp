// A structured binding captured by a lambda: GCC takes it, clang only from version 16.
#include <utility>

int Captures()
{
  auto [first, second] = std::pair{1, 2};
  return [first] { return first; }() + second;
}
