/*
 * Does set arithmetic on textual lists of numbers and ranges. NextRange is the one reader of
 * items: RangeListContains calls it directly, while union and subtraction go through ReadItems to
 * a vector of Range, work on that and turn it back into text with Write. ParseRangeList cuts its
 * text into tokens and folds them together with RangeListUnion. Nothing is kept between calls; the
 * reading position lives with the caller.
 */
#include "foundation/RangeList.h"

#include "foundation/AsciiText.h"
#include "foundation/ZelTokens.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Wider than int, so that last + 1 cannot overflow when last is the top of the int range.
struct Range {
  long long first, last;
};

// Reads decimal digits at pos (1-based); numbers beyond the 32-bit range stay at its top.
int ReadNumber(std::string_view list, int& pos)
{
  long long value = 0;
  while (static_cast<std::size_t>(pos) <= list.size() && IsAsciiDigit(list[pos - 1])) {
    // Clamping at each digit keeps value * 10 within long long however many digits follow.
    value = std::min<long long>(value * 10 + (list[pos - 1] - '0'), std::numeric_limits<int>::max());
    ++pos;
  }
  return static_cast<int>(value);
}

// The well-formed items of a list up to its first malformed one or non-number.
std::vector<Range> ReadItems(std::string_view list)
{
  std::vector<Range> items;
  int pos = 1;
  for (;;) {
    int first = -1, last = -1;
    NextRange(list, pos, first, last);
    if (first < 0 || last < 0) break;
    // A reversed item such as 5-3 is dropped, but reading goes on after it.
    if (first <= last) items.push_back({first, last});
  }
  return items;
}

std::vector<Range> Normalise(std::vector<Range> items)
{
  std::sort(items.begin(), items.end(), [](const Range& x, const Range& y) { return x.first < y.first; });
  std::vector<Range> out;
  for (const Range& r : items) {
    // After the sort only the last output range can meet r. The + 1 joins neighbours, 1-3 and 4-6
    // giving 1-6; max keeps 1-9 when 2-3 lies inside it.
    if (!out.empty() && r.first <= out.back().last + 1) out.back().last = std::max(out.back().last, r.last);
    else out.push_back(r);
  }
  return out;
}

std::string Write(const std::vector<Range>& items)
{
  std::string list;
  for (const Range& r : items) AppendRange(list, static_cast<int>(r.first), static_cast<int>(r.last));
  return list;
}

} // namespace

void NextRange(std::string_view list, int& pos, int& first, int& last)
{
  const auto size = static_cast<int>(list.size());
  if (last != -1 || pos < 1 || pos > size) return;
  if (IsAsciiDigit(list[pos - 1])) {
    first = ReadNumber(list, pos);
    if (pos > size || list[pos - 1] == ',') {
      last = first;
    } else if (list[pos - 1] == '-') {
      // The "-" is taken either way, so that the step below passes over the character after a bare "-".
      ++pos;
      if (pos <= size && IsAsciiDigit(list[pos - 1])) last = ReadNumber(list, pos);
    }
  }
  // Steps over the separator or the offending character, so a caller's loop moves on until pos
  // passes the end.
  if (pos <= size) ++pos;
}

void AppendRange(std::string& list, int first, int last)
{
  if (!list.empty()) list += ',';
  list += std::to_string(first);
  if (first != last) list += '-' + std::to_string(last);
}

std::string RangeListUnion(std::string_view a, std::string_view b)
{
  std::vector<Range> items = ReadItems(a);
  const std::vector<Range> more = ReadItems(b);
  items.insert(items.end(), more.begin(), more.end());
  return Write(Normalise(std::move(items)));
}

std::string RangeListSubtract(std::string_view a, std::string_view b)
{
  std::vector<Range> items = Normalise(ReadItems(a));
  for (const Range& cut : Normalise(ReadItems(b))) {
    std::vector<Range> kept;
    for (const Range& r : items) {
      if (cut.last < r.first || cut.first > r.last) {
        kept.push_back(r);
        continue;
      }
      // What sticks out on either side of the cut survives: 1-9 less 4-5 leaves 1-3 and 6-9, still
      // in order and apart, so the result needs no second Normalise.
      if (r.first < cut.first) kept.push_back({r.first, cut.first - 1});
      if (r.last > cut.last) kept.push_back({cut.last + 1, r.last});
    }
    items = std::move(kept);
  }
  return Write(items);
}

bool RangeListContains(std::string_view list, int n)
{
  int pos = 1;
  for (;;) {
    int first = -1, last = -1;
    NextRange(list, pos, first, last);
    if (first < 0) return false;
    if (last >= 0 && first <= n && n <= last) return true;
  }
}

void ParseRangeList(std::string_view text, bool& bad, std::string& list)
{
  bad = text.size() < 2 || text.front() != '(' || text.back() != ')';
  std::string rest(bad ? text : text.substr(1, text.size() - 2));
  list.clear();
  while (!rest.empty()) {
    std::string item;
    const std::size_t before = rest.size();
    CutToken(rest, item);
    list = RangeListUnion(list, item);
    // A CutToken call that takes nothing off rest would otherwise repeat forever.
    if (rest.size() == before) break;
  }
}
