/*
 * Identifies three related analog units by type code and describes them to the shared unit build.
 * The 19-D3-82 leaves scoring to MatchUnit, while the A2-D3-80 and A3-D3-80 share a Match of their
 * own that sets Variant and A3 before it calls BuildSettings. Profile() reads those two flags, so
 * its answer depends on the last build.
 */
#include "devices/adc-term/VPluggedMemoryMap19__D3__82.h"

VPluggedMemoryMap19__D3__82::VPluggedMemoryMap19__D3__82(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VAnalogUnitMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

// Generation 3 is served by the simulator, not offered by File > New.
const std::vector<DeviceTypeRow>& VPluggedMemoryMap19__D3__82::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0107}, {Type, 0x0200}, {Type, 0x0300, "", "", false}};
  return rows;
}

std::string VPluggedMemoryMap19__D3__82::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  known = typeCode == Type;
  return known ? "KXADC3" : std::string();
}

TAnalogUnitProfile VPluggedMemoryMap19__D3__82::Profile() const
{
  TAnalogUnitProfile p;
  // A3 only has a meaning while Variant is set; without Variant the 19-D3-82 is described whatever
  // A3 holds.
  if (Variant) {
    p.Type = A3 ? VPluggedMemoryMapA3__D3__80_v1::Type : VPluggedMemoryMapA2__D3__80_v1::Type;
    p.ModelName = A3 ? "KXA37K" : "KXA37";
    p.Outputs = 8;
    p.Variant = true;
  } else {
    p.Type = Type;
    p.ModelName = "KXADC3";
  }
  return p;
}

int VPluggedMemoryMap19__D3__82::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  return MatchUnit(Type, typeCode, options, major, minor, build);
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMapA2__D3__80_v1::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0128}};
  return rows;
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMapA3__D3__80_v1::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0128}};
  return rows;
}

std::string VPluggedMemoryMapA2__D3__80_v1::ModelName(uint32_t typeCode, const std::string&, uint16_t version,
                                                      bool& known)
{
  // The name is given below version 0x0200 only, so 0x0128 is known and 0x0200 is not, although
  // Match scores both.
  known = typeCode == OwnType() && version < 0x0200;
  return known ? OwnModel() : std::string();
}

int VPluggedMemoryMapA2__D3__80_v1::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                          bool build)
{
  // Every build request clears the flag first, even one for a foreign type code, so no earlier
  // variant lingers.
  if (build) Variant = false;
  int score = 0;
  if (typeCode == OwnType()) {
    // Major 0 still gets a score, 998960, but the condition below keeps it from being laid out.
    score = major >= 2 ? 1001040 : major == 1 ? kScoreExact : 998960;
    if (build && major >= 1) {
      Variant = true;
      A3 = OwnType() == VPluggedMemoryMapA3__D3__80_v1::Type ? 1 : 0;
      BuildSettings(1);
    }
  }
  // Only the base bookkeeping: the 19-D3-82 match would lay out a 19-D3-82 in this instance.
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}
