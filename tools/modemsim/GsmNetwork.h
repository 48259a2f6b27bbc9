#pragma once
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/ModemSim.h"

#include <map>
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
  // Bearer service: the test answer ("ERROR" refused) and the speed, name and ce in use.
  std::string cbstRange = "(0-7,12,14,65,66,68,70,71),(0,1),(0-3)";
  int cbst[3] = {7, 0, 1};
  // Operator selection: mode 0 automatic, 1 manual; the other operators the list shows.
  int copsMode = 0;
  std::string otherOperators = "(1,\"Other Net\",\"OTHER\",\"23002\"),(3,\"Closed\",\"CLSD\",\"23099\")";
  // Call meters (hexadecimal in the answers), price per unit and the answer to "D*101#;".
  int acm = 0x10, acmMax = 0x100;
  std::string currency = "CZK", price = "2.50";
  std::string creditText = "Credit 123.40 CZK";
  // The modem's clock as it answers it, its alarms by number (time, type, text, days) and battery.
  std::string clock = "26/12/14,12:00:00+04";
  std::map<int, std::string> alarms;
  int batteryStatus = 0, batteryLevel = 75;

  int state(const GsmSimCard& card) const { return card.state() == "READY" ? registration : 0; }
};

// Adds "+CMEE", "+CFUN", "+CSQ", "+CREG", "+CGREG", "+CGATT", "+COPS", "+CBST", the call meters
// and credit requests ("+CACM", "+CAMM", "+CPUC", "+CUSD", "D*101#;"), the clock ("+CCLK"), alarms
// ("+CALA", "+CALD") and battery ("+CBC") to the rule table.
void InstallGsmNetwork(ModemSim& modem, std::shared_ptr<GsmNetwork> net, std::shared_ptr<GsmSimCard> card);

} // namespace modemsim
