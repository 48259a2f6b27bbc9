// Feeds arbitrary modem answers to the AT-command engine, in each data mode, with every peripheral
// active and time moving between the chunks.
#include "FuzzScaffold.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_DataMode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  if (size < 2) return 0;
  fuzz::LineRig rig;
  rig.root.SetDoTimerAfterData(false);
  {
    VZelDECTModem modem;
    modem.SetDistributor(&rig.root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    static const int32_t kModes[] = {VZelRecordIRO::kUndetermined, 0, 1};
    modem.DataMode().SetActual(kModes[data[0] % 3]);
    modem.DataMode().WantedValue = data[1] & 1;
    rig.Feed(fuzz::Text(data + 2, size - 2), true);
    rig.line.ClearSent();
    modem.SetDistributor(nullptr);
  }
  return 0;
}
