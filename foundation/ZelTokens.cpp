/*
 * Reads and writes delimited text whose items may be bare, in parentheses, quoted, or given as #
 * character codes. The NextToken and CutToken forms end in NextTokenEx, which hands quoted and
 * coded items to ReadLiteralToken; the Cut forms then erase what was consumed. CutNameValueEx
 * finds an item's end with ScanValueEnd and keeps its raw spelling. TextToLiteralEx and
 * LiteralToText convert whole texts. MergeIniLines edits lists of lines by section and key.
 * Progress is kept in the arguments, so no call depends on an earlier one.
 */
#include "foundation/ZelTokens.h"

#include "foundation/AsciiText.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelWildcard.h"

#include <stdexcept>

namespace {

int HexValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 16;
}

size_t TokenIndex(int Pos)
{
  if (Pos < 0) throw std::invalid_argument("negative text position");
  return static_cast<size_t>(Pos);
}

// A literal token starting with `first` (a quote or "#", already consumed at Text[i - 1]).
void ReadLiteralToken(int& Pos, size_t i, char first, std::string_view Text, std::string_view Separators,
                      std::string& Token, bool& SkipSeparator)
{
  // Quoted and coded parts may follow each other directly: "a"#66 gives aB. Separators inside
  // quotes are plain text. On return SkipSeparator tells whether a separator was consumed; other
  // endings reset it to false.
  enum class State { InQuote, AfterQuote, AfterHash, InCode };
  State state = first == '"' ? State::InQuote : State::AfterHash;
  unsigned value = 0;
  // Ends the token at Text[i - 1]; that character is read again unless it is a consumed separator.
  auto endAt = [&](bool bySeparator) {
    if (!bySeparator) SkipSeparator = false;
    if (!SkipSeparator) --i;
    Pos = static_cast<int>(i);
  };
  while (i < Text.size()) {
    const char c = Text[i++];
    const bool separator = CharInStr(c, Separators);
    switch (state) {
    case State::InQuote:
      if (c == '"') state = State::AfterQuote;
      else Token += c;
      break;
    case State::AfterQuote:
      if (separator) return endAt(true);
      // A doubled quote stands for one quote, so a closing quote is certain only once the next
      // character is known.
      if (c == '"') {
        Token += '"';
        state = State::InQuote;
      } else if (c == '#') {
        state = State::AfterHash;
      } else {
        return endAt(false);
      }
      break;
    case State::AfterHash:
      // A # without a digit ends the token, and the character after it stays unread even if it is
      // a separator.
      if (!IsAsciiDigit(c)) return endAt(false);
      value = static_cast<unsigned>(c - '0');
      state = State::InCode;
      break;
    case State::InCode:
      if (IsAsciiDigit(c)) {
        // Reducing at each digit keeps long codes from overflowing; #300 becomes 44.
        value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
        break;
      }
      Token += static_cast<char>(value);
      if (c == '"') state = State::InQuote;
      else if (c == '#') state = State::AfterHash;
      else return endAt(separator);
      break;
    }
  }
  Pos = static_cast<int>(Text.size());
  SkipSeparator = false;
  // Text running out inside a quote or right after # discards the whole token, including parts
  // already read. After a closing quote or a digit the token is kept.
  if (state == State::InQuote || state == State::AfterHash) Token.clear();
  else if (state == State::InCode) Token += static_cast<char>(value);
}

bool IsNameChar(char ch)
{
  const unsigned char c = static_cast<unsigned char>(ch);
  // The unsigned value makes bytes from 128 up count as name characters. The gap at '=' is what
  // splits a name from its value.
  return c == '(' || c == ')' || c == '*' || (c >= '0' && c <= '<') || c >= '>';
}

constexpr size_t kNoItem = std::string::npos;

