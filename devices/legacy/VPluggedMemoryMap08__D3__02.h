#pragma once
#include "devices/legacy/OlderLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VPhoneList;
class VSVBA_4;
class VSVBA_7;
class VSVBA_42BypassTime;
class VSVBA_DakStringClearable;
class VSVBA_TZIbrask;
class XmlNodeElement;

// What the page frame of the 07/08-D3-02 binds; filled by the build, none before it.
struct TKx4xSettings {
  static constexpr int kInputs = 24;
  static constexpr int kOutputs = 8;
  static constexpr int kServices = 3;  // two input redirections, then the quiet mode

  struct Input {
    VSVBA_DakString* MessLH = nullptr;
    VPhoneList* Phones = nullptr;
  };
  struct Service {
    VSVBA_4* Start = nullptr;
    VSVBA_4* Stop = nullptr;
    VSVBA_42BypassTime* StartParts = nullptr;  // seconds, minutes, hours, day
    VSVBA_42BypassTime* StopParts = nullptr;
    VSettingByte* Source = nullptr;  // none for the quiet mode
    VSettingByte* Destination = nullptr;
  };

  older::OptionByte Options;  // bit 2: the time in event messages
  VSettingByte* ValidityPeriod = nullptr;
  std::array<older::OptionByte, 3> DinLH{}, DinFax{}, DinDisplay{};
  older::OptionByte DoutNegate;
  VSettingByte* PulseLength = nullptr;  // seconds, 1 to 255
  VSettingByte* SmsAttempts = nullptr;  // 0 without limit, else 1 to 31
  VSettingByte *TempLow = nullptr, *TempHigh = nullptr;  // signed degrees, -55 to 125
  older::OptionByte TempFlags, TempFax;  // bits 0..3 LM, MH, HM, ML; bit 7 the temperature in messages
  VSVBA_7* Clock = nullptr;
  older::OptionByte ServiceFlags;  // bits 0, 2, 4 on; 1, 3, 5 over the end of the week
  std::array<Service, kServices> Services{};
  VSettingByte* CreditAfter = nullptr;  // 0 off, else events 1 to 255
  VSVBA_TZIbrask* TimeZone = nullptr;
  std::array<Input, kInputs> Inputs{};
  std::array<older::OutputRow, kOutputs> Outputs{};  // the pulse commands
  std::array<VSVBA_DakString*, 4> TempMessages{};  // LM, MH, HM, ML
  VSVBA_DakString *PIN = nullptr, *SCA = nullptr, *FaxPrefix = nullptr, *CreditQuestion = nullptr;
  VSettingVarByteArray *FaxGateway = nullptr, *CreditDestination = nullptr;
  older::OptionByte DeviceCodeFlag;  // bit 0; kept in the configuration file only
  VSVBA_DakStringClearable* DeviceCode = nullptr;
};

// The module of the 07-D3-02 and 08-D3-02 (TR5500/5510) of version 7: 24 inputs with their L->H
// messages and phone lists, 8 outputs with pulse commands, the temperature check, two input
// redirections and a quiet mode by week time, the credit test, the device clock and the time-zone
// rule. The 8-input unit (bit 24 of the type code) has the same image; its page and configuration
// file show inputs 1 to 8 only.
class VPluggedMemoryMap08__D3__02 : public VOlderLayoutMap {
public:
  static constexpr uint32_t Type07 = 0x07D302;
  static constexpr uint32_t Type08 = 0x08D302;
  static constexpr uint32_t EightInputs = 0x1000000;  // the options byte of the 8-input unit
  static constexpr int kHeaderLength = 64;

  VPluggedMemoryMap08__D3__02(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});
  ~VPluggedMemoryMap08__D3__02() override;

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  std::string BuiltModelName() const override;
  void Teardown() override;
  // The outputs have only their pulse command; the inputs no names.
  bool LiveInput(int, KxDigInputTexts&) const override { return false; }
  bool LiveOutput(int index, KxDigOutputTexts& out) const override;

  static int Score(uint32_t typeCode, uint8_t major);

  // The variant built: 0 the 24-input unit, 1 the 8-input unit; -1 while nothing is built.
  int Variant = -1;
  // The inputs the page and the configuration file show.
  int ShownInputs() const { return Variant == 1 ? 8 : TKx4xSettings::kInputs; }
  TKx4xSettings Kx4x;

private:
  void BuildSettings(int variant);
  IXmlElement* Element(VZelXmlNode* node);
  void Service(int s, VZelXmlNode* bypasses, VESGDakGroup& group);
  // The values of the general and temperature pages and the input rows, as the pages name them.
  void ShowPageWords(VZelXmlNode& configuration);

  std::vector<std::unique_ptr<XmlNodeElement>> Elements;  // the lists' and week times' views of their elements
};
