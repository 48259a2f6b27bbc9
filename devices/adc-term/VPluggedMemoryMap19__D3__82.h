#pragma once
#include "devices/adc-term/AnalogUnitBuild.h"

#include <cstdint>
#include <string>

// The analog unit 19-D3-82 (KXADC3): eight digital inputs, four outputs, eight analog inputs and a
// counter; major 1 lays out generation 1, major 2 and 4 upwards generation 2, major 3 generation 3.
class VPluggedMemoryMap19__D3__82 : public VAnalogUnitMap {
public:
  static constexpr uint32_t Type = 0x19D382;

  VPluggedMemoryMap19__D3__82(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  TAnalogUnitProfile Profile() const override;

  // Set while a build of the A2-D3-80 or A3-D3-80 runs or is current.
  bool VariantFlag() const { return Variant; }
  int A3Flag() const { return A3; }

protected:
  bool Variant = false;
  int A3 = 0;
};

// The A2-D3-80 (KXA37) and A3-D3-80 (KXA37K): the generation-1 layout with eight outputs, whatever
// their version above 0.
class VPluggedMemoryMapA2__D3__80_v1 : public VPluggedMemoryMap19__D3__82 {
public:
  static constexpr uint32_t Type = 0xA2D380;
  using VPluggedMemoryMap19__D3__82::VPluggedMemoryMap19__D3__82;

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;

protected:
  virtual uint32_t OwnType() const { return Type; }
  virtual const char* OwnModel() const { return "KXA37"; }
};

class VPluggedMemoryMapA3__D3__80_v1 : public VPluggedMemoryMapA2__D3__80_v1 {
public:
  static constexpr uint32_t Type = 0xA3D380;
  using VPluggedMemoryMapA2__D3__80_v1::VPluggedMemoryMapA2__D3__80_v1;
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }

protected:
  uint32_t OwnType() const override { return Type; }
  const char* OwnModel() const override { return "KXA37K"; }
};
