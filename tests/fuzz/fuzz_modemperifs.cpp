// Feeds arbitrary answer lines to the identity, SIM PIN, network, operation and SIM file peripherals, each
// after one of their own commands (or none), the way the engine offers them.
#include "FuzzScaffold.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelModemPerif_CPIN.h"
#include "modem/VZelModemPerif_Identity.h"
#include "modem/VZelModemPerif_Network.h"
#include "modem/VZelModemPerif_Operation.h"
#include "modem/VZelModemPerif_SIM.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The records and callbacks are members, so they exist before the constructor body hands them to
// the peripherals, and they are destroyed after the destructor body but before the base class. The
// peripherals themselves are passed to the base through AddPerif, and the typed pointers only
// refer to them.
class GsmModem : public VZelDECTModem {
public:
  GsmModem()
  {
    identity = static_cast<VZelModemPerif_Identity*>(
        AddPerif(std::make_unique<VZelModemPerif_Identity>(this, identityRecord, changedIdentity, cpinRecord)));
    // This peripheral and the identity one get the same two records in swapped roles, so an answer
    // is tried against state they share.
    cpin = static_cast<VZelModemPerif_CPIN*>(
        AddPerif(std::make_unique<VZelModemPerif_CPIN>(this, cpinRecord, changedCPIN, identityRecord)));
    network = static_cast<VZelModemPerif_Network*>(
        AddPerif(std::make_unique<VZelModemPerif_Network>(this, networkRecord, &simRecord)));
    operation =
        static_cast<VZelModemPerif_Operation*>(AddPerif(std::make_unique<VZelModemPerif_Operation>(this, operationRecord)));
    sim = static_cast<VZelModemPerif_SIM*>(AddPerif(std::make_unique<VZelModemPerif_SIM>(this, &changedSIM, simRecord)));
    network->RestartDone(0); // the SIM files are there now
  }
  ~GsmModem() override
  {
    // Detaching has to happen in this body: the records and callbacks go right after it, while the
    // base part of the modem is still there.
    identity->Detach();
    cpin->Detach();
    network->Detach();
    operation->Detach();
    sim->Detach();
  }
  VZelModemPerifRecord_Identity identityRecord{this};
  VZelModemPerifRecord_CPIN cpinRecord{this};
  VZelModemPerifRecord_Network networkRecord{this};
  VZelModemPerifRecord_Operation operationRecord{this};
  VZelModemPerifRecord_SIM simRecord{this};
  TNotifyVZelSIMFileEvent changedSIM;
  TNotifyEvent changedIdentity;
  TNotifyPINEvent changedCPIN;
  VZelModemPerif_Identity* identity;
  VZelModemPerif_CPIN* cpin;
  VZelModemPerif_Network* network;
  VZelModemPerif_Operation* operation;
  VZelModemPerif_SIM* sim;
};

// The empty first entry stands for no command. Adding or removing an entry changes which command a
// stored input picks, since the index is taken modulo the count.
const char* const kCommands[] = {"",          "+CPIN?",   "+CPIN=\"1\",\"2\"", "+CPIN2=x",  "+CREG?",   "+CREG=?",
                                 "+CREG=2",   "+CGREG?",  "+CGREG=?",          "+COPS?",    "+COPS=3,1", "+CSQ",
                                 "+CGATT?",   "+GMM",     "+CCID",             "^SCID",     "+CIMI",
                                 "+CMEE=?",   "+CMEE?",   "+CFUN=?",           "+CFUN?",    "+COPS=?",
                                 "+COPS=1,2,\"23001\"", "+CGATT=0", "+CBST=?", "+CBST?", "+CBST=71,0,1",
                                 "+CACM?",    "+CAMM?",   "+CPUC?",            "+CUSD=1,\"*22#\"", "D*101#;",
                                 "+CCLK?",    "+CCLK=\"26/01/02,03:04:05+04\"", "+CALA?", "+CALA=?",
                                 "+CALA=\"07:30\",1,0,\"x\"", "+CALD=1", "+CBC", "+CBC=?", "^SBC?", "*EBCA=1",
                                 "+CRSM=176,28473,0,0,3", "+CRSM=178,28474,1,4,30", "+CRSM=242,16128", "+CRSM=242",
                                 "+CRSM=?"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  // One modem serves all lines of an input, so state left by one answer is still there for the
  // next.
  GsmModem modem;
  const std::string_view bytes = fuzz::Text(data, size);
  size_t start = 0;
  // Lines end at each LF; the first byte of a line picks the command it answers.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const uint8_t pick = uint8_t(bytes[start]);
    // With 47 entries, a line starting with 'A' (65) picks index 18, "+CMEE?", so "A+CMEE: 1"
    // offers "+CMEE: 1" as the answer to it.
    std::string command = kCommands[pick % std::size(kCommands)];
    for (int i = 0; i < modem.PerifCount(); ++i) modem.Perif(i)->TakeCommand(0, command);
    // For an empty line the pick byte is the LF itself and end equals start. Without the test the
    // length would wrap round and take in the rest of the input.
    const std::string line = std::string(bytes.substr(start + 1, end > start ? end - start - 1 : 0)) + "\r\n";
    for (int i = 0; i < modem.PerifCount(); ++i) {
      // Fresh flags for each peripheral: every one sees the line, even if an earlier one handled
      // it.
      bool final = false, handled = false;
      modem.Perif(i)->LineReceived(0, &line, final, handled);
      // The top bit of the pick byte adds a call with no line after the normal one, and still
      // counts in choosing the command.
      if (pick & 0x80) modem.Perif(i)->LineReceived(0, nullptr, final, handled);
      modem.Perif(i)->IsReady();
    }
    start = end + 1;
  }
  return 0;
}
