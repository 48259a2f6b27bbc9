#pragma once
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TReport_B512F0_01_00;
class VPluggedMemoryMapB5__12__F0_v3;

// What the B5 module of version 3 asks of its page frame besides what every frame of the newer layout
// does.
class IFrameKXA9_v3 : public INewLayoutFrame<VPluggedMemoryMapB5__12__F0_v3> {
public:
  // The options were applied: the rows are listed and enabled for them, the DACS page shown or hidden.
  virtual void OptionsApplied() = 0;
};
using FrameKXA9v3Factory = std::function<std::unique_ptr<IFrameKXA9_v3>(VPluggedMemoryMapB5__12__F0_v3& module)>;

// The device-wide settings of a version 3 configuration beyond the earlier versions'.
struct TB5v3Settings : TB5Settings {
  VSettingByte* SpareByte = nullptr;  // kept as read
  VSettingWord* SpareWord = nullptr;
  VSettingByte* ReadinessOutput = nullptr;  // output index 0..7
  VSettingByte* DailyLimit = nullptr;       // messages and calls, 1..255
  VSVBA_PelString* DacsReset = nullptr;     // COMM STATE commands
  VSVBA_PelString* DacsTest = nullptr;
};

// The device module of the B5 ("KX9") of firmware version 3: variants A, D and T (the communication
// state input COMM STATE and its page), the add-on boards 2A and 4A, the expansion 7A and the
// expansion board (nine more digital inputs). The image always holds 22 digital inputs, 8 outputs and
// 20 analog inputs; the options decide which of them the pages list and enable.
class VPluggedMemoryMapB5__12__F0_v3 : public VB5Map {
public:
  static constexpr uint32_t Type = VPluggedMemoryMapB5__12__F0::Type;
  static constexpr int ScoreOlder = kScoreKnownType - 3000;
  static constexpr int ScoreNewer = kScoreKnownType + 3000;
  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  static constexpr int kDigitalInputs = 22;  // list indexes 0..20 and COMM STATE
  static constexpr int kPww = 11, kCommState = 21;

  VPluggedMemoryMapB5__12__F0_v3(VUniModule& owner, int enabled, int brandVariant, FrameKXA9v3Factory frameFactory = {},
                                 B5OptionsChooser chooser = {});
  ~VPluggedMemoryMapB5__12__F0_v3() override;

  void ApplyOptions(const std::string& options) override;
  void AfterBuild() override;
  void Teardown() override;
  QObject* Frame() override;
  // The battery input takes the language's texts after every import (AfterBuild).
  conversion::TTargetInputs TargetInputs() const override;

  // By list index 0..21, or 64..73 for 12..21.
  VA4DigInput* DigitalInput(int index) const override;
  // By list index 0..19, or 64..71 for 8..15.
  VOneAnaInput7* AnalogInput(int index) const override;
  static int DigitalInputCode(int index);
  static int AnalogInputCode(int index);
  // "PWR", "CAP", "BAT", "A1", "VBAT", "A102".., "A201"..
  static std::string AnalogCaption(int code);
  // "X1".."X11", "PWW", "X201".."X209", "COMM STATE".
  static std::string DigitalCaption(int index);

  // Numbered event 0 (the file's id 1) is the call to the device.
  std::string PageName(const std::string& element, int name) const override;
  int DigitalInputCount() const override { return 21; }
  int NumberedEventCount() const override { return 128; }
  int DigitalOutputCount() const override { return 8; }

  // Whether the digital input of the list index is enabled under the options: X10 and X11 in
  // variant D, COMM STATE in variant T, X201..X209 with the expansion board.
  bool DigitalInputAvailable(int index) const;
  // Whether the options list the analog input of the code in the page rows.
  bool AnalogInputListed(int code) const;

  TB5v3Settings Settings;
  bool Built = false;

protected:
  void BuildMajor(uint8_t major, const std::string& options) override;

private:
  void BuildStaticData();
  void BuildDigitalInputs();
  void BuildNumberedEvents();
  void BuildDigitalOutputs();
  void BuildAnalogInputs();
  void BuildInits();
  void BuildSpecialEvents();
  // The battery input carries the language's name and zone names.
  void OverrideBatteryTexts();

public:
  // The battery input's name and its first two zone names.
  std::vector<LanguageText> LanguageTexts() const override;
  void PutLanguageTexts(const std::vector<std::string>& texts) override;

private:

  FrameKXA9v3Factory FrameFactory;
  std::unique_ptr<IFrameKXA9_v3> FrameObject;
  std::unique_ptr<newlayout::Groups> B;  // while the build runs
};
