#include "lists/PhoneListText.h"

#include "foundation/PhoneNumberArg.h"
#include "foundation/ZelTokens.h"

#include <cstddef>

bool PhoneEditAccepts(char ch)
{
  // What a number to call may hold; the letters the memory could code are no part of a call.
  return static_cast<unsigned char>(ch) < 0x20 || (ch >= '0' && ch <= '9') || ch == '*' || ch == '#' || ch == '+';
}

std::string FormatPhoneLines(const std::vector<PhoneLine>& lines)
{
  std::string out;
  for (const PhoneLine& l : lines) out += l.Phone + '\t' + l.Extra1 + '\t' + l.Extra2 + "\r\n";
  return out;
}

namespace {
// Cuts the text up to the first of the separators (the separator is dropped); all of it when none.
std::string_view Cut(std::string_view& text, std::string_view separators)
{
  const size_t end = text.find_first_of(separators);
  const std::string_view token = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return token;
}
} // namespace

std::vector<PhoneLine> SplitPhoneLines(std::string_view text)
{
  std::vector<PhoneLine> lines;
  for (const std::string& each : SplitTextLines(text)) {
    std::string_view line = each;
    PhoneLine l;
    l.Phone = Cut(line, "\t");
    l.Extra1 = Cut(line, "\t");
    l.Extra2 = line;
    lines.push_back(std::move(l));
  }
  return lines;
}
