#pragma once
// The controller with its fakes and the four analog-unit modules, the 23-D3-82 last, with a frame
// that only records unless a test hands a factory. Descriptor files are not read.
#include "AnalogUnitRig.h"

#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "model/VSVBA_TelNum.h"

namespace kxtest {

inline ModuleClass OstrelModuleClass(OlderFrameFactory frames)
{
  return {"23__D3__82", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<BuiltInScales<VPluggedMemoryMap23__D3__82>>(owner, enabled, brand, frames);
          }};
}

class OstrelRig : public OlderFrameLogHolder, public DeviceRig {
public:
  OstrelRig() : DeviceRig(Classes(Fake())) {}
  static std::vector<ModuleClass> Classes(OlderFrameFactory frames)
  {
    std::vector<ModuleClass> classes = AnalogUnitClasses(frames);
    classes.push_back(OstrelModuleClass(frames));
    return classes;
  }
  VPluggedMemoryMap23__D3__82& Ostrel() { return static_cast<VPluggedMemoryMap23__D3__82&>(*controller->Module(3)); }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

// What the 23-D3-82's page offers, changed: the station, a phone or a user, outputs, an analog
// input's name and value mention.
inline void ChangeOstrel(OstrelRig& rig)
{
  TAnalogUnitSettings& u = rig.Ostrel().Unit;
  u.StationName->SetValue("Ostrel 1");
  u.PIN->SetValue("1234");
  u.OptionsA.Byte->LoadValue(0x04);
  u.Outputs[1].Name->SetValue("PUMP");
  u.Outputs[3].Pulse->SetValue("KICK");
  u.Outputs[3].PulseLength->LoadValue(25);
  u.Analogs[2].Name->SetValue("Tank");
  u.AinMentionValue.Byte->LoadValue(0x04);
  if (u.Generation != 3) {
    bool error = false;
    u.Phones[1].Number->SetValue(TelNumOpenTextToBytes("+420602123456", error));
    u.Events.Byte->LoadValue(0x02);
  } else {
    ASSERT_TRUE(u.Users->AddUser());
    u.Users->SetUserText(0, guName, "Jan");
    ASSERT_TRUE(u.MessageUsers[2]->AddMember(0));
    ASSERT_TRUE(u.Analogs[2].UsersMH->AddMember(0));
  }
  rig.Accept();
}

} // namespace kxtest
