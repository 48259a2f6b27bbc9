#pragma once
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/ModemSim.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace modemsim {

// A small SIM image for restricted SIM access ("+CRSM"): a few elementary files with their GSM
// 11.11 status and contents. Status words are sent in decimal, as 27.007 gives them.
struct GsmSimFiles {
  struct File {
    int structure = 0; // 0 transparent, 1 linear fixed, 3 cyclic
    int recordLength = 0;
    std::string contents; // binary
  };
  GsmSimFiles();
  std::map<uint16_t, File> files;
  // Status words of every answer when set ("148,4": the card refuses).
  std::string forced;

  // The 15-byte STATUS response of an elementary file.
  static std::string Status(uint16_t id, const File& f);
};

// Adds "+CRSM" answers of `files` to the rule table; the card must be unlocked.
void InstallGsmSimFiles(ModemSim& modem, std::shared_ptr<GsmSimFiles> files, std::shared_ptr<GsmSimCard> card);

} // namespace modemsim
