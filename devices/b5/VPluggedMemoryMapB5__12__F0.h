#pragma once
#include "devices/b5/B5Map.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;
class TReport_B512F0_01_00;
class VMostGlobalAinExtract;
class VOneAnaInput7;
class VPluggedMemoryMapB5__12__F0;
class VSettingBitByte;
class VSettingByte;
class VSettingWord;

// What the B5 module asks of its page frame besides what every frame of the newer layout does.
class IFrameKXA9 : public INewLayoutFrame<VPluggedMemoryMapB5__12__F0> {
public:
  // The user's option that the inputs reserved for numbered events lose their settings (checked:
  // they do).
  virtual bool BlockReservedInputs() const = 0;
  // The reserved-input count changed: the inputs follow `inputs` (0 while the option is off), the
  // numbered events `events`.
  virtual void ReservedInputsApplied(int inputs, int events) = 0;
  // The options were applied: the rows are listed and enabled for them.
  virtual void OptionsApplied() = 0;
};
using FrameKXA9Factory = std::function<std::unique_ptr<IFrameKXA9>(VPluggedMemoryMapB5__12__F0& module)>;

// The device-wide settings of one B5 configuration, for the frame to bind; all owned by the settings
// tree. The alive settings exist from version 2.
struct TB5Settings : newlayout::CommonSettings {
  VSettingByte* StationFlags = nullptr;  // bit 4 GSM signal, bit 5 battery (version 2), bit 6 station name
  VSettingBitByte* StationFlagBits = nullptr;
  newlayout::PortSettings Port;
  VSettingByte* AliveFlags = nullptr;  // bit 0 group A, bit 1 group B
  VSettingBitByte* AliveFlagBits = nullptr;
  std::array<VSettingWord*, 2> AlivePeriods{};
};

// The device module of the B5 ("KX9"): B5-12-F0 of versions 1.00, 1.50 and 2.01 and B5-12-80
// ("KX9D") of version 1.00. Eleven digital inputs and the supervised power input PWW, eight outputs,
// 128 numbered events and 20 analog inputs, of which the options text installs some.
class VPluggedMemoryMapB5__12__F0 : public VB5Map {
public:
  static constexpr uint32_t Type = 0xB512F0;
  static constexpr uint32_t TypeD = 0xB51280;
  static constexpr uint16_t AliveA = 0xFF10, AliveB = 0xFF11;
  // A known type of another major: the controller reads 1000000 minus it as the oldest version 1.0,
  // 1000000 plus it as the newest 1.0 (which scores alike for versions 1 and 2).
  static constexpr int ScoreOlder = kScoreKnownType - 1000;
  static constexpr int ScoreNewer = kScoreKnownType + 1000;
  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();

  VPluggedMemoryMapB5__12__F0(VUniModule& owner, int enabled, int brandVariant, FrameKXA9Factory frameFactory = {},
                              B5OptionsChooser chooser = {});
  ~VPluggedMemoryMapB5__12__F0() override;

  void ApplyOptions(const std::string& options) override;
  void Teardown() override;
  QObject* Frame() override;
  // By list index 0..19.
  VOneAnaInput7* AnalogInput(int index) const override;
  // The ordinary digital inputs are X1..X11 on the page; the files give them no caption.
  std::string PageName(const std::string& element, int name) const override;

  int DigitalInputCount() const override { return 11; }
  int NumberedEventCount() const override { return 128; }
  int DigitalOutputCount() const override { return 8; }

  // Applies the number of inputs reserved for numbered events: renames the inputs and tells the
  // frame. With the frame's blocking option off the inputs keep their settings and actions; the
  // numbered events follow the count alone.
  void ReservedInputsChanged(int count);
  // The count the inputs follow: the reserved count, or 0 while the frame's option is off.
  int EffectiveReservedCount() const;
  // Digital inputs X10 and X11 exist with the variant D only.
  bool DigitalInputAvailable(int index) const;

  int Major = 0;  // of the configuration built; 0 while none is
  int ReservedCount = 0;
  TB5Settings Settings;

protected:
  void BuildMajor(uint8_t major, const std::string& options) override;

private:
  void BuildSkeleton();
  void BuildDigitalInputs();
  void BuildDigitalOutputs();
  void BuildAnalogInputs();
  void BuildSpecialEvents();

  FrameKXA9Factory FrameFactory;
  std::unique_ptr<IFrameKXA9> FrameObject;
  std::unique_ptr<newlayout::Groups> B;  // while the build runs
};
