#pragma once
#include "devices/legacy/OlderLayout.h"

#include <cstdint>
#include <string>

// The module of the oldest units, 01-DA-01, 01-DA-02 and 01-DA-03 (KX0, KX2, KX1): eight inputs,
// eight outputs with pulse commands, eight phone numbers T0..T7 with message prefixes and the event
// texts. The three types share one layout and one frame.
class VPluggedMemoryMap01DA0_123_01 : public VOlderLayoutMap {
public:
  static constexpr uint32_t Type01 = 0x01DA01, Type02 = 0x01DA02, Type03 = 0x01DA03;

  VPluggedMemoryMap01DA0_123_01(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  std::string BuiltModelName() const override { return Model; }

  // The score of an identity, without building.
  static int Score(uint32_t typeCode, uint8_t major, uint8_t minor);

private:
  void Build();
  std::string Model;
};
