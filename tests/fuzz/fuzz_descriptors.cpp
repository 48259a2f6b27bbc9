// A descriptor file of the analog units as a user may leave it: read by the INI reader, each
// file kind's scale lines taken from it. Whatever the text, every input gets a scale whose range
// maps something, with decimals the edits can show, in well-formed UTF-8.
#include "FuzzScaffold.h"
#include "devices/adc-term/AnalogDescriptors.h"
#include "foundation/ZelIniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  fuzz::QuietNotes quiet;
  const VZelIniFile ini = VZelIniFile::FromBytes(fuzz::Text(data, size));
  for (const char* key : {"0", "4", "8", ""}) {
    const std::string value = ini.GetString("Analog Inputs", key, "-", 250);
    fuzz::Check(IsWellFormedUtf8(value));
    fuzz::Check(Utf8Prefix(value, 249) == value);
  }
  for (TAnalogDescriptorFile file :
       {TAnalogDescriptorFile::Cf19D382, TAnalogDescriptorFile::CfA2D380v1, TAnalogDescriptorFile::CfA3D380v1,
        TAnalogDescriptorFile::Cf19D382w, TAnalogDescriptorFile::Cf23D382, TAnalogDescriptorFile::Cf23D382w,
        TAnalogDescriptorFile::Cf30D382}) {
    const TAnalogScales scales = AnalogScalesFromIni(file, ini);
    fuzz::Check(int(scales.Inputs.size()) == AnalogDescriptorForm(file).Inputs);
    for (const TAnalogScale& s : scales.Inputs) {
      fuzz::Check(!AnalogScaleRangeUnusable(s));
      fuzz::Check(s.Decimals >= 0 && s.Decimals <= 6);
      fuzz::Check(IsWellFormedUtf8(s.UnitUtf8));
      fuzz::Check(s.ShownMin() != s.ShownMax());
    }
    AnalogScalesNotes(scales);
  }
  return 0;
}
