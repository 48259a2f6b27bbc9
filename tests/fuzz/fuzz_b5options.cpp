// Reads arbitrary bytes as a B5 options text: the options read are always ones the device can have,
// the analog rows match the installed inputs, and the text composed of them reads back the same.
#include "FuzzScaffold.h"
#include "devices/b5/B5Options.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  b5::TB5Options o;
  o.Variant = size > 0 && data[0] & 1 ? 'D' : 'A';
  b5::ParseOptions(std::string(fuzz::Text(data, size)), o);
  fuzz::Check(o.Variant == 'A' || o.Variant == 'D');
  fuzz::Check(o.BoardText.empty() || o.BoardText == "2A" || o.BoardText == "4A");
  fuzz::Check(o.ExpansionText.empty() || o.ExpansionText == "7A");
  int installed = 0;
  for (int k = 0; k < b5::kAnalogInputCount; ++k) installed += b5::AnalogInstalled(b5::AnalogInputCode(k), o) ? 1 : 0;
  fuzz::Check(installed == o.AnalogCount());
  b5::TB5Options again;
  b5::ParseOptions(b5::ComposeOptions(o.Variant, o.BoardText, o.ExpansionText), again);
  fuzz::Check(again.Variant == o.Variant && again.BoardText == o.BoardText && again.ExpansionText == o.ExpansionText);
  return 0;
}
