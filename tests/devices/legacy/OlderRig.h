#pragma once
// The controller with its fakes and the two older-layout modules, without frames unless a test
// hands a factory.
#include "devices/a-series/DeviceRig.h"
#include "model/ModelServices.h"
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"
#include "devices/legacy/VPluggedMemoryMap03__D3__02.h"

namespace kxtest {

inline ModuleClass KX2ModuleClass(OlderFrameFactory frames = {})
{
  return {"01DA0_123_01", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap01DA0_123_01>(owner, enabled, brand, frames);
          }};
}

inline ModuleClass KX4ModuleClass(OlderFrameFactory frames = {})
{
  return {"03__D3__02", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap03__D3__02>(owner, enabled, brand, frames);
          }};
}

// A frame that only records what the module asks of it.
class FakeOlderFrame : public IOlderLayoutFrame {
public:
  // Held by shared_ptr apart from the frame, so a test can still read it after the module has
  // destroyed the frame.
  struct Log {
    int binds = 0, hides = 0;
    // One entry per call in order, so showing and then hiding leaves {true, false}.
    std::vector<bool> international;
  };
  explicit FakeOlderFrame(std::shared_ptr<Log> log) : log(std::move(log)) {}
  QObject* Object() override { return &object; }
  void Bind(VOlderLayoutMap&) override { ++log->binds; }
  void ShowAlwaysInternational(bool shown) override { log->international.push_back(shown); }
  void HidePages() override { ++log->hides; }
  QObject object;
  std::shared_ptr<Log> log;
};

// A base class of its own because Fake() runs while DeviceRig's arguments are built: frameLog must
// exist by then, so this base has to stay listed before DeviceRig.
struct OlderFrameLogHolder {
  std::shared_ptr<FakeOlderFrame::Log> frameLog = std::make_shared<FakeOlderFrame::Log>();
  OlderFrameFactory Fake()
  {
    // The log is captured by value and shared, so the counts add up over the frames of both
    // modules.
    return [log = frameLog](VOlderLayoutMap&) { return std::make_unique<FakeOlderFrame>(log); };
  }
};

class OlderRig : public OlderFrameLogHolder, public DeviceRig {
public:
  OlderRig() : DeviceRig({KX2ModuleClass(Fake()), KX4ModuleClass(Fake())}) {}
  // The casts are unchecked: indexes 0 and 1 must match the order of the module classes in the
  // constructor.
  VPluggedMemoryMap01DA0_123_01& KX2() { return static_cast<VPluggedMemoryMap01DA0_123_01&>(*controller->Module(0)); }
  VPluggedMemoryMap03__D3__02& KX4() { return static_cast<VPluggedMemoryMap03__D3__02&>(*controller->Module(1)); }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

// The options dialog's user level as the model sees it.
class LevelOptions : public IOptionsDialog {
public:
  bool ReadCheckChecked() override { return readCheck; }
  bool UserLevelVisible() override { return visible; }
  int UserLevelIndex() override { return index; }
  bool WriteFullChecked() override { return false; }
  bool WriteFullVisible() override { return false; }
  bool SpoilCrcChecked() override { return false; }
  bool SpoilCrcVisible() override { return false; }
  // Tests change these fields directly; index 2 is the expert level.
  bool visible = true;
  int index = 1;
  bool readCheck = false;
};

} // namespace kxtest
