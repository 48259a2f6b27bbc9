#pragma once
#include "devices/a-series/NewLayoutMap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;
class TReport_A4D380_02_00;
class VActionList;
class VKX6UserList;
class VMostGlobalAinExtract;
class VMostGlobalAoutExtract;
class VMostGlobalUserList;
class VOneAnaInput7;
class VOneAnaOutput7;
class VSettingBitByte;
class VSettingByte;
class VSettingWord;
class VSVBA_PelString;
class VSVBA_PelStringList;

class VPluggedMemoryMapA4__D3__80;
using IFrameKXA7 = INewLayoutFrame<VPluggedMemoryMapA4__D3__80>;
using FrameKXA7Factory = std::function<std::unique_ptr<IFrameKXA7>(VPluggedMemoryMapA4__D3__80& module)>;

// The device-wide settings of one A4 configuration, for the frame to bind; all owned by the
// settings tree.
struct TA4Settings : newlayout::CommonSettings {
  VSettingByte* StationFlags = nullptr;  // bit 6: name the station in messages
  VSettingBitByte* StationFlagBits = nullptr;
  VSettingWord* PortSpeed = nullptr;     // 65536 - 691200 / baud
  VSettingByte* PortFormat = nullptr;    // item index of the format list
  VSettingByte* PortFlow = nullptr;      // bit 0: hardware flow control
  VSettingBitByte* PortFlowBits = nullptr;
};

// The device module of the A4-D3-80 base unit and the A4-D3-81 unit with its expansion board,
// version 2.
class VPluggedMemoryMapA4__D3__80 : public VNewLayoutMap {
public:
  static constexpr uint32_t TypeBase = 0xA4D380;
  static constexpr uint32_t TypeExpansion = 0xA4D381;
  static constexpr int Version = 0x0200;
  // The score of a known type of another major version: the controller reads 1000000 minus it as
  // the supported version 2.0.
  static constexpr int ScoreOtherMajorOlder = kScoreKnownType - 2000;
  static constexpr int ScoreOtherMajorNewer = kScoreKnownType + 2000;
  static constexpr int ActionTableSize = 2560;
  static constexpr int SpecialEventCount = newlayout::kSpecialEventCount;

  VPluggedMemoryMapA4__D3__80(VUniModule& owner, int enabled, int brandVariant, FrameKXA7Factory frameFactory = {});
  ~VPluggedMemoryMapA4__D3__80() override;

  uint32_t DeviceType(int index) override;
  int DeviceVersion(uint32_t typeCode, int index) override;
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  void Teardown() override;
  std::string DefaultFileName() override;
  QObject* Frame() override;
  void OptionsChanged() override;
  VOneAnaInput7* AnalogInput(int index) const;
  VOneAnaOutput7* AnalogOutput(int index) const;

  int DigitalInputCount() const override { return 8; }
  int NumberedEventCount() const override { return 128; }
  int DigitalOutputCount() const override { return HasExpansion ? 8 : 4; }
  int AnalogInputCount() const { return HasExpansion ? 13 : 3; }
  int AnalogOutputCount() const { return HasExpansion ? 2 : 0; }
  // The analog input number of an ordinal: the last one is the supply input 12.
  int AnalogInputNumber(int ordinal) const { return ordinal == AnalogInputCount() - 1 ? 12 : ordinal; }

  // The entry of an event code; throws std::out_of_range for a code no A4 device has.
  static int ActionTableIndex(uint16_t code);
  // Runs when the stored reserved-input count changes: renames the inputs, then tells the frame.
  void ReservedInputsChanged(int count);

  bool HasExpansion = false;
  TA4Settings Settings;
  VMostGlobalAinExtract* AinPool = nullptr;
  VMostGlobalAoutExtract* AoutPool = nullptr;

protected:
  int TableIndex(uint16_t code) const override { return ActionTableIndex(code); }

private:
  void Build();
  void BuildSkeleton();
  void BuildDigitalInputs();
  void BuildNumberedEvents();
  void BuildDigitalOutputs();
  void BuildAnalogInputs();
  void BuildAnalogOutputs();
  void BuildSpecialEvents();

  FrameKXA7Factory FrameFactory;
  std::unique_ptr<IFrameKXA7> FrameObject;
  std::unique_ptr<TReport_A4D380_02_00> ReportObject;
  std::array<VOneAnaInput7*, 13> AnalogInputs{};
  std::array<VOneAnaOutput7*, 2> AnalogOutputs{};
  std::unique_ptr<newlayout::Groups> B;  // while the build runs
};
