/*
 * Turns the text of a language file into sections of keys that can be looked up without copying
 * strings. Assign splits the text, joins continued lines and hands them to SetLines, which stores
 * them and has Index build views into them; FindSectionValue then searches those views. Names,
 * keys and values all point into lines_, so a change to the lines must be followed by Index. The
 * two free functions at the end work apart from the class: one picks an identifier out of raw file
 * bytes, the other turns such a text into an integer.
 */
#include "foundation/LanguageLines.h"

#include "foundation/ZelTokens.h"
#include "foundation/ZelWildcard.h"

#include <algorithm>
#include <cstdint>

namespace {

std::string_view Trim(std::string_view s)
{
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

} // namespace

std::vector<std::string> VZelLanguageLines::SplitLines(std::string_view text)
{
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return SplitTextLines(text);
}

void VZelLanguageLines::JoinContinuationLines(std::vector<std::string>& lines)
{
  // With no lines at all, size() - 1 below would wrap around to a huge index.
  if (lines.size() < 2) return;
  std::vector<bool> removed(lines.size(), false);
  // Going backwards collapses a chain in one pass: of three lines A, B and C, B first takes in C,
  // then A takes in the joined B. The loop starts at the last line but one, so i + 1 stays in
  // range.
  for (std::size_t i = lines.size() - 1; i-- > 0;) {
    const std::string_view line = Trim(lines[i]);
    const std::string_view next = Trim(lines[i + 1]);
    if (line.size() < 2 || line.back() != '+' || next.empty()) continue;
    const char before = line[line.size() - 2];
    std::string joined;
    // Two quoted parts merge into one: "ab"+ followed by "cd" gives "abcd", losing the inner
    // quotes and the plus. In the other accepted pairs only the plus goes, so "ab"+ followed by
    // #13 gives "ab"#13.
    if (before == '"' && next.front() == '"')
      joined = std::string(line.substr(0, line.size() - 2)).append(next.substr(1));
    else if ((before == '"' && next.front() == '#') || (IsHexDigit(before) && (next.front() == '"' || next.front() == '#')))
      joined = std::string(line.substr(0, line.size() - 1)).append(next);
    else
      continue;
    // line and next are views of the stored strings, so the result is built apart and moved in
    // only after their last use.
    lines[i] = std::move(joined);
    removed[i + 1] = true;
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!removed[i]) {
      if (out != i) lines[out] = std::move(lines[i]);
      ++out;
    }
  lines.resize(out);
}

bool VZelLanguageLines::MatchKeyPattern(std::string_view pattern, std::string_view key, std::string& rest)
{
  rest.clear();
  // Without a trailing "*" the pattern has to match the whole key, and rest stays empty.
  if (pattern.empty() || pattern.back() != '*') return MatchWildcard(pattern, key);
  // The trailing "*" uses up nothing: the shortest prefix of key that fits the rest of the pattern.
  const std::string_view head = pattern.substr(0, pattern.size() - 1);
  // For "Item*" and "Item12" the head "Item" first fits at n = 4, which leaves "12" in rest. n may
  // reach key.size(), so a key equal to the head matches with an empty rest.
  for (std::size_t n = 0; n <= key.size(); ++n)
    if (MatchWildcard(head, key.substr(0, n))) {
      rest = key.substr(n);
      return true;
    }
  return false;
}

void VZelLanguageLines::Assign(std::string_view text)
{
  std::vector<std::string> lines = SplitLines(text);
  JoinContinuationLines(lines);
  SetLines(std::move(lines));
}

void VZelLanguageLines::SetLines(std::vector<std::string> lines)
{
  lines_ = std::move(lines);
  Index();
}

void VZelLanguageLines::Index()
{
  sections_.clear();
  int order = 0;
  for (const std::string& raw : lines_) {
    const std::string_view line = Trim(raw);
    // The shortest header is "[]", which names the global section.
    if (line.size() < 2) continue;
    if (line.front() == '[' && line.back() == ']') {
      sections_.push_back(Section{line.substr(1, line.size() - 2), {}, {}});
      continue;
    }
    // Keys above the first header belong to no section and are dropped.
    if (sections_.empty()) continue;
    // The first of these characters decides the kind of line: "Name=a*b" is a plain key, "Item*=x"
    // a wildcard, and a line where a quote or semicolon comes first is skipped.
    const std::size_t first = line.find_first_of("\"*;=?");
    if (first == std::string_view::npos) continue;
    const char kind = line[first];
    if (kind != '=' && kind != '*' && kind != '?') continue;
    // The key is cut from the untrimmed line, so blanks around it remain part of it; only the end
    // of the value is trimmed.
    const std::string_view whole(raw);
    const std::size_t equals = whole.find('=');
    if (equals == std::string_view::npos) continue; // a wildcard line without a value serves nothing
    Key key{whole.substr(0, equals), whole.substr(equals + 1), order++};
    while (!key.value.empty() && static_cast<unsigned char>(key.value.back()) <= ' ') key.value.remove_suffix(1);
    (kind == '=' ? sections_.back().plain : sections_.back().wildcards).push_back(key);
  }
  // std::sort does not keep equal elements in place, so order settles ties and lower_bound lands
  // on the key that came first in the file.
  const auto byKey = [](const Key& a, const Key& b) { return a.key < b.key || (a.key == b.key && a.order < b.order); };
  for (Section& s : sections_) {
    std::sort(s.wildcards.begin(), s.wildcards.end(), byKey);
    std::sort(s.plain.begin(), s.plain.end(), byKey);
  }
}

bool VZelLanguageLines::FindSectionValue(std::string_view section, std::string_view key, Match& match) const
{
  // Length of the best section name so far; -1 lets the global section, of length 0, still win.
  int best = -1;
  std::string rest;
  for (const Section& s : sections_) {
    const std::size_t len = s.name.size();
    // Only a longer name can replace a hit, so among sections of the same name the first one
    // holding the key wins.
    if (static_cast<int>(len) <= best || len > section.size() || section.compare(0, len, s.name) != 0) continue;
    // A request for "Main.Edit" is served by "Main" but not by "Mai", which ends inside a word.
    if (len != 0 && len != section.size() && section[len] != '.' && section[len] != '_') continue;
    const auto plain = std::lower_bound(s.plain.begin(), s.plain.end(), key,
                                        [](const Key& k, std::string_view wanted) { return k.key < wanted; });
    // An exact key beats the wildcards of its own section only; a wildcard in a longer section
    // still beats an exact key in a shorter one.
    if (plain != s.plain.end() && plain->key == key) {
      match.value = plain->value;
      match.rest.clear();
      best = static_cast<int>(len);
    } else {
      for (const Key& w : s.wildcards)
        if (MatchKeyPattern(w.key, key, rest)) {
          match.value = w.value;
          match.rest = rest;
          best = static_cast<int>(len);
          break;
        }
    }
    if (best == static_cast<int>(section.size())) break;
  }
  // On false, match is left untouched. On true, match.value points into lines_ and lasts until the
  // lines are replaced.
  return best >= 0;
}

std::string QuickScanLanguageId(std::string_view bytes)
{
  std::size_t at;
  if (bytes.substr(0, 9) == "[General]" || bytes.substr(0, 12) == "\xEF\xBB\xBF[General]")
    at = 0;
  else if ((at = bytes.find("\r\n[General]")) == std::string_view::npos)
    return {};
  const std::size_t line = bytes.find("\r\nLanguageId=", at + 1);
  if (line == std::string_view::npos) return {};
  // 13 is the length of the searched text, CR LF included.
  const std::size_t start = line + 13;
  const std::size_t cr = bytes.find('\r', start);
  std::string_view id = bytes.substr(start, (cr == std::string_view::npos ? bytes.size() : cr) - start);
  if (!id.empty() && id.front() == '"') id.remove_prefix(1);
  if (!id.empty() && id.back() == '"') id.remove_suffix(1);
  return std::string(id.substr(0, 198));
}

bool ParseLanguageId(std::string_view text, int& id)
{
  text = Trim(text);
  int base = 10;
  // A bare "0x" or "$" fails these length tests, falls through to decimal and is refused at its
  // first non-digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  bool negative = base == 10 && !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // Ten digits, counted without prefix or sign, keep value far inside 64 bits even in base 16.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && IsHexDigit(c))
      digit = (c | 0x20) - 'a' + 10;
    else
      return false;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  // The upper half of the 32-bit range wraps to negative: "0xFFFFFFFF" gives -1. id is written
  // only on success.
  if (value > 0xFFFFFFFFu) return false;
  id = static_cast<int>(static_cast<std::uint32_t>(value));
  if (negative) id = -id;
  return true;
}
