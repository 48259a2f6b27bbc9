#pragma once
// Text helpers of the AT command set: the modems take commands in any case, and compare ASCII only.
#include <cstddef>
#include <string>

namespace attext {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kCtrlZ = 0x1A;  // ends an SMS text
constexpr char kEsc = 0x1B;    // cancels an SMS text

// s with a-z raised to A-Z.
inline std::string Upper(std::string s)
{
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Whether s holds head (in capitals) at position at, in any case.
inline bool HeadIs(const std::string& s, size_t at, const char* head)
{
  for (size_t i = 0; head[i]; ++i) {
    if (at + i >= s.size()) return false;
    const char c = s[at + i];
    if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != head[i]) return false;
  }
  return true;
}
inline bool HeadIs(const std::string& s, const char* head) { return HeadIs(s, 0, head); }

// A row of a peripheral's answer table: the prefix of an answer line and the member that reads it.
template <class Read>
struct AnswerRow {
  const char* prefix;
  Read read;
};

// Drops the pulse or tone mark in front of a dialled number.
inline void DropDialModifier(std::string& s)
{
  if (!s.empty() && (s[0] == 'P' || s[0] == 'T' || s[0] == 'p' || s[0] == 't')) s.erase(0, 1);
}

// Whether a byte ends a line: modems end lines in CR LF, CR alone (with S4 or an output
// translation), CR CR LF or LF alone, and every part of the modem reads them alike.
inline bool IsLineEnd(char c) { return c == kCr || c == kLf; }

// A received unit as a whole line ending in CR LF, whichever of those ends it came with. Text without a line end (a
// prompt, an escape) stays as it is.
inline std::string WithLineEnd(std::string unit)
{
  if (unit.empty() || (unit.back() != kCr && unit.back() != kLf)) return unit;
  while (!unit.empty() && (unit.back() == kCr || unit.back() == kLf)) unit.pop_back();
  return unit + "\r\n";
}

// The verbose text of a numeric result code (V0), as the verbose form's line; empty for a code of
// no final result.
inline std::string VerboseResult(const std::string& code)
{
  static const char* const kTexts[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY",
                                       "NO ANSWER"};
  if (code.size() != 1 || code[0] < '0' || code[0] > '8' || code[0] == '5') return {};
  return std::string(kTexts[code[0] - '0']) + "\r\n";
}

} // namespace attext
