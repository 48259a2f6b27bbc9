// Reads arbitrary bytes as the analog records and table pools of an image (first byte even) or as the
// analog elements of a configuration file (first byte odd), then lays the result out again.
#include "FuzzScaffold.h"
#include "tests/analog/AnalogRig.h"
#include "tests/model/FakeServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  if (size == 0) return 0;
  kxtest::FakeServices services;
  kxtest::AinRig rig({0, 1, 2, 3, 5, 7}, (data[0] & 2) != 0, {-1, -1, -1, -1, -1, 7}, 2);
  services.controller.root = &rig.Root;
  if (data[0] & 1) {
    const std::string inner(fuzz::Text(data + 1, size - 1));
    if (rig.LoadXml(kxtest::AinRig::WrapConfiguration(inner))) rig.Accept();
  } else {
    // The image begins with the start addresses of the input and the output records.
    rig.LoadBytes(std::vector<uint8_t>(data + 1, data + size));
  }
  rig.Layout();
  rig.SaveXml();
  return 0;
}
