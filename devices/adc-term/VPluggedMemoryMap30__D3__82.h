#pragma once
#include "devices/adc-term/AnalogDescriptors.h"
#include "devices/adc-term/ThreeStateMap.h"

#include <array>
#include <cstdint>
#include <string>

class VSettingWord;

// The terminal 30-D3-82 (KX Term): 32 digital inputs, 8 outputs, 9 three-state analog inputs with
// word levels, 8 phone numbers, in the older layout with a 64-byte header.
namespace kxterm {

inline constexpr int kInputs = 32;
inline constexpr int kOutputs = 8;
inline constexpr int kShownOutputs = 5;
inline constexpr int kAnalogInputs = 9;
inline constexpr int kPhones = 8;
inline constexpr int kHeaderLength = 64;
inline constexpr int kOptionsLength = 181;

using Input = older::InputRow;
using Output = older::OutputRow;  // with its pulse length
using AnalogInput = TAnalogRow;   // with word levels

// A run of option bytes whose bit n of byte k stands for item 8k + n.
template <size_t N> struct BitRun {
  std::array<older::OptionByte, N> Bytes{};
  VSettingBit* Bit(int item) const { return Bytes[size_t(item / 8)].Bit(item % 8); }
};

// The raw range the level words map onto the scale.
inline constexpr int kRawLow = -32768, kRawHigh = 32767;

} // namespace kxterm

class VPluggedMemoryMap30__D3__82 : public VThreeStateMap {
public:
  static constexpr uint32_t Type = 0x30D382;

  VPluggedMemoryMap30__D3__82(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  std::string BuiltModelName() const override { return "KX Term"; }
  void Teardown() override;
  bool LiveInput(int index, KxDigInputTexts& out) const override;
  bool LiveOutput(int index, KxDigOutputTexts& out) const override;
  bool LiveAnalogInput(int index, KxAnalogTexts& out) const override;

  static int Score(uint32_t typeCode, uint8_t major);

  // What the frame binds; none while nothing is built. The option bytes the kit shares (options A
  // and B, validity period, accept and events bytes), the init texts and the phones stand in
  // `Settings`; the power and switch messages here.
  VSVBA_DakString *MsgPowerUp = nullptr, *MsgPowerDown = nullptr, *MsgSwitchOn = nullptr, *MsgSwitchOff = nullptr;
  kxterm::BitRun<4> DinMention, DinLH, DinHL, DinInvert;
  kxterm::BitRun<1> DoutMention, DoutNegate;
  kxterm::BitRun<2> AinMentionState, AinMentionValue, AinML, AinLM, AinHM, AinMH, AinNegate;
  std::array<kxterm::Input, kxterm::kInputs> Inputs{};
  std::array<kxterm::Output, kxterm::kOutputs> Outputs{};
  std::array<kxterm::AnalogInput, kxterm::kAnalogInputs> AnalogInputs{};
  // The scales of the last build, with what the descriptor file said.
  TAnalogScales Scales;
  // The folders the descriptor file is looked for in; empty: the usual ones.
  std::vector<std::string> DescriptorFolders;

protected:
  std::string FileModelName() const override { return "KXTERM"; }

private:
  void Build();
  void BuildAnalogs(VZelXmlNode& configuration);
  template <size_t N> void AddBitRun(kxterm::BitRun<N>& run);
};
