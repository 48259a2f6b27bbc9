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

// What one type code of the A4 and A8 devices changes in their shared build.
struct TA4Model {
  uint32_t Type;
  const char* Name;      // the model name
  const char* MacroKey;  // the macro chooser's model key
  bool Expansion;        // the A4's expansion board: outputs 4..7, analog inputs 2..11, analog outputs
  bool ReportExpansion;  // the report's Expansion argument
  uint8_t UserVariant;   // the format of the device-wide user table
  int DigitalOutputs;
  int AnalogInputs;      // the supply input included; it comes last
  int SupplyNumber;      // the supply input's number
  int AnalogOutputs;
  int BaseInputKind;     // AIn1 and AIn2: -1 the user chooses, else their fixed kind
};

// The types of one module: their models and the report that fits them.
struct TA4Family {
  std::array<TA4Model, 2> Models;
  std::unique_ptr<TReport_A4D380_02_00> (*MakeReport)(bool expansion);
};
extern const TA4Family A4Family;
extern const TA4Family A8Family;

// The device module of the A4-D3-80 base unit and the A4-D3-81 unit with its expansion board,
// version 2; with another family, the builder of the A8 module.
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

  VPluggedMemoryMapA4__D3__80(VUniModule& owner, int enabled, int brandVariant, FrameKXA7Factory frameFactory = {})
      : VPluggedMemoryMapA4__D3__80(A4Family, owner, enabled, brandVariant, std::move(frameFactory))
  {
  }
  ~VPluggedMemoryMapA4__D3__80() override;

  // The A4's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  void Teardown() override;
  QObject* Frame() override;
  void OptionsChanged() override;
  conversion::TUserForm UserForm(uint32_t typeCode, int major) const override;
  // The ordinary digital inputs are DIn1..DIn8 on the page; the files give them no caption.
  std::string PageName(const std::string& element, int name) const override;
  conversion::TTargetInputs TargetInputs() const override;
  VOneAnaInput7* AnalogInput(int index) const override;
  VOneAnaOutput7* AnalogOutput(int index) const override;

  int DigitalInputCount() const override { return 8; }
  int NumberedEventCount() const override { return 128; }
  int DigitalOutputCount() const override { return Current->DigitalOutputs; }
  int AnalogInputCount() const { return Current->AnalogInputs; }
  int AnalogOutputCount() const { return Current->AnalogOutputs; }
  // The analog input number of an ordinal: the last one is the supply input (12 on the A4).
  int AnalogInputNumber(int ordinal) const
  {
    return ordinal == AnalogInputCount() - 1 ? Current->SupplyNumber : ordinal;
  }
  // The model of the type built last (before any build: the first type).
  const TA4Model& Model() const { return *Current; }

  // The entry of an event code; throws std::out_of_range for a code no A4 device has.
  static int ActionTableIndex(uint16_t code);
  // Runs when the stored reserved-input count changes: renames the inputs, then tells the frame.
  void ReservedInputsChanged(int count);

  bool HasExpansion = false;
  TA4Settings Settings;
  VMostGlobalAinExtract* AinPool = nullptr;
  VMostGlobalAoutExtract* AoutPool = nullptr;

protected:
  VPluggedMemoryMapA4__D3__80(const TA4Family& family, VUniModule& owner, int enabled, int brandVariant,
                              FrameKXA7Factory frameFactory);
  // The model of a type this module serves; none for another type.
  const TA4Model* ModelOf(uint32_t typeCode) const;
  int TableIndex(uint16_t code) const override { return ActionTableIndex(code); }
  std::string FileModelName() const override;

private:
  void Build();
  void BuildSkeleton();
  void BuildDigitalInputs();
  void BuildNumberedEvents();
  void BuildDigitalOutputs();
  void BuildAnalogInputs();
  void BuildAnalogOutputs();
  void BuildSpecialEvents();

  const TA4Family& Types;
  const TA4Model* Current;
  FrameKXA7Factory FrameFactory;
  std::unique_ptr<IFrameKXA7> FrameObject;
  std::unique_ptr<TReport_A4D380_02_00> ReportObject;
  std::array<VOneAnaInput7*, 13> AnalogInputs{};
  std::array<VOneAnaOutput7*, 2> AnalogOutputs{};
  std::unique_ptr<newlayout::Groups> B;  // while the build runs
};

// The device module of the A8-D3-80 ("KX8") and A8-D3-81 ("KXA8"), version 2: the A4 builder with the
// A8's models. Eight digital inputs, four digital outputs, analog inputs 0, 1 and the supply input 8,
// no analog outputs on either type; the last byte of the type code chooses the user table, whether
// AIn1 and AIn2 are free or logic inputs, and the macro key.
class VPluggedMemoryMapA8__D3__81 : public VPluggedMemoryMapA4__D3__80 {
public:
  static constexpr uint32_t TypeKX8 = 0xA8D380;
  static constexpr uint32_t TypeKXA8 = 0xA8D381;

  VPluggedMemoryMapA8__D3__81(VUniModule& owner, int enabled, int brandVariant, FrameKXA7Factory frameFactory = {})
      : VPluggedMemoryMapA4__D3__80(A8Family, owner, enabled, brandVariant, std::move(frameFactory))
  {
  }
  // The A8's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;

  bool IsA8D381 = false;
};
