#pragma once
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/ModemSim.h"

#include <memory>
#include <string>

namespace modemsim {

// The mobile network as a simulated GSM modem reports it: signal, registration (home once the SIM
// is unlocked), the operator's three names and packet attach.
struct GsmNetwork {
  int signal = 20;
  int registration = 1; // once the SIM is ready; 0 before
  std::string locArea = "0A1B", cellId = "1234";
  std::string names[3] = {"ZEL Mobile", "ZEL", "23001"};
  int attached = 1;
  // Set by the modem's commands.
  int cregMode = 0, cgregMode = 0, copsFormat = 0;
  // Error reporting and functionality level: the test answers ("" a bare OK, "ERROR" refused).
  std::string cmeeRange = "(0-2)", cfunRange = "(0,1,4)";
  int cmee = 0, cfun = 1;

  int state(const GsmSimCard& card) const { return card.state() == "READY" ? registration : 0; }
};

// Adds "+CMEE", "+CFUN", "+CSQ", "+CREG", "+CGREG", "+CGATT" and "+COPS" answers to the rule table.
void InstallGsmNetwork(ModemSim& modem, std::shared_ptr<GsmNetwork> net, std::shared_ptr<GsmSimCard> card);

} // namespace modemsim
