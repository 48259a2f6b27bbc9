// Feeds arbitrary answer lines to the SMS peripheral after each of its commands, and every byte to
// the prompt watcher.
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModemPerif_SMSs.h"
#include "modem/VZelSMSList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  static const char* const kCommands[] = {"+CSCA?", "+CSCA=?", "+CSCA=\"1\",129", "+CMGF?", "+CMGF=?", "+CMGF=0",
                                          "+CNMI?", "+CNMI=?", "+CNMI=2,1,0,0,0", "+CPMS?", "+CPMS=?",
                                          "+CPMS=\"SM\",\"ME\",\"SM\"", "+CMGL=4", "+CMGL=1", "+CMGR=3", "+CMGD=2",
                                          "+CMGS=20", "+CMSS=4", "+CMGW=20", ""};
  VZelDECTModem modem;
  VZelSMSList list;
  VZelModemPerifRecord_SMSs record(&modem);
  VZelModemPerif_SMSsLinks links;
  links.GetList = [&] { return &list; };
  VZelModemPerif_SMSs perif(&modem, record, links);
  VZelModemModeSwitcher_ATCMXS watcher;
  watcher.Owner = &modem;
  std::string cmd = kCommands[data[0] % (sizeof kCommands / sizeof *kCommands)];
  perif.TakeCommand(0, cmd);
  std::string line;
  uint32_t now = 0;
  for (size_t i = 1; i < size; ++i) {
    const char c = char(data[i]);
    watcher.ReceivedChar(modem.DataMode(), uint8_t(c), now);
    line += c;
    if (c != '\n') continue;
    bool final = false, handled = false;
    perif.LineReceived(now, &line, final, handled);
    line.clear();
  }
  return 0;
}
