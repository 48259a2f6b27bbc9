// Loads arbitrary bytes as a configuration document through the controller: the identity texts
// of its header, the module selection, the merge into the document and, for an A4 identity, the
// settings taking their values, with every value that does not read reported in a bounded form.
#include "controller/ConfigurationFiles.h"
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static TKXADCdect* controller = new TKXADCdect(
      nullptr, ControllerServices{}, {ModuleClass{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                                       return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                                     }}});
  const std::string text(reinterpret_cast<const char*>(data), size);
  DeviceTextValue device;
  if (ParseDeviceText(text, device)) {
    DeviceTextValue again;
    if (!ParseDeviceText(DeviceText(device.typeCode, device.optionsByte, device.optionsText), again) ||
        again.typeCode != device.typeCode)
      __builtin_trap();
  }
  int major = 0, minor = 0;
  ParseVersionText(text, major, minor);
  QBuffer stream;
  stream.setData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  stream.open(QIODevice::ReadOnly);
  if (controller->LoadXml(stream))
    for (const TLoadProblem& p : controller->LoadProblems())
      if (p.where.empty() || p.text.size() > 43) __builtin_trap();
  return 0;
}
