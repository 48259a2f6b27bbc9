// The text forms of the control bindings on arbitrary bytes (XML element texts and device memory):
// no crash, no hang, and every value a reader gives is one its writer can show and read back.
#include "FuzzScaffold.h"
#include "foundation/DurationText.h"
#include "model/BindingForms.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(fuzz::Text(data, size));
  bool error = false;
  const uint8_t first = size ? data[0] : 0;

  const uint8_t vp = ValidityPeriodTextToByte(text, "wYMDhms", error);
  Check(ValidityPeriodTextToByte(ValidityPeriodByteToText(vp, "wYMDhms"), "wYMDhms", error) == vp && !error);
  // A period a file gives, written under any of the languages, reads back the same under another.
  const uint8_t fileVp = ValidityPeriodFileTextToByte(text, "tRMDhms", error);
  for (std::string_view letters : kLanguagesTimeUnitNames)
    Check(ValidityPeriodFileTextToByte(ValidityPeriodByteToText(fileVp, letters), "wYMDhms", error) == fileVp && !error);
  IntervalTextToByte(text, first % 4, first, uint8_t(first | 0x80), first, " s", error);
  Interval2TextToByte(text, -50, 50, first, error);
  TenthsTextToByte(text, first, " V", error);
  BcdTextToByte(text, 0, 99, first, error);
  ShrinkedTextToByte(ByteIntervalScale{0, 255, -100, 100, 1, ""}, text, error);
  SmsCentreTextToBytes(text, error);
  DeviceLanguageTextToBytes(text, error);
  MemoTextToBytes(text);

  // A string list from device memory shows as lines that read back as the same items, unless an
  // item is empty or holds a line break.
  const std::vector<std::string> items = StringListItems(text);
  bool plain = true;
  for (const std::string& item : items)
    plain = plain && !item.empty() && item.find_first_of("\r\n") == std::string::npos;
  if (plain) Check(StringListTextToBytes(StringListBytesToText(text)) == StringListFromItems(items));
  return 0;
}
