/*
 * Wraps text greedily, measuring candidate lines with the caller's width function. WrapTextToLines
 * splits the text into words and hands each to PlaceWord, which extends the last line or opens a
 * new one. PlaceWord needs at least one entry in the list, hence the initial empty string.
 */
#include "foundation/ZelTextWrap.h"

namespace {

void PlaceWord(const std::string& word, std::vector<std::string>& lines, const TTextWidth& width, int limit)
{
  for (;;) {
    std::string& last = lines.back();
    const std::string candidate = last.empty() ? word : last + " " + word;
    if (width(candidate) <= limit) {
      last = candidate;
      return;
    }
    if (last.empty()) break;
    lines.emplace_back();
  }
  // The word alone is too wide: break it between characters.
  for (const char c : word) {
    for (;;) {
      std::string& last = lines.back();
      if (width(last + c) <= limit) {
        last += c;
        break;
      }
      if (last.empty()) { // even one character does not fit: it stands alone
        last = std::string(1, c);
        // The fresh line keeps later text off this one; if nothing follows, WrapTextToLines drops
        // it.
        lines.emplace_back();
        break;
      }
      lines.emplace_back();
    }
  }
}

} // namespace

void WrapTextToLines(std::string_view Text, std::vector<std::string>& Lines, const TTextWidth& TextWidth, int Width)
{
  Lines.assign(1, std::string());
  size_t i = 0;
  auto isBreak = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  while (i < Text.size()) {
    while (i < Text.size() && isBreak(Text[i])) ++i;
    const size_t start = i;
    while (i < Text.size() && !isBreak(Text[i])) ++i;
    if (i > start) PlaceWord(std::string(Text.substr(start, i - start)), Lines, TextWidth, Width);
  }
  // Text without words leaves no lines at all.
  if (Lines.back().empty()) Lines.pop_back();
}
