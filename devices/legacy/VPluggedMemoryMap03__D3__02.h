#pragma once
#include "devices/legacy/OlderLayout.h"

#include <cstdint>
#include <string>

// The module of the 03-D3-02 (KX4): eight inputs, eight outputs and eight phone numbers T1..T8. Its
// option byte 3 and fourth init text have no control and no element: they keep what the device held.
class VPluggedMemoryMap03__D3__02 : public VOlderLayoutMap {
public:
  static constexpr uint32_t Type = 0x03D302;

  VPluggedMemoryMap03__D3__02(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  std::string BuiltModelName() const override { return "KX4"; }

  static int Score(uint32_t typeCode, uint8_t major, uint8_t minor);

  void Teardown() override;

  // Kept as read; none while nothing is built.
  VSettingByte* KeptByte = nullptr;
  VSVBA_DakString* KeptText = nullptr;

private:
  void Build();
};
