#pragma once
#include <cstdint>
#include <string_view>

// How long a GSM modem may take to answer a command, in milliseconds, as the module manuals give
// the longest response times; the base holds for the rest on a line at 1200 Bd, whose echo and
// short answer take some hundreds of milliseconds, with the margin of a busy machine.
struct VZelModemResponseTime {
  const char* head; // the command's head as sent, in upper case; the first entry it begins with counts
  uint32_t ms;      // the whole time of the command
};

namespace modembudget {
constexpr uint32_t kBase = 1000;
} // namespace modembudget

// The time of the command at the head of Commands (case ignored); the base for one not listed.
// Commands whose time depends on their arguments (a dial, a phonebook range, a SIM record, a lock
// facility) are timed by their peripherals on top of the base.
uint32_t ModemResponseTime(std::string_view Commands);
