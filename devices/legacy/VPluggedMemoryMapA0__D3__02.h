#pragma once
#include "devices/legacy/OlderLayout.h"

#include <cstdint>
#include <string>

// The module of the first KX6 (A0-D3-02 version 1): eight inputs, eight outputs with pulse commands,
// eight phone numbers T1..T8 and the four event texts. Its option byte 3 and spare init text have no
// control and no element: they keep what the device held. The later versions of the type have a
// module of their own; the match scores keep the two apart.
class VPluggedMemoryMapA0__D3__02 : public VOlderLayoutMap {
public:
  static constexpr uint32_t Type = 0xA0D302;

  VPluggedMemoryMapA0__D3__02(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  std::string BuiltModelName() const override;

  static int Score(uint32_t typeCode, uint8_t major, uint8_t minor);

  void Teardown() override;

  // The rows the live values name their inputs and outputs by; none outside 0..7 or while nothing
  // is built.
  const older::InputRow* DigitalInput(int index) const;
  const older::OutputRow* DigitalOutput(int index) const;

  // Kept as read; none while nothing is built.
  VSettingByte* KeptByte = nullptr;
  VSVBA_DakString* KeptText = nullptr;

private:
  void Build();
};