// Index of the separator that ends a value starting at S[i], S.size() when S ends it, kNoItem
// when the value is malformed.
size_t ScanValueEnd(const std::string& S, size_t i, std::string_view Separators)
{
  auto isSep = [&](char c) { return CharInStr(c, Separators); };
  const size_t n = S.size();
  if (i == n || isSep(S[i])) return i;
  if (S[i] == '(') {
    const size_t close = S.find(')', i + 1);
    if (close == std::string::npos) return kNoItem;
    // The first ) closes the value, and only a separator or the end may follow it.
    if (close + 1 == n || isSep(S[close + 1])) return close + 1;
    return kNoItem;
  }
  if (S[i] != '"' && S[i] != '#') {
    while (i < n && !isSep(S[i])) ++i;
    return i;
  }
  enum class State { InQuote, AfterQuote, InCode };
  State state = S[i] == '"' ? State::InQuote : State::InCode;
  for (++i; i < n; ++i) {
    const char c = S[i];
    switch (state) {
    case State::InQuote:
      if (c == '"') state = State::AfterQuote;
      break;
    case State::AfterQuote:
    case State::InCode:
      // Quoted and coded parts may alternate: for "a"#13,b scanned from 0, the comma at index 6 is
      // returned.
      if (isSep(c)) return i;
      if (c == '"') state = State::InQuote;
      else if (c == '#') state = State::InCode;
      else if (state == State::AfterQuote || !IsAsciiDigit(c)) return kNoItem;
      break;
    }
  }
  return state == State::InQuote ? kNoItem : n;
}

bool IsHeader(const std::string& trimmed) { return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']'; }

std::string HeaderName(const std::string& trimmed) { return trimmed.substr(1, trimmed.size() - 2); }

std::string KeyOf(const std::string& trimmed)
{
  // Leading = signs are skipped, so ==a=b has the key a. A line without a later = is its own key.
  const size_t start = trimmed.find_first_not_of('=');
  if (start == std::string::npos) return {};
  const size_t eq = trimmed.find('=', start);
  return trimmed.substr(start, eq == std::string::npos ? std::string::npos : eq - start);
}

// Index of the next header line after `from`, or the end of the list.
size_t SectionEnd(const std::vector<std::string>& lines, size_t from)
{
  for (size_t k = from + 1; k < lines.size(); ++k)
    if (IsHeader(TrimControls(lines[k]))) return k;
  return lines.size();
}

} // namespace

void NextTokenEx(int& Pos, std::string_view Text, std::string_view Separators, std::string& Token,
                 bool& SkipSeparator)
{
  Token.clear();
  size_t i = TokenIndex(Pos);
  // At the end of the text the token is empty, while Pos and SkipSeparator stay as given.
  if (i >= Text.size()) return;
  const char first = Text[i++];
  if (first == '"' || first == '#') return ReadLiteralToken(Pos, i, first, Text, Separators, Token, SkipSeparator);
  if (first == '(') {
    // Parentheses do not nest: the first ) ends the token, and without one the rest of the text is
    // taken.
    const size_t close = Text.find(')', i);
    if (close == std::string_view::npos) {
      Token = std::string(Text.substr(i));
      Pos = static_cast<int>(Text.size());
      return;
    }
    Token = std::string(Text.substr(i, close - i));
    i = close + 1;
    if (SkipSeparator) {
      if (i < Text.size() && CharInStr(Text[i], Separators)) ++i;
      else SkipSeparator = false;
    }
    Pos = static_cast<int>(i);
    return;
  }
  const size_t start = i - 1;
  size_t end = start;
  while (end < Text.size() && !CharInStr(Text[end], Separators)) ++end;
  Token = std::string(Text.substr(start, end - start));
  if (end == Text.size()) {
    Pos = static_cast<int>(end);
    SkipSeparator = false;
    return;
  }
  // Without skipping, a separator at Pos yields an empty token and Pos stays put, so a loop must
  // step over it itself. With skipping, a,,b yields a, an empty token and b.
  Pos = static_cast<int>(SkipSeparator ? end + 1 : end);
}

void NextToken(int& Pos, std::string_view Text, std::string& Token)
{
  NextTokenBy(Pos, Text, kStandardSeparators, Token);
}

void NextTokenBy(int& Pos, std::string_view Text, std::string_view Separators, std::string& Token)
{
  // The flag's result is dropped here; a caller that must know whether a separator was consumed
  // needs NextTokenEx.
  bool skip = true;
  NextTokenEx(Pos, Text, Separators, Token, skip);
}

