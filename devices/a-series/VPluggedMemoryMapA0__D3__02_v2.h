#pragma once
#include "devices/a-series/NewLayoutMap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;
class TReport_A0D302_02_00;
class VActionList;
class VKX6UserList;
class VMostGlobalUserList;
class VPluggedMemoryMapA0__D3__02_v2;
class VSettingBitByte;
class VSettingByte;
class VSettingWord;
class VSVBA_PelString;
class VSVBA_PelStringList;

using IFrameKX6v2 = INewLayoutFrame<VPluggedMemoryMapA0__D3__02_v2>;
using FrameKX6v2Factory = std::function<std::unique_ptr<IFrameKX6v2>(VPluggedMemoryMapA0__D3__02_v2& module)>;

// The device-wide settings of one KX6 configuration, for the frame to bind; the version-3 ones stay
// none in version 2.
struct TKX6v2Settings : newlayout::CommonSettings {
  VSettingByte* GeneralFlags = nullptr;  // bit 0 credit watching, bit 1 readiness output, bit 6 station name
  VSettingBitByte* GeneralFlagBits = nullptr;
  VSettingWord* CreditLimit = nullptr;      // signed tenths of the currency unit
  VSettingByte* ReadinessOutput = nullptr;  // output index 0..7
  VSettingByte* DailyLimit = nullptr;       // messages and calls a day, 1..255
  VSVBA_PelString* CreditCode = nullptr;
};

// The device module of the KX6 unit (A0-D3-02) in its versions 2 and 3.
class VPluggedMemoryMapA0__D3__02_v2 : public VNewLayoutMap {
public:
  static constexpr uint32_t Type = 0xA0D302;
  static constexpr uint8_t FlagCreditWatch = 0x01, FlagReadiness = 0x02, FlagStationName = 0x40;
  static constexpr int CreditLimitMax = 32000;
  static constexpr int ActionTableSize = 0x1100 + 0x100;

  VPluggedMemoryMapA0__D3__02_v2(VUniModule& owner, int enabled, int brandVariant, FrameKX6v2Factory frameFactory = {});
  ~VPluggedMemoryMapA0__D3__02_v2() override;

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  void Teardown() override;
  QObject* Frame() override;
  void OptionsChanged() override;
  // Version 3's user table keeps a call-pulse output; neither keeps rights.
  conversion::TUserForm UserForm(uint32_t, int major) const override
  {
    const int variant = major >= 3 ? 3 : 0;
    return {conversion::TFamily::KX6, variant, conversion::FormatRights({}, variant)};
  }
  // DigitalInput: 0..7 the digital inputs, 8 power watch, 9 box power, 10 battery.

  int DigitalInputCount() const override { return 8; }
  int NumberedEventCount() const override { return 128; }
  int DigitalOutputCount() const override { return 8; }
  int AnalogInputCount() const { return 0; }

  // The entry of an event code; throws std::out_of_range for a code the device has not.
  static int ActionTableIndex(uint16_t code);
  void ReservedInputsChanged(int count);
  int ReservedCount() const { return Reserved; }

  int Major = 0;  // of the configuration built; 0 while none is
  TKX6v2Settings Settings;

protected:
  int TableIndex(uint16_t code) const override { return ActionTableIndex(code); }
  std::string FileModelName() const override { return "KX6"; }

private:
  void Build(int major);
  void BuildSkeleton();
  void BuildStaticData();

  FrameKX6v2Factory FrameFactory;
  std::unique_ptr<IFrameKX6v2> FrameObject;
  std::unique_ptr<TReport_A0D302_02_00> ReportObject;
  int Reserved = 0;
  std::unique_ptr<newlayout::Groups> B;  // while the build runs
};
