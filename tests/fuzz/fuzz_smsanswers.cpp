// Feeds arbitrary answer lines to the SMS, phonebook and locks peripherals after each of their
// commands, every byte to the prompt watcher and the OBEX stream watcher in both directions, and
// the whole input to the OBEX header walk and the OBEX peripheral as a response in each state.
#include "FuzzScaffold.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModemPerif_Locks.h"
#include "modem/VZelModemPerif_OBEX.h"
#include "modem/VZelModemPerif_Phonebook.h"
#include "modem/VZelModemPerif_SMSs.h"
#include "modem/VZelSMSList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Lets the target give the OBEX peripheral its CONNECT result and a pass for each send.
struct FuzzModem : VZelDECTModem {
  using VZelDECTModem::BeginRawPass;
  using VZelDECTModem::SetLastResult;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  if (size < 1) return 0;
  static const char* const kCommands[] = {"+CSCA?", "+CSCA=?", "+CSCA=\"1\",129", "+CMGF?", "+CMGF=?", "+CMGF=0",
                                          "+CNMI?", "+CNMI=?", "+CNMI=2,1,0,0,0", "+CPMS?", "+CPMS=?",
                                          "+CPMS=\"SM\",\"ME\",\"SM\"", "+CMGL=4", "+CMGL=1", "+CMGR=3", "+CMGD=2",
                                          "+CMGS=20", "+CMSS=4", "+CMGW=20", "+CPBS=?", "+CPBS?",
                                          "+CPBR=?", "+CPBR=1,10", "+CPBW=?", "+CLCK=\"SC\",2", ""};
  FuzzModem modem;
  VZelSMSList list;
  VZelModemPerifRecord_SMSs record(&modem);
  VZelModemPerif_SMSsLinks links;
  links.GetList = [&] { return &list; };
  VZelModemPerif_SMSs perif(&modem, record, links);
  VZelModemModeSwitcher_ATCMXS watcher;
  watcher.Owner = &modem;
  VZelModemModeSwitcher_ATEOBEX obexWatcher;
  obexWatcher.Owner = &modem;
  VZelModemPerifRecord_Phonebook book(&modem);
  VZelModemPerif_Phonebook phonebook(&modem, nullptr, nullptr, book, nullptr);
  VZelModemPerifRecord_Locks lockRecord(&modem);
  VZelModemPerif_Locks locks(&modem, nullptr, lockRecord);
  const std::string head = kCommands[data[0] % (sizeof kCommands / sizeof *kCommands)];
  for (VZelDECTModemPerif* p : {static_cast<VZelDECTModemPerif*>(&perif), static_cast<VZelDECTModemPerif*>(&phonebook),
                                static_cast<VZelDECTModemPerif*>(&locks)}) {
    std::string cmd = head;
    p->TakeCommand(0, cmd);
  }
  std::string line;
  uint32_t now = 0;
  for (size_t i = 1; i < size; ++i) {
    const char c = char(data[i]);
    watcher.ReceivedChar(modem.DataMode(), uint8_t(c), now);
    // Odd input bytes go out, even ones come in, so both sides of the watchers are driven.
    if (data[i] & 1) {
      watcher.SentChar(modem.DataMode(), uint8_t(c), now);
      obexWatcher.SentChar(modem.DataMode(), uint8_t(c), now);
    } else {
      obexWatcher.ReceivedChar(modem.DataMode(), uint8_t(c), now);
    }
    line += c;
    if (c != '\n') continue;
    bool final = false, handled = false;
    perif.LineReceived(now, &line, final, handled);
    phonebook.LineReceived(now, &line, final, handled);
    locks.LineReceived(now, &line, final, handled);
    line.clear();
  }
  const std::string_view packet = fuzz::Text(data, size);
  obex::WalkHeaders(packet, 3, [](uint8_t, std::string_view) {});
  VZelModemPerifRecord_OBEX objects(&modem);
  objects.FindOrAdd("ab");
  VZelModemPerif_OBEX obexPerif(&modem, nullptr, objects);
  std::string eobex = "*EOBEX";
  obexPerif.TakeCommand(0, eobex);
  modem.SetLastResult(1, 1, now);
  bool final = false, handled = false;
  obexPerif.LineReceived(now, nullptr, final, handled);
  for (int step = 0; step < 6; ++step) {
    modem.BeginRawPass();
    obexPerif.ObexPoll(now);
    obexPerif.ObexReceived(now, packet);
  }
  return 0;
}