void CutTokenEx(std::string& S, bool& SkipSeparator, std::string_view Separators, std::string& Token)
{
  // Token must be a different string from S, since it is cleared before S is read.
  int pos = 0;
  NextTokenEx(pos, S, Separators, Token, SkipSeparator);
  S.erase(0, static_cast<size_t>(pos));
}

void CutToken(std::string& S, std::string& Token) { CutTokenBy(S, true, kStandardSeparators, Token); }

void CutTokenBy(std::string& S, bool SkipSeparator, std::string_view Separators, std::string& Token)
{
  CutTokenEx(S, SkipSeparator, Separators, Token);
}

void CutWord(std::string& S, std::string_view Chars, bool Cut, std::string& Token)
{
  size_t begin = 0;
  while (begin < S.size() && CharInStr(S[begin], Chars)) ++begin;
  size_t end = begin;
  while (end < S.size() && !CharInStr(S[end], Chars)) ++end;
  Token = S.substr(begin, end - begin);
  if (!Cut) return;
  // One character after the word goes with it: cutting a from " a  b" leaves " b".
  if (end < S.size()) S.erase(0, end + 1);
  else S.clear();
}

void CutNameValueEx(std::string& S, int& ValuePos, std::string_view Separators, std::string& Token)
{
  // Every early return leaves S uncut, Token empty and ValuePos at 1.
  Token.clear();
  ValuePos = 1;
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  const size_t blanks = i;
  if (i == n || !IsNameChar(S[i])) return;
  // Separators are tested only after the name characters run out, so one that is itself a name
  // character, such as a semicolon, does not end a name.
  const size_t nameStart = i;
  while (i < n && IsNameChar(S[i])) ++i;
  size_t end;
  int valuePos;
  if (i == n) {
    end = n;
    valuePos = 1 - static_cast<int>(blanks);
  } else if (CharInStr(S[i], Separators)) {
    end = i;
    valuePos = static_cast<int>(i - nameStart) + 1;
  } else if (S[i] == '=') {
    // Counts from 1 within Token: ab=5,c cuts ab=5 with ValuePos 4 and leaves c.
    valuePos = static_cast<int>(i + 1 - nameStart) + 1;
    end = ScanValueEnd(S, i + 1, Separators);
    if (end == kNoItem) return;
  } else {
    return;
  }
  Token = S.substr(nameStart, end - nameStart);
  ValuePos = valuePos;
  if (end < n) S.erase(0, end + 1);
  else S.clear();
}

void CutNameValue(std::string& S, int& ValuePos, std::string& Token) { CutNameValueEx(S, ValuePos, " ,", Token); }

std::string TextToLiteralEx(std::string_view S, bool KeepControls)
{
  std::string literal;
  bool quoted = false;
  // Quotes are closed before a code and reopened after it, so ab, CR, LF, c becomes "ab"#13#10"c".
  for (const char c : S) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code >= 32) {
      if (!quoted) literal += '"';
      quoted = true;
      literal += c;
      if (c == '"') literal += '"';
      continue;
    }
    if (code != 13 && code != 10 && !KeepControls) continue;
    if (quoted) literal += '"';
    quoted = false;
    literal += '#';
    literal += std::to_string(code);
  }
  if (quoted) literal += '"';
  return literal;
}

std::string TextToLiteral(std::string_view S) { return TextToLiteralEx(S, false); }

