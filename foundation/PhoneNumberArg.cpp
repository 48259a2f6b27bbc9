#include "foundation/PhoneNumberArg.h"

namespace {

std::string_view TrimBlanks(std::string_view s)
{
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

} // namespace

uint8_t PhoneDigitValue(char ch, uint8_t def)
{
  if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
  switch (ch) {
  case '*': return 10;
  case '#': return 11;
  case '+': case 'C': case 'c': case 'P': case 'p': return 12;
  case 'B': case 'b': return 13;
  case 'D': case 'd': return 14;
  default: return def;
  }
}

char PhoneDigitChar(int code)
{
  if (code >= 0 && code <= 9) return static_cast<char>('0' + code);
  switch (code) {
  case 10: return '*';
  case 11: return '#';
  case 12: return '+';
  case 13: return 'B';
  case 14: return 'D';
  default: return '?';
  }
}

namespace {

std::string WithoutPhoneSeparators(std::string_view text)
{
  std::string kept;
  kept.reserve(text.size());
  for (char ch : text)
    if (ch != ' ' && ch != '\t' && ch != '-' && ch != '.' && ch != '/' && ch != '(' && ch != ')') kept += ch;
  return kept;
}

bool Dialable(char c)
{
  return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+' || c == ',' || (c >= 'A' && c <= 'D') || c == 'P' ||
         c == 'T' || c == 'W' || c == '!' || c == '@';
}

} // namespace

std::string NormalisePhoneText(std::string_view text)
{
  std::string kept = WithoutPhoneSeparators(text);
  if (kept.size() > 2 && kept[0] == '0' && kept[1] == '0') kept.replace(0, 2, "+");
  return kept;
}

std::string DialNumber(std::string_view typed, std::string& refused)
{
  refused.clear();
  std::string number = WithoutPhoneSeparators(typed);
  for (const char c : number)
    if (!Dialable(c) && refused.find(c) == std::string::npos) refused.push_back(c);
  return number;
}

bool FormatPhoneNumberArg(std::string_view number, int numberType, std::string& arg)
{
  arg.clear();
  number = TrimBlanks(number);
  for (const char ch : number) {
    if (ch == '"' || static_cast<unsigned char>(ch) < 32) return false;
  }
  if (number.empty()) return true;
  std::string n(number);
  if (numberType == 145 && n.front() != '+') n.insert(0, 1, '+');
  // A semicolon would end the AT command and start another one.
  if (n.find_first_of(" ,;") != std::string::npos) n = '"' + n + '"';
  if (numberType != 0 && numberType != 129 && numberType != 145) n += ',' + std::to_string(numberType);
  arg = std::move(n);
  return true;
}

bool ParsePhoneNumberArg(std::string_view text, std::string& number, int& numberType)
{
  number.clear();
  numberType = 0;
  if (text.empty()) return true;
  numberType = 129;
  std::string_view rest;
  if (text.front() == '"') {
    const auto close = text.find('"', 1);
    if (close == std::string_view::npos || close == 1) return false;
    number = text.substr(1, close - 1);
    rest = text.substr(close + 1);
  } else {
    const auto comma = text.find(',');
    number = text.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : text.substr(comma);
  }
  number = std::string(TrimBlanks(number));
  if (!number.empty() && number.front() == '+') {
    number.erase(0, 1);
    numberType = 145;
  }
  if (rest.empty() || rest.front() != ',') return true;
  // The type is the number right after the comma; what follows it (further fields of a reply) is not ours.
  rest = TrimBlanks(rest.substr(1));
  int type = 0;
  std::size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && type <= 255; ++digits) {
    type = type * 10 + (rest[digits] - '0');
  }
  if (digits == 0 || type > 255) return false;
  numberType = type;
  return true;
}
