/*
 * Names the 23-D3-82 and describes it to the shared analog-unit code. Match hands its type code to
 * MatchUnit, and Profile() states how the unit differs; the class adds no data members of its own.
 */
#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"

VPluggedMemoryMap23__D3__82::VPluggedMemoryMap23__D3__82(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VAnalogUnitMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

// Generation 3 is served by the simulator, not offered by File > New.
const std::vector<DeviceTypeRow>& VPluggedMemoryMap23__D3__82::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0107}, {Type, 0x0200}, {Type, 0x0300, "", "", false}};
  return rows;
}

std::string VPluggedMemoryMap23__D3__82::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  known = typeCode == Type;
  return known ? "KXADC3 OSTREL" : std::string();
}

TAnalogUnitProfile VPluggedMemoryMap23__D3__82::Profile() const
{
  // Only the departures are set here. Fields left out, such as Outputs, keep the defaults of
  // TAnalogUnitProfile, so a change to those defaults reaches this unit as well.
  TAnalogUnitProfile p;
  p.Type = Type;
  p.ModelName = "KXADC3 OSTREL";
  p.AllOptionsA = false;
  p.OptionsBMask = 0x75;
  p.OptionsBAndValidity = false;
  p.MessageElements = false;
  p.EveryPulseLength = true;
  return p;
}

int VPluggedMemoryMap23__D3__82::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  return MatchUnit(Type, typeCode, options, major, minor, build);
}
