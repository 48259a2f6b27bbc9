// Loads arbitrary bytes as a raw image file into an image with a small memory map.
#include "FuzzScaffold.h"
#include "model/VESGroups.h"
#include "model/VSettingByte.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  fuzz::ModelRig rig(2048);
  {
    VSettingTop& root = rig.root;
    VConfigByteArray& image = rig.image;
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
  return 0;
}
