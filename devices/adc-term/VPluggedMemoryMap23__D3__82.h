#pragma once
#include "devices/adc-term/AnalogUnitBuild.h"

#include <cstdint>
#include <string>

// The analog unit 23-D3-82 (KXADC3 OSTREL): the 19-D3-82's three layouts with four outputs. Its page
// and configuration file offer the station, the phone numbers, the outputs and the analog inputs'
// names and value mentions; every other setting stays as the image holds it.
class VPluggedMemoryMap23__D3__82 : public VAnalogUnitMap {
public:
  static constexpr uint32_t Type = 0x23D382;

  VPluggedMemoryMap23__D3__82(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  TAnalogUnitProfile Profile() const override;
};
