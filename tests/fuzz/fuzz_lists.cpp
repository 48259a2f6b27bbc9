// Reads arbitrary bytes as the list regions of the older layout (phone list, user table with its
// pools, two event records with their user lists), then lays the result out again.
#include "FuzzScaffold.h"
#include "lists/VGlobalUserList.h"
#include "lists/VPhoneList.h"
#include "lists/VUserList.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Builds the lists under one setting root, strings their image nodes into the layout, shows the
// input as that image and has it interpreted. Both user lists refer to the one user table, so the
// table is made first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  fuzz::ModelRig rig(2048);
  {
    VSettingTop& root = rig.root;
    VConfigByteArray& image = rig.image;
    auto& table = root.Add(std::make_unique<VGlobalUserList>(&root));
    auto& lh = root.Add(std::make_unique<VUserList>(&root, &table, "S", "K", "D", 0));
    auto& hl = root.Add(std::make_unique<VUserList>(&root, &table, "S", "K", "D", 1));
    auto& phones = root.Add(std::make_unique<VPhoneList>(&root, "S", "K", "D", 0));
    phones.GetEep()->AbsentWhenEmpty = false;
    VOneEvent eventLH(0x10, &lh, "lh"), eventHL(0x20, &hl, "hl");
    VESReserved r1(1), r2(1);
    // Each event record is a reserved field followed by the address word of its own user list,
    // which ties the record to that list's region.
    eventLH.addSubSetting(&r1);
    eventLH.addSubSetting(lh.GetEep()->GetAddrWord());
    eventHL.addSubSetting(&r2);
    eventHL.addSubSetting(hl.GetEep()->GetAddrWord());
    // The order here is the order in the image: six address words, the two event records, then the
    // eight regions those words belong to, with the user lists last.
    for (VEepSetting* node : std::initializer_list<VEepSetting*>{
             phones.GetEep()->GetAddrWord(), table.GetEep()->GetAddrWord(), table.GetNamesEep()->GetAddrWord(),
             table.GetPhonesEep()->GetAddrWord(), table.GetPrefixesEep()->GetAddrWord(),
             table.GetCodesEep()->GetAddrWord(), &eventLH, &eventHL, phones.GetEep(), table.GetEep(),
             table.GetNamesEep(), table.GetPhonesEep(), table.GetPrefixesEep(), table.GetCodesEep(), lh.GetEep(),
             hl.GetEep()})
      image.Root().addSubSetting(node);

    rig.Show(fuzz::Text(data, size));
    // A negative result means the image was not read, and then nothing is laid out.
    if (image.Interpret() >= 0) image.LayoutSettings(true, false);
  }
  return 0;
}
