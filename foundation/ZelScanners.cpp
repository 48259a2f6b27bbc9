/*
 * Takes texts and byte data apart from the front: single characters, prefixes and suffixes,
 * integers, and stored strings. One group of functions moves a zero-based position through an
 * unchanged text, while the Cut functions erase what they read from the string itself. When
 * nothing matches, the position or string is left alone and the result is false or the caller's
 * default, except where a function notes otherwise. Comparisons without regard to case use the
 * upper-case table of the current language's code page, so their outcome can change with the
 * language.
 */
#include "foundation/ZelScanners.h"

#include "foundation/AsciiText.h"
#include "foundation/ZelLanguage.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <stdexcept>

namespace {

// The number readers stop once the value exceeds their limit. One more digit on a value within it
// gives at most 10000009 in decimal, so the accumulation cannot overflow.
constexpr int64_t kDecimalLimit = 1000000;
constexpr int64_t kHexLimit = 0x10000000;

// Rejects a negative position before the conversion, which would turn -1 into a huge offset.
size_t Index(int Pos)
{
  if (Pos < 0) throw std::invalid_argument("negative text position");
  return static_cast<size_t>(Pos);
}

// The value of c as a digit of any base up to 16, or 99 for a non-digit.
int DigitValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // 99 is above every base, so the test "digit < base" also ends the scan at a non-digit.
  return 99;
}

const std::array<char, 256>& CurrentUpperCase() { return UpperCaseTable(VZelLanguage::CodePageOf(-1)); }

// Needs text to have at least as many characters as sub, since only the length of sub is checked
// here. With upperSub false, sub must already be in upper case: "ab" matches "AB" but not "ab".
bool SameUpper(std::string_view text, std::string_view sub, bool upperSub)
{
  const std::array<char, 256>& upper = CurrentUpperCase();
  // The cast keeps characters above 127 from becoming negative indexes where char is signed.
  const auto up = [&upper](char c) { return upper[static_cast<uint8_t>(c)]; };
  for (size_t i = 0; i < sub.size(); ++i) {
    const char s = upperSub ? up(sub[i]) : sub[i];
    if (up(text[i]) != s) return false;
  }
  return true;
}

// Exact compares bytes, UpperText folds only the text and expects upper-case affixes, and UpperAll
// folds both sides.
enum class CaseRule { Exact, UpperText, UpperAll };

bool Same(std::string_view text, std::string_view sub, CaseRule rule)
{
  if (rule == CaseRule::Exact) return text == sub;
  return SameUpper(text, sub, rule == CaseRule::UpperAll);
}

// Common core of the StripPrefixSuffix functions. The prefix must stand at From and the suffix at
// the very end of Text. On success From moves to the start of the middle part, not behind it; on
// failure it stays and Middle becomes empty.
bool StripCore(int& From, std::string_view Text, std::string_view Prefix, std::string& Middle, std::string_view Suffix,
               CaseRule rule)
{
  const size_t from = Index(From);
  // The first test keeps the subtraction from wrapping. The second stops prefix and suffix from
  // sharing characters: "aba" does not match "ab" with "ba", as 3 is less than 4.
  const bool match = from <= Text.size() && Text.size() - from >= Prefix.size() + Suffix.size() &&
                     Same(Text.substr(from, Prefix.size()), Prefix, rule) &&
                     Same(Text.substr(Text.size() - Suffix.size()), Suffix, rule);
  if (!match) {
    Middle.clear();
    return false;
  }
  const size_t start = from + Prefix.size();
  Middle = std::string(Text.substr(start, Text.size() - Suffix.size() - start));
  From = static_cast<int>(start);
  return true;
}

} // namespace

char ZelUpperChar(char Ch) { return CurrentUpperCase()[static_cast<uint8_t>(Ch)]; }

// Set ends at its first null character, as a C string does, and a null character belongs to no
// set.
bool CharInStr(char Ch, std::string_view Set)
{
  if (Ch == '\0') return false;
  const size_t end = Set.find('\0');
  return Set.substr(0, end).find(Ch) != std::string_view::npos;
}

