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

bool IsAssignedCountryCode(std::string_view digits)
{
  // Zone by zone; a three-digit code is listed under its first two digits.
  static constexpr std::string_view kCodes[] = {
      "1", "7", "20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41", "43", "44", "45", "46", "47",
      "48", "49", "51", "52", "53", "54", "55", "56", "57", "58", "60", "61", "62", "63", "64", "65", "66", "81",
      "82", "84", "86", "90", "91", "92", "93", "94", "95", "98",
      "211", "212", "213", "216", "218", "220", "221", "222", "223", "224", "225", "226", "227", "228", "229",
      "230", "231", "232", "233", "234", "235", "236", "237", "238", "239", "240", "241", "242", "243", "244",
      "245", "246", "247", "248", "249", "250", "251", "252", "253", "254", "255", "256", "257", "258", "260",
      "261", "262", "263", "264", "265", "266", "267", "268", "269", "290", "291", "297", "298", "299",
      "350", "351", "352", "353", "354", "355", "356", "357", "358", "359", "370", "371", "372", "373", "374",
      "375", "376", "377", "378", "379", "380", "381", "382", "383", "385", "386", "387", "389",
      "420", "421", "423",
      "500", "501", "502", "503", "504", "505", "506", "507", "508", "509", "590", "591", "592", "593", "594",
      "595", "596", "597", "598", "599",
      "670", "672", "673", "674", "675", "676", "677", "678", "679", "680", "681", "682", "683", "685", "686",
      "687", "688", "689", "690", "691", "692",
      "850", "852", "853", "855", "856", "880", "886",
      "960", "961", "962", "963", "964", "965", "966", "967", "968", "970", "971", "972", "973", "974", "975",
      "976", "977", "992", "993", "994", "995", "996", "998"};
  for (const std::string_view code : kCodes)
    if (digits == code) return true;
  return false;
}

namespace {

bool IsPhoneSeparator(char ch)
{
  return ch == ' ' || ch == '\t' || ch == '-' || ch == '.' || ch == '/' || ch == '(' || ch == ')';
}

// What comes before is "+" or "00" and a country code: the "(0)" after it is the trunk 0 left out.
bool AfterCountryCode(std::string_view kept)
{
  if (kept.substr(0, 1) == "+") kept.remove_prefix(1);
  else if (kept.substr(0, 2) == "00") kept.remove_prefix(2);
  else return false;
  return IsAssignedCountryCode(kept);
}

std::string WithoutPhoneSeparators(std::string_view text)
{
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) == "(0)" && AfterCountryCode(kept)) i += 2;
    else if (!IsPhoneSeparator(text[i])) kept += text[i];
  }
  return kept;
}

// The length of the UTF-8 character starting at `at` (a stray byte counts alone).
size_t CharacterLength(std::string_view s, size_t at)
{
  size_t n = 1;
  if (uint8_t(s[at]) >= 0xC0)
    while (at + n < s.size() && (uint8_t(s[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

} // namespace

std::string NormalisePhoneText(std::string_view text)
{
  std::string kept = WithoutPhoneSeparators(text);
  if (kept.size() > 2 && kept[0] == '0' && kept[1] == '0') kept.replace(0, 2, "+");
  return kept;
}

PhoneFault CallNumberFault(std::string_view number, std::string& refused)
{
  refused.clear();
  bool digit = false;
  for (size_t i = 0; i < number.size();) {
    const size_t n = CharacterLength(number, i);
    const std::string_view c = number.substr(i, n);
    const char ch = c[0];
    if (ch >= '0' && ch <= '9') digit = true;
    const bool kept = n == 1 && ((ch >= '0' && ch <= '9') || ch == '*' || ch == '#' || (ch == '+' && i == 0));
    // A NUL is a character too: find() of a std::string_view would take it whole.
    if (!kept && refused.find(std::string(c)) == std::string::npos) refused += c;
    i += n;
  }
  if (!refused.empty()) return PhoneFault::Characters;
  if (number.empty()) return PhoneFault::Empty;
  const size_t first = number[0] == '+' ? 1 : 0;
  if (first < number.size() && (number[first] == '*' || number[first] == '#')) return PhoneFault::ServiceCode;
  return digit ? PhoneFault::None : PhoneFault::NoDigit;
}

PhoneFault CheckDialNumber(std::string_view typed, std::string& dial, std::string& refused)
{
  dial = WithoutPhoneSeparators(typed);
  return CallNumberFault(dial, refused);
}

std::string DialNumber(std::string_view typed, std::string& refused)
{
  std::string dial;
  const PhoneFault fault = CheckDialNumber(typed, dial, refused);
  return fault == PhoneFault::None || fault == PhoneFault::Characters ? dial : std::string();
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