std::string LiteralToText(std::string_view Literal)
{
  // A character that fits no element ends the decoding, and the text gathered so far is returned.
  enum class State { Start, InQuote, AfterQuote, AfterHash, Decimal, Hex };
  State state = State::Start;
  unsigned value = 0;
  int digits = 0;
  std::string text;
  for (const char c : Literal) {
    switch (state) {
    case State::Start:
      if (c == '"') state = State::InQuote;
      else if (c == '#') state = State::AfterHash;
      else {
        // Text without an opening quote is taken as if one had been read.
        text += c;
        state = State::InQuote;
      }
      continue;
    case State::InQuote:
      if (c == '"') state = State::AfterQuote;
      else text += c;
      continue;
    case State::AfterQuote:
      if (c == '"') {
        text += '"';
        state = State::InQuote;
      } else if (c == '#') {
        state = State::AfterHash;
      } else {
        return text;
      }
      continue;
    case State::AfterHash:
      if (c == '$') {
        state = State::Hex;
        value = 0;
        digits = 0;
      } else if (HexValue(c) < 16) {
        state = State::Decimal;
        value = static_cast<unsigned>(HexValue(c));
        digits = 1;
      } else {
        return text;
      }
      continue;
    case State::Decimal:
    case State::Hex: {
      const bool decimal = state == State::Decimal;
      if (HexValue(c) < 16) {
        value = value * (decimal ? 10 : 16) + static_cast<unsigned>(HexValue(c));
        // A code is complete after three decimal or two hexadecimal digits, and what follows
        // starts a new element: #$41B gives AB, the B entering through State::Start.
        if (++digits == (decimal ? 3 : 2)) {
          text += static_cast<char>(value & 0xFF);
          state = State::Start;
        }
        continue;
      }
      // Another character ends the code and is read as the next element's start.
      text += static_cast<char>(value & 0xFF);
      if (c == '#') state = State::AfterHash;
      else if (c == '"') state = State::InQuote;
      else return text;
      continue;
    }
    }
  }
  if (state == State::Decimal || state == State::Hex) text += static_cast<char>(value & 0xFF);
  return text;
}

bool MergeIniLines(std::vector<std::string>& Target, const std::vector<std::string>& Source, bool Replace,
                   const std::vector<std::string>& Excluded)
{
  // Target and Source must be different lists, since insertions move Target's elements. Source
  // lines before its first header, or under an excluded one, are ignored.
  bool changed = false;
  bool inSection = false;
  size_t header = 0, insertAt = 0;
  for (const std::string& line : Source) {
    const std::string trimmed = TrimControls(line);
    if (trimmed.empty()) continue;
    if (IsHeader(trimmed)) {
      const std::string name = HeaderName(trimmed);
      inSection = true;
      for (const std::string& pattern : Excluded)
        if (MatchWildcard(pattern, name)) inSection = false;
      if (!inSection) continue;
      size_t found = Target.size();
      for (size_t k = 0; k < Target.size() && found == Target.size(); ++k) {
        const std::string t = TrimControls(Target[k]);
        if (IsHeader(t) && HeaderName(t) == name) found = k;
      }
      if (found == Target.size()) {
        // A blank line goes before a new section unless Target is empty or already ends with one.
        if (!Target.empty() && !TrimControls(Target.back()).empty()) Target.emplace_back();
        Target.push_back("[" + name + "]");
        changed = true;
        header = insertAt = Target.size() - 1;
      } else {
        header = insertAt = found;
        const size_t end = SectionEnd(Target, found);
        // insertAt ends on the section's last filled line, so new keys go above the blank lines
        // before the next header.
        for (size_t k = found + 1; k < end; ++k)
          if (!TrimControls(Target[k]).empty()) insertAt = k;
      }
      continue;
    }
    if (!inSection) continue;
    const std::string key = KeyOf(trimmed);
    size_t match = Target.size();
    if (!key.empty()) {
      // The end is looked up afresh because insertions shift it. The first line with the key wins.
      const size_t end = SectionEnd(Target, header);
      for (size_t k = header + 1; k < end && match == Target.size(); ++k) {
        const std::string t = TrimControls(Target[k]);
        if (!t.empty() && KeyOf(t) == key) match = k;
      }
    }
    if (match == Target.size()) {
      // With Replace each new key goes directly under the header, so a run of them ends up
      // reversed. Merging y=2, z=3 into a section holding x=1 gives z=3, y=2, x=1 with Replace and
      // x=1, y=2, z=3 without.
      const size_t at = Replace ? header + 1 : insertAt + 1;
      Target.insert(Target.begin() + static_cast<std::ptrdiff_t>(at), line);
      if (!Replace) insertAt = at; // keys keep their order
      else if (insertAt >= at) ++insertAt;
      changed = true;
    } else if (Replace && Target[match] != line) {
      Target[match] = line;
      changed = true;
    }
  }
  return changed;
}

std::vector<std::string> SplitTextLines(std::string_view text)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one line end, LF CR as two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A final line end adds no empty line: a followed by LF gives one line, just as a alone does.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}
