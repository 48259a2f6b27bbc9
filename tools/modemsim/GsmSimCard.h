#pragma once
#include "tools/modemsim/ModemSim.h"

#include <memory>
#include <string>

namespace modemsim {

// The identity and SIM lock of a simulated GSM modem: a card that asks for its PIN, counts wrong
// codes down to its PUK and takes a PUK with a new PIN.
struct GsmSimCard {
  std::string maker = "ZEL", model = "KX GSM 1", revision = "1.00";
  std::string imei = "356000000000001", imsi = "230010000000001", iccid = "8942000000000000001";
  bool inserted = true;
  // Without a card, "+CPIN?" is answered with this (ERROR, or "+CME ERROR: 10", SIM not inserted).
  std::string missingAnswer = "ERROR";
  bool locked = true; // asks for the PIN after every start
  std::string pin = "1234", puk = "12345678";
  int pinAttempts = 3, pukAttempts = 10;
  // Every code entry received, as typed.
  std::vector<std::string> entries;

  std::string state() const;
};

// Adds the identity and "+CPIN" answers of `card` to the rule table.
void InstallGsmSimCard(ModemSim& modem, std::shared_ptr<GsmSimCard> card);

} // namespace modemsim
