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

} // namespace attext
