// Reads arbitrary bytes as the region of the device-wide user table with two subsets and an action
// list, then lays the result out again.
#include "FuzzScaffold.h"
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The first byte modulo 6 chooses the table's first constructor argument, so 8 gives 2; the bytes
// after it become the image. Both subsets and the action list refer to that one table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  fuzz::QuietNotes quiet;
  fuzz::ModelRig rig(8192);
  {
    VSettingTop& root = rig.root;
    VConfigByteArray& image = rig.image;
    auto& table = root.Add(std::make_unique<VMostGlobalUserList>(uint8_t(data[0] % 6), nullptr));
    auto& notify = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "k", "c"));
    auto& config = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "k", "c"));
    config.WarnEmptyCodes = true;
    auto& list = root.Add(std::make_unique<VActionList>(nullptr, 0x0101, table, "k", 1, "%1"));
    // Settings are read in the order they are registered: each address word directly before its
    // own record, and the action list's reference ahead of the table and the list's body.
    image.Root().addSubSetting(notify.GetEep()->GetAddrWord());
    image.Root().addSubSetting(notify.GetEep());
    image.Root().addSubSetting(config.GetEep()->GetAddrWord());
    image.Root().addSubSetting(config.GetEep());
    image.Root().addSubSetting(list.GetRef());
    image.Root().addSubSetting(table.GetEep());
    image.Root().addSubSetting(list.GetBody());
    rig.Show(fuzz::Text(data + 1, size - 1));
    // A negative result means the bytes were refused, so only an image that was interpreted gets
    // laid out.
    if (image.Interpret() >= 0) image.LayoutSettings(false, false);
  }
  return 0;
}
