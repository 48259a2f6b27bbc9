// Feeds arbitrary answers to the GSM modem component, in each data mode, with a data call on its
// way, so that the calls peripheral reads call lists, results and cause answers it never asked for.
#include "FuzzScaffold.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerif_Calls.h"
#include "modem/VZelDECTModemPerif_DataMode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  if (size < 2) return 0;
  fuzz::LineRig rig;
  rig.root.SetDoTimerAfterData(false);
  {
    VZelModem modem;
    modem.SetDistributor(&rig.root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    static const int32_t kModes[] = {VZelRecordIRO::kUndetermined, 0, 1, 2, 3};
    modem.DataMode().SetActual(kModes[data[0] % 5]);
    modem.DataMode().WantedValue = data[1] & 1;
    VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
    call->WantedPhone = "123";
    call->WantedType = vzmctData;
    call->RequestCallConnect();
    // Each expected answer in turn, from the byte's high bits.
    using Expect = VZelModemPerif_Calls::Expect;
    modem.CallsPerif().SetExpectState(Expect((data[1] >> 1) % (int(Expect::CausesDone) + 1)));
    rig.Feed(fuzz::Text(data + 2, size - 2), true);
    VZelModemPerif_Calls::ConnectWaitIn(std::string(fuzz::Text(data + 2, size - 2)));
    rig.line.ClearSent();
    modem.SetDistributor(nullptr);
  }
  return 0;
}
