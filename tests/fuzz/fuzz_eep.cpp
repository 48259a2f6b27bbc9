// Loads arbitrary bytes as a raw image file into an image with a small memory map.
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingByte.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class FuzzController : public IUniModule {
public:
  std::string DeviceName(uint32_t typeCode, const std::string&, uint16_t) override { return DeviceTypeText(typeCode); }
  void FixLoadedIdentity(VConfigByteArray_EEPROMid_&) override {}
  int Createeep(uint32_t, const std::string&, int, int, int, QIODevice*) override { return 0; }
  IPluggedMemoryMap* CurrentModule() override { return nullptr; }
  VSettingTop* SettingsRoot() override { return root; }
  VSettingVarByteArray* InternationalPrefix() override { return nullptr; }
  VSettingTop* root = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzController controller;
  const ModelServices previous = SetModelServices({nullptr, nullptr, &controller});
  {
    VSettingTop root;
    controller.root = &root;
    VConfigByteArray image;
    image.SetMemorySize(2048);
    auto& a = root.Add(std::make_unique<VSettingByte>());
    auto& b = root.Add(std::make_unique<VSettingByte>());
    b.MakeDependant<VSettingBitByte>();
    VESFixedByte marker(0x5A);
    VESGDakCRC crc("crc");
    VESGNewCRC2 crc2("crc2");
    VESGDakGroup placed("placed");
    VESG8Group list("list", 8, 3);
    VESReserved reserved(3);
    VESUsedLength2LH used;
    crc.addSubSetting(a.GetEep());
    crc2.addSubSetting(&reserved);
    placed.addSubSetting(b.GetEep());
    for (VEepSetting* node : std::initializer_list<VEepSetting*>{
             &marker, placed.GetAddressSetting(), list.GetStartAddressSetting(), list.GetEndAddressSetting(), &crc,
             &crc2, &used, &placed, &list})
      image.Root().addSubSetting(node);

    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (image.LoadEepFile(buffer)) image.LayoutSettings(true, false);
  }
  SetModelServices(previous);
  return 0;
}