// The result counts from 1 so that 0 can mean "not found": 'b' in "abcb" gives 4. The positions
// taken by the other functions count from 0.
int LastCharPos(char Ch, std::string_view S)
{
  const size_t p = S.rfind(Ch);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

char NextChar(int& Pos, std::string_view Text)
{
  const size_t i = Index(Pos);
  // A null character inside Text gives the same result as the end, but there Pos moves on.
  if (i >= Text.size()) return '\0';
  ++Pos;
  return Text[i];
}

void SkipChars(int& Pos, std::string_view Text, std::string_view Set)
{
  size_t i = Index(Pos);
  while (i < Text.size() && CharInStr(Text[i], Set)) ++i;
  if (i > Index(Pos)) Pos = static_cast<int>(i);
}

char TakeFirstChar(std::string& S, bool Cut)
{
  // An empty string yields '!' rather than a null character.
  if (S.empty()) return '!';
  const char c = S.front();
  if (Cut) S.erase(0, 1);
  return c;
}

bool StartsWith(std::string_view S, std::string_view Prefix) { return S.starts_with(Prefix); }

bool MatchStrAt(int& Pos, std::string_view Text, std::string_view Sub, bool Advance)
{
  const size_t i = Index(Pos);
  // Pos may equal the length of Text, where just an empty Sub matches. The length test must
  // precede the comparison.
  if (i > Text.size() || Text.size() - i < Sub.size() || Text.substr(i, Sub.size()) != Sub) return false;
  if (Advance) Pos = static_cast<int>(i + Sub.size());
  return true;
}

// Sub has to be given in upper case, because only Text is folded.
bool MatchTextAt(int& Pos, std::string_view Text, std::string_view Sub, bool Advance)
{
  const size_t i = Index(Pos);
  if (i > Text.size() || Text.size() - i < Sub.size() || !SameUpper(Text.substr(i), Sub, false)) return false;
  if (Advance) Pos = static_cast<int>(i + Sub.size());
  return true;
}

bool CutPrefix(std::string& S, std::string_view Prefix) { return CutPrefixIf(S, Prefix, true); }

bool CutPrefixStr(std::string& S, const std::string& Prefix) { return CutPrefixIf(S, Prefix, true); }

// With Cut false this is a plain test that leaves S as it was.
bool CutPrefixIf(std::string& S, std::string_view Prefix, bool Cut)
{
  if (!StartsWith(S, Prefix)) return false;
  if (Cut) S.erase(0, Prefix.size());
  return true;
}

// Unlike the variants below, this one starts at the caller's From and hands the new position back.
void StripPrefixSuffixAt(int& From, std::string_view Text, std::string_view Prefix, std::string& Middle,
                         bool& NoMatch, std::string_view Suffix)
{
  NoMatch = !StripCore(From, Text, Prefix, Middle, Suffix, CaseRule::Exact);
}

bool StripPrefixSuffix(std::string_view Text, std::string_view Prefix, std::string_view Suffix, std::string& Middle)
{
  int from = 0;
  return StripCore(from, Text, Prefix, Middle, Suffix, CaseRule::Exact);
}

bool StripPrefixSuffixEx(std::string_view Text, std::string_view Prefix, std::string_view Suffix, std::string& Middle,
                         bool& NoMatch)
{
  NoMatch = !StripPrefixSuffix(Text, Prefix, Suffix, Middle);
  return !NoMatch;
}

bool StripPrefixSuffixText(std::string_view Text, std::string_view Prefix, std::string_view Suffix,
                           std::string& Middle)
{
  int from = 0;
  return StripCore(from, Text, Prefix, Middle, Suffix, CaseRule::UpperText);
}

bool StripPrefixSuffixTextEx(std::string_view Text, std::string_view Prefix, std::string_view Suffix,
                             std::string& Middle, bool& NoMatch)
{
  NoMatch = !StripPrefixSuffixText(Text, Prefix, Suffix, Middle);
  return !NoMatch;
}

bool StripPrefixSuffixIgnoreCase(std::string_view Text, std::string_view Prefix, std::string_view Suffix,
                                 std::string& Middle, bool& NoMatch)
{
  int from = 0;
  NoMatch = !StripCore(from, Text, Prefix, Middle, Suffix, CaseRule::UpperAll);
  return !NoMatch;
}

void CutSpaces(std::string& S, std::string_view Set)
{
  int pos = 0;
  SkipChars(pos, S, Set);
  S.erase(0, static_cast<size_t>(pos));
}

void CutBlanks(std::string& S) { CutSpaces(S, " \t"); }

std::string TrimControls(std::string_view S)
{
  // The blank, 32, counts as a control here. Without the unsigned cast, letters above 127 could be
  // negative and would be trimmed too.
  auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t b = 0, e = S.size();
  while (b < e && isControl(S[b])) ++b;
  while (e > b && isControl(S[e - 1])) --e;
  return std::string(S.substr(b, e - b));
}

// Reads an optional minus and decimal digits. A lone "-" gives Default and leaves Pos before the
// sign, as Pos is written only after a digit was found.
int NextInteger(int& Pos, std::string_view Text, int Default, bool Advance)
{
  size_t i = Index(Pos);
  const bool negative = i < Text.size() && Text[i] == '-';
  if (negative) ++i;
  int64_t value = 0;
  bool any = false;
  while (i < Text.size() && IsAsciiDigit(Text[i])) {
    value = value * 10 + (Text[i] - '0');
    any = true;
    if (value > kDecimalLimit) break;
    ++i;
  }
  if (!any) return Default;
  if (Advance) Pos = static_cast<int>(i);
  return static_cast<int>(negative ? -value : value);
}

// A Base other than 8, 10 or 16 lets the text decide: "$1F" and "0x1F" give 31, "-$1F" gives -31,
// and unmarked digits are decimal. With an explicit base the markers are not recognised, so "0x1F"
// in base 16 reads 0 and stops at the x.
int NextIntegerBase(int& Pos, std::string_view Text, int Default, int Base)
{
  size_t i = Index(Pos);
  const bool negative = i < Text.size() && Text[i] == '-';
  if (negative) ++i;
  int base = Base;
  if (base != 8 && base != 10 && base != 16) {
    base = 10;
    if (i < Text.size() && Text[i] == '$') {
      base = 16;
      ++i;
    } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
  }
  // The hexadecimal limit allows a value to grow to eight digits, which still fit in 32 bits.
  const int64_t limit = base == 16 ? kHexLimit - 1 : kDecimalLimit;
  int64_t value = 0;
  bool any = false;
  while (i < Text.size() && DigitValue(Text[i]) < base) {
    value = value * base + DigitValue(Text[i]);
    any = true;
    if (value > limit) break;
    ++i;
  }
  if (!any) return Default;
  Pos = static_cast<int>(i);
  // Going through unsigned arithmetic lets eight hex digits keep their bit pattern, so FFFFFFFF
  // becomes -1, and negating cannot overflow.
  const uint32_t low = static_cast<uint32_t>(value);
  return static_cast<int>(negative ? 0u - low : low);
}

int CutInteger(std::string& S, int Default, bool Cut)
{
  int pos = 0;
  const int value = NextInteger(pos, S, Default, true);
  // Without digits pos is still 0, so nothing is erased.
  if (Cut) S.erase(0, static_cast<size_t>(pos));
  return value;
}

int CutInt(std::string& S, int Default) { return CutInteger(S, Default, true); }

int CutIntegerBase(std::string& S, int Default, int Base)
{
  if (Base != 0 && Base != 10 && Base != 16) throw std::invalid_argument("CutIntegerBase: base must be 0, 10 or 16");
  size_t i = 0;
  const bool negative = !S.empty() && S[0] == '-';
  if (negative) ++i;
  int base = Base;
  int64_t value = 0;
  bool any = false;
  while (i < S.size()) {
    const char c = S[i];
    // Base 0 means undecided. Leading zeros count as digits but settle nothing, a '$' or x selects
    // 16, and another digit selects 10. So "0x1F" gives 1 * 16 + 15 = 31, and "012" is decimal 12,
    // not octal.
    if (base == 0) {
      if (c == '0') {
        any = true;
        ++i;
        continue;
      }
      if (c == '$' || c == 'x' || c == 'X') {
        base = 16;
        ++i;
        continue;
      }
      if (!IsAsciiDigit(c)) break;
      // Falls through, so the digit that settled the base is also the first one added to the
      // value.
      base = 10;
    }
    if (DigitValue(c) >= base) break;
    value = value * base + DigitValue(c);
    any = true;
    if (value > kDecimalLimit) break;
    ++i;
  }
  // A marker without digits, such as "$", ends here with S untouched, sign and marker included.
  if (!any) return Default;
  S.erase(0, i);
  return static_cast<int>(negative ? -value : value);
}

// Reads up to a null character and puts Pos behind it. Without a terminator S is empty and Pos
// stays, which tells this case from a stored empty string, where Pos advances by one.
void NextZString(int& Pos, std::string_view Data, std::string& S)
{
  const size_t i = Index(Pos);
  const size_t zero = i < Data.size() ? Data.find('\0', i) : std::string_view::npos;
  if (zero == std::string_view::npos) {
    S.clear();
    return;
  }
  S = std::string(Data.substr(i, zero - i));
  Pos = static_cast<int>(zero + 1);
}

// The first byte is the length, 0 to 255: the bytes 3, 'a', 'b', 'c' give "abc" and move Pos by 4.
// S must not own the characters Data views, as it is cleared first.
void NextShortStr(int& Pos, std::string_view Data, std::string& S)
{
  S.clear();
  size_t i = Index(Pos);
  if (i >= Data.size()) return;
  const size_t length = static_cast<unsigned char>(Data[i]);
  ++i;
  // A string cut short is dropped whole, and Pos goes to the end so that later reads find nothing.
  if (Data.size() - i < length) {
    Pos = static_cast<int>(Data.size());
    return;
  }
  S = std::string(Data.substr(i, length));
  Pos = static_cast<int>(i + length);
}

// The end of the data raises an exception, since every byte value is a possible result and none is
// free to signal it.
unsigned char ReadStreamedByte(int& Pos, std::string_view Data)
{
  if (Pos < 0 || static_cast<size_t>(Pos) >= Data.size())
    throw std::runtime_error("ReadStreamedByte: reading after end of stream");
  return static_cast<unsigned char>(Data[static_cast<size_t>(Pos++)]);
}
