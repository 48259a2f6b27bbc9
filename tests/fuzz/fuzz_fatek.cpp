// Feeds arbitrary line traffic to a FATEK client, as requester and as listener.
#include "FuzzScaffold.h"
#include "comm/VZelFatek.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  if (size == 0) return 0;
  fuzz::LineRig rig(false);
  {
    VZelFatek plc;
    plc.SetDistributor(&rig.root);
    plc.SetActivityMode(data[0] & 1 ? vzf_amListening : vzf_amActive);
    for (const char* n : {"D00010", "D00011", "D00012", "M0100", "DD00020", "WX0001"}) plc.FindValue(n, true);
    plc.QueryStationData();
    rig.Feed(fuzz::Text(data + 1, size - 1), false);
  }
  return 0;
}
