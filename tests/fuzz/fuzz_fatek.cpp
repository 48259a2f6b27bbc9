// Feeds arbitrary line traffic to a FATEK client, as requester and as listener.
#include "support/FakeCommChannel.h"
#include "comm/VZelFatek.h"
#include "comm/VZelTopDistributor.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) return 0;
  FakeCommChannel line;
  line.SetSendWhileClosed(true);
  VZelTopDistributor root;
  root.SetComHandler(&line);
  {
    VZelFatek plc;
    plc.SetDistributor(&root);
    plc.SetActivityMode(data[0] & 1 ? vzf_amListening : vzf_amActive);
    for (const char* n : {"D00010", "D00011", "D00012", "M0100", "DD00020", "WX0001"}) plc.FindValue(n, true);
    plc.QueryStationData();
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Chunks cut wherever a 0xFF byte stands, a tick between them.
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
      if (i == bytes.size() || uint8_t(bytes[i]) == 0xFF) {
        line.Receive(bytes.substr(start, i - start));
        root.TimerTick();
        start = i + 1;
      }
    }
  }
  root.DeleteChannel(NilChannelKey);
  return 0;
}
