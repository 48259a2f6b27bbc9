// Readers of modem answers and text files on arbitrary bytes: no crash, no hang, and the round trips
// (UTF-16 through UTF-8, bytes through XML escapes and hexadecimal) give back what went in.
#include "foundation/DateText.h"
#include "foundation/DurationText.h"
#include "foundation/HexText.h"
#include "foundation/NumberText.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/RangeList.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlEscape.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool ok)
{
  if (!ok) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);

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

  HexTextToBytes(text);
  Check(HexToBytes(BytesToHex(text)) == text);
  Check(XmlUnescape(XmlEscape(text)) == text.substr(0, text.find('\0')));
  XmlTextToWide(text);

  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  std::u16string nonZero;
  for (char16_t unit : wide) {
    if (unit != 0) nonZero += unit;
  }
  Check(Utf8ToWide(WideToUtf8(nonZero)) == nonZero);
  for (int pos = 1; static_cast<size_t>(pos) <= text.size();) {
    const int before = pos;
    NextUtf8Char(pos, text);
    Check(pos > before);
  }
  return 0;
}
