#pragma once
#include "tools/modemsim/ModemSim.h"

#include <map>
#include <string>
#include <vector>

namespace modemsim {

// The message storages of a GSM modem in PDU mode: "+CPMS", "+CNMI", "+CMGF", "+CSCA", "+CMGL",
// "+CMGR" and "+CMGD" answered from PDUs kept per storage, as rules of a ModemSim.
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
  // Puts a message into the first free place of a storage and gives its index.
  int put(const std::string& storage, const std::string& pdu, int stat = 0);

private:
  std::string cpmsAnswer() const;
};

} // namespace modemsim
