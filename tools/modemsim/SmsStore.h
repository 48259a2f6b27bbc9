#pragma once
#include "tools/modemsim/ModemSim.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace modemsim {

// A SUBMIT PDU as the network would take it: destination and text, read from the hex PDU by
// 23.040 on its own (GSM default alphabet, 8-bit data or UCS2 as UTF-8).
struct SubmittedSms {
  std::string pdu;
  std::string destination; // "+" and digits for an international number
  std::string text;
  int reference = 0;
};
// False for anything that is not a whole SUBMIT whose TPDU is `tpduLength` octets long.
bool DecodeSubmit(const std::string& pdu, int tpduLength, SubmittedSms& out);
// The DELIVER the network hands to `origin` for a submitted message (no service centre, fixed stamp).
std::string LoopBackDeliver(const std::string& submitPdu);

// The message storages of a GSM modem in PDU mode: "+CPMS", "+CNMI", "+CMGF", "+CSCA", "+CMGL",
// "+CMGR", "+CMGD", "+CMGW", "+CMGS" and "+CMSS" answered from PDUs kept per storage, as rules of
// a ModemSim; a message arriving is stored in <mem3> and announced by "+CMTI".
class SmsStore {
public:
  struct Message {
    int stat = 0; // 0 received unread, 1 read, 2 stored unsent, 3 stored sent
    std::string pdu;
  };
  std::vector<std::string> storages = {"SM", "ME"};
  int capacity = 20;
  std::map<std::string, std::map<int, Message>> messages;
  std::string mem[3] = {"SM", "SM", "SM"};
  std::string cnmiTest = "(0-2),(0-3),(0,2),(0,1),(0,1)";
  int cnmi[5] = {0, 0, 0, 0, 0};
  int cmgf = 1;
  std::string csca = "\"+420603052000\",145";

  // The rules, appended to the simulator's table; the store must outlive the simulator.
  void install(ModemSim& sim);
  // Puts a message into the first free place of a storage and gives its index (0: full).
  int put(const std::string& storage, const std::string& pdu, int stat = 0);
  // A message from the network: stored in <mem3> and, while <mt> of "+CNMI" is 1, announced by
  // "+CMTI"; with <mode> 0 the announcement waits in the modem's buffer until a <mode> of 1 to 3
  // is set (with <bfr> 0; <bfr> 1 clears it), as 27.005 has it.
  int deliver(ModemSim& sim, const std::string& pdu);
  // Lists PDUs without their service-centre field, as some modems do (the listed length is the
  // TPDU's either way).
  bool listWithoutCentre = false;

  // Messages that went out ("+CMGS", "+CMSS"), in order.
  std::vector<SubmittedSms> sent;
  std::function<void(const SubmittedSms&)> onSent;
  // Not empty: every send is refused with this final result, e.g. "+CMS ERROR: 500".
  std::string sendError;
  // A message sent to this number comes back as a received one.
  std::string ownNumber;

private:
  std::string cpmsAnswer() const;
  std::string Listed(const std::string& pdu) const;
  void submit(ModemSim& sim, const SubmittedSms& sms);
  int reference_ = 0;
  std::vector<std::string> buffered_;
};

} // namespace modemsim
