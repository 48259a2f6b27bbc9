// Readers of modem answers and text files on arbitrary bytes: no crash, no hang, and the round trips
// (UTF-16 through UTF-8, bytes through XML escapes and hexadecimal) give back what went in.
#include "FuzzScaffold.h"
#include "foundation/DateText.h"
#include "foundation/DurationText.h"
#include "foundation/HexText.h"
#include "foundation/NationalNumbers.h"
#include "foundation/NumberText.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/RangeList.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlEscape.h"

#include <cstddef>
#include <cstdint>
#include <string>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(fuzz::Text(data, size));

  std::string rest = text;
  bool bad = false;
  CutDateTime(rest, bad, "/.", ":", ", ", static_cast<int>(size % 3));
  Check(bad ? rest == text : rest.size() <= text.size());

  TextHMStoInt(text, bad, kDefaultTimeUnitNames, 7);
  TextToScaledInt(text, static_cast<int>(size % 4), bad, 0, false);
  TextToFloatDef(text, 0);

  std::string list;
  ParseRangeList(text, bad, list);
  Check(RangeListUnion(list, "") == list); // a parsed list is normalised
  RangeListSubtract(text, list);

  std::string number;
  int type = 0;
  if (ParsePhoneNumberArg(text, number, type)) {
    std::string arg;
    FormatPhoneNumberArg(number, type, arg);
  }

  // The one rule of numbers to call: cleaning twice changes nothing, and a number it lets through
  // is a leading "+" and digits, "*" and "#" only, so nothing else can reach a dial command.
  const std::string kept = NormalisePhoneText(text);
  Check(NormalisePhoneText(kept) == kept);
  std::string dial, refused;
  if (CheckDialNumber(text, dial, refused) == PhoneFault::None) {
    Check(dial.find_first_not_of("+0123456789*#") == std::string::npos);
    Check(dial.rfind('+') == std::string::npos || dial.rfind('+') == 0);
    Check(dial.find_first_of("0123456789") != std::string::npos);
  } else {
    Check(DialNumber(text, refused).empty() || !refused.empty());
  }
  // A national number made international: what comes out is the number's own tail, never longer.
  for (const char* country : {"7", "36", "39", "420"}) {
    std::string significant;
    if (SignificantNumberOf(country, text, significant)) Check(text.ends_with(significant) && !significant.empty());
  }

  HexTextToBytes(text);
  Check(HexToBytes(BytesToHex(text)) == text);
  // A NUL has no character in XML: its reference reads back as U+FFFD.
  std::string unescaped;
  for (char c : text) unescaped += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
  Check(XmlUnescape(XmlEscape(text)) == unescaped);
  XmlTextToWide(text);

  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  // UTF-16 without NULs comes back through UTF-8 as it went, but for a surrogate half without its
  // partner: that is no character and comes back as U+FFFD.
  std::u16string nonZero, wellFormed;
  for (char16_t unit : wide) {
    if (unit != 0) nonZero += unit;
  }
  for (size_t i = 0; i < nonZero.size(); ++i) {
    const char16_t unit = nonZero[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < nonZero.size() && nonZero[i + 1] >= 0xDC00 && nonZero[i + 1] <= 0xDFFF) {
      wellFormed += unit;
      wellFormed += nonZero[++i];
    } else {
      wellFormed += high || low ? u'\uFFFD' : unit;
    }
  }
  Check(Utf8ToWide(WideToUtf8(nonZero)) == wellFormed);
  for (int pos = 1; static_cast<size_t>(pos) <= text.size();) {
    const int before = pos;
    NextUtf8Char(pos, text);
    Check(pos > before);
  }
  return 0;
}
