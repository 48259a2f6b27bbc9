#pragma once
#include "tools/modemsim/ModemSim.h"

#include <map>
#include <string>

namespace modemsim {

// A phone that switches its line to OBEX on "AT*EOBEX" (answered CONNECT) and serves named objects:
// CONNECT, GET by name (bodies split into parts of `part` bytes, Continue until the last) and
// DISCONNECT, after which the line takes AT commands again. Installed as a rule of a ModemSim.
class ObexPhone {
public:
  std::map<std::string, std::string> objects; // name -> content
  size_t part = 16;
  uint16_t maxPacket = 1024;
  // Packets taken, as the opcodes in order.
  std::string opcodes;

  // The phone must outlive the simulator.
  void install(ModemSim& sim);

private:
  std::string answer(const std::string& packet, bool& leave);
  std::string buffer_;
  std::string body_; // what is left of the object being fetched
};

} // namespace modemsim
