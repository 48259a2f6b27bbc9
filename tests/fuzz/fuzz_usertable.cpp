// Reads arbitrary bytes as the region of the device-wide user table with two subsets and an action
// list, then lays the result out again.
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"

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
  if (size < 1) return 0;
  FuzzController controller;
  const ModelServices previous = SetModelServices({nullptr, nullptr, &controller});
  {
    VSettingTop root;
    controller.root = &root;
    VConfigByteArray image;
    image.SetMemorySize(8192);
    auto& table = root.Add(std::make_unique<VMostGlobalUserList>(uint8_t(data[0] % 6), nullptr));
    auto& notify = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "k", "c"));
    auto& config = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "k", "c"));
    config.WarnEmptyCodes = true;
    auto& list = root.Add(std::make_unique<VActionList>(nullptr, 0x0101, table, "k", 1, "%1"));
    image.Root().addSubSetting(notify.GetEep()->GetAddrWord());
    image.Root().addSubSetting(notify.GetEep());
    image.Root().addSubSetting(config.GetEep()->GetAddrWord());
    image.Root().addSubSetting(config.GetEep());
    image.Root().addSubSetting(list.GetRef());
    image.Root().addSubSetting(table.GetEep());
    image.Root().addSubSetting(list.GetBody());
    for (size_t i = 1; i < size && i <= 8192; ++i) image.setShowingByte(int(i - 1), data[i]);
    if (image.Interpret() >= 0) image.LayoutSettings(false, false);
  }
  SetModelServices(previous);
  return 0;
}
