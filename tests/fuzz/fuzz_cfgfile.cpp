// Loads arbitrary bytes as a configuration document through the controller: the identity texts
// of its header, the module selection and the merge into the document.
#include "controller/ConfigurationFiles.h"
#include "controller/VUniModule.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static TKXADCdect* controller = new TKXADCdect(nullptr, ControllerServices{}, {});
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
  controller->LoadXml(stream);
  return 0;
}
