#include "foundation/PhoneNumberArg.h"

#include "foundation/NationalNumbers.h"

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

size_t CountryCodeLength(std::string_view digits)
{
  // The codes are prefix-free: at most one of the first one, two or three digits is a code.
  for (size_t n = 1; n <= 3 && n <= digits.size(); ++n)
    if (IsAssignedCountryCode(digits.substr(0, n))) return n;
  return 0;
}

namespace {

bool IsPhoneSeparator(char ch)
{
  return ch == ' ' || ch == '\t' || ch == '-' || ch == '.' || ch == '/' || ch == '(' || ch == ')';
}

// Blanks that web pages and PDFs put between digit groups: the no-break space (U+00A0), the spaces
// of U+2000 to U+200A (figure, thin, hair ...), the narrow no-break space (U+202F), the medium
// mathematical space (U+205F) and the ideographic space (U+3000), in UTF-8; a lone 0xA0 byte after
// an ASCII one is the no-break space of the Windows code pages. The length of the blank at `at`, 0
// for none. A zero-width space (U+200B) is no blank: nothing shows that it is there. An interface
// text carries a character its code page lacks as SUB and four hexadecimal digits (platform/UiText).
size_t WideBlankLength(std::string_view s, size_t at)
{
  if (s[at] == '\x1A' && at + 5 <= s.size()) {
    const std::string_view unit = s.substr(at + 1, 4);
    const bool blank = (unit >= "2000" && unit <= "200A") || unit == "202F" || unit == "205F" || unit == "3000";
    return blank && unit.find_first_not_of("0123456789ABCDEF") == std::string_view::npos ? 5 : 0;
  }
  const auto byte = [&](size_t i) { return at + i < s.size() ? uint8_t(s[at + i]) : 0; };
  if (byte(0) == 0xC2 && byte(1) == 0xA0) return 2;
  if (byte(0) == 0xA0 && (at == 0 || uint8_t(s[at - 1]) < 0x80)) return 1;
  if (byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) <= 0x8A || byte(2) == 0xAF) && byte(2) >= 0x80) return 3;
  if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;
  if (byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;
  return 0;
}

// The country code after "+" or "00" at the start of kept, "" for none.
std::string_view CountryCodeOf(std::string_view kept)
{
  if (kept.substr(0, 1) == "+") kept.remove_prefix(1);
  else if (kept.substr(0, 2) == "00") kept.remove_prefix(2);
  else return {};
  return kept.substr(0, CountryCodeLength(kept));
}

// What comes before is "+" or "00" and a country code that drops its trunk 0 from abroad: the "(0)"
// after it is that 0, left out. Italy's "+39 (0)6" keeps it: the 0 is dialled from abroad.
bool AfterCountryCode(std::string_view kept)
{
  const std::string_view code = CountryCodeOf(kept);
  return !code.empty() && kept.size() == code.size() + (kept[0] == '+' ? 1 : 2) && !KeepsLeadingZero(code);
}

// A "/" after a whole number starts a second one ("777 123 456 / 603 111 222", as cards print a
// second phone); after an area code it only parts digit groups ("030 / 123 456 78"). No area code
// has seven digits.
bool StartsSecondNumber(std::string_view kept)
{
  size_t digits = 0;
  for (const char ch : kept) digits += ch >= '0' && ch <= '9';
  // The "00" counts as the "+" it becomes, a digit of neither number.
  if (kept.starts_with("00")) digits -= 2;
  return digits - CountryCodeOf(kept).size() >= 7;
}

std::string WithoutPhoneSeparators(std::string_view text)
{
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) == "(0)" && AfterCountryCode(kept)) i += 2;
    else if (text[i] == '/' && StartsSecondNumber(kept)) kept += '/';
    else if (!IsPhoneSeparator(text[i])) kept += text[i];
    // A blank is seen where it ends, in what is kept: dropping a separator may join one, and
    // cleaning twice must change nothing.
    for (const size_t n : {5, 3, 2, 1}) {
      if (kept.size() >= n && WideBlankLength(kept, kept.size() - n) == n) {
        kept.resize(kept.size() - n);
        break;
      }
    }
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
  bool digit = false, second = false, extension = false;
  for (size_t i = 0; i < number.size();) {
    const size_t n = CharacterLength(number, i);
    const std::string_view c = number.substr(i, n);
    const char ch = c[0];
    // "*" or "#" after a digit: an extension ("#12") or a code for the call answered, not dialled.
    if (digit && (ch == '*' || ch == '#')) extension = true;
    if (ch >= '0' && ch <= '9') digit = true;
    const bool kept = n == 1 && ((ch >= '0' && ch <= '9') || ch == '*' || ch == '#' || (ch == '+' && i == 0));
    // A "/" left by NormalisePhoneText parts two numbers.
    if (n == 1 && ch == '/') second = true;
    // A NUL is a character too: find() of a std::string_view would take it whole.
    else if (!kept && refused.find(std::string(c)) == std::string::npos) refused += c;
    i += n;
  }
  if (!refused.empty()) return PhoneFault::Characters;
  if (number.empty()) return PhoneFault::Empty;
  // "00" is the international prefix in the form a modem dials.
  const size_t first = number[0] == '+' ? 1 : number.size() > 2 && number.starts_with("00") ? 2 : 0;
  if (first < number.size() && (number[first] == '*' || number[first] == '#')) return PhoneFault::ServiceCode;
  if (second) return PhoneFault::SecondNumber;
  if (extension) return PhoneFault::Extension;
  if (!digit) return PhoneFault::NoDigit;
  if (first > 0 && CountryCodeLength(number.substr(first)) == 0) return PhoneFault::UnknownCountry;
  return PhoneFault::None;
}

PhoneFaultReason PhoneFaultReasonOf(PhoneFault fault)
{
  switch (fault) {
  case PhoneFault::NoDigit: return {"PhoneFaultNoDigit", "nemá žádnou číslici"};
  case PhoneFault::ServiceCode:
    return {"PhoneFaultServiceCode", "začíná „*“ nebo „#“, je to kód služby sítě, ne číslo k volání"};
  case PhoneFault::Extension:
    return {"PhoneFaultExtension", "za číslem je „*“ nebo „#“ s linkou, kterou zařízení nevytočí; zadejte číslo bez ní"};
  case PhoneFault::SecondNumber:
    return {"PhoneFaultSecondNumber", "jsou to dvě čísla oddělená „/“; zadejte jen jedno"};
  case PhoneFault::UnknownCountry: return {"PhoneFaultNoCountry", "za „+“ (nebo „00“) nestojí kód žádné země"};
  case PhoneFault::None:
  case PhoneFault::Empty:
  case PhoneFault::Characters: break;
  }
  return {"", ""};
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
