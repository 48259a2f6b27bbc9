#include "foundation/ZelWildcard.h"

#include "foundation/ZelScanners.h"

#include <cstring>
#include <stdexcept>

namespace {

struct PatternView {
  std::string_view pattern;
  std::string_view terminators;
  bool AtEnd(size_t j) const
  {
    return j >= pattern.size() || pattern[j] == '\0' || CharInStr(pattern[j], terminators);
  }
};

// The first match, in the order a depth-first search with shortest star runs first would find it,
// of the pattern from j (a "*") against the text from i. Backtracking goes to the latest star only:
// when the rest after that star fails from its earliest start, it fails from every later start too,
// because the star could have absorbed the difference. So the result equals the full search's.
bool StarMatch(std::string_view text, size_t i, const PatternView& p, size_t j, size_t& endI, size_t& endJ)
{
  size_t starJ = std::string_view::npos, starI = 0;
  for (;;) {
    if (i >= text.size()) {
      if (p.AtEnd(j)) {
        endI = i;
        endJ = j;
        return true;
      }
      if (p.pattern[j] == '*') {
        ++j;
        continue;
      }
    } else if (!p.AtEnd(j)) {
      const char c = p.pattern[j];
      if (c == '*') {
        if (p.AtEnd(j + 1)) { // a trailing star matches without consuming
          endI = i;
          endJ = j;
          return true;
        }
        starJ = j++;
        starI = i;
        continue;
      }
      if (c == '?' || c == text[i]) {
        ++i;
        ++j;
        continue;
      }
    }
    if (starJ == std::string_view::npos || starI >= text.size()) return false;
    i = ++starI;
    j = starJ + 1;
  }
}

} // namespace

bool MatchWildcard(std::string_view Pattern, std::string_view Text)
{
  size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (t < Text.size()) {
    if (p < Pattern.size() && Pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < Pattern.size() && (Pattern[p] == '?' || Pattern[p] == Text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < Pattern.size() && Pattern[p] == '*') ++p;
  return p == Pattern.size();
}

int CompareWildcard(int& Pos, std::string_view Text, const char*& Pattern, std::string_view Terminators)
{
  if (Pos < 0) throw std::invalid_argument("negative text position");
  const PatternView p{std::string_view(Pattern, std::strlen(Pattern)), Terminators};
  size_t i = static_cast<size_t>(Pos), j = 0;
  int magnitude = 2;
  auto match = [&] {
    if (i > static_cast<size_t>(Pos)) Pos = static_cast<int>(i);
    Pattern += j;
    return 0;
  };
  for (;;) {
    if (i >= Text.size()) {
      if (p.AtEnd(j)) return match();
      if (p.pattern[j] == '*') {
        ++j;
        continue;
      }
      return -magnitude;
    }
    if (p.AtEnd(j)) return magnitude;
    const char c = p.pattern[j];
    if (c == '?') {
      ++i;
      ++j;
      magnitude = 1;
      continue;
    }
    if (c == '*') {
      // A failed star has consumed the whole text and then met a pattern character.
      if (!StarMatch(Text, i, p, j, i, j)) return -1;
      return match();
    }
    const unsigned char tc = static_cast<unsigned char>(Text[i]), pc = static_cast<unsigned char>(c);
    if (tc != pc) return tc < pc ? -magnitude : magnitude;
    ++i;
    ++j;
  }
}

int CutWildcardPrefix(std::string& S, const char* Pattern)
{
  int pos = 0;
  const int result = CompareWildcard(pos, S, Pattern);
  if (result == 0) S.erase(0, static_cast<size_t>(pos));
  return result;
}
