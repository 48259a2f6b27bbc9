#pragma once
#include "tools/modemsim/ModemSim.h"

#include <map>
#include <string>

namespace modemsim {

// The phonebook storages and facility locks of a phone: "+CPBS", "+CPBR", "+CPBW" and "+CLCK",
// answered from entries kept per storage, as rules of a ModemSim.
class PhoneStore {
public:
  struct Entry {
    std::string number;
    int type = 129;
    std::string text;
  };
  struct Book {
    int capacity = 10;
    std::map<int, Entry> entries;
  };
  std::map<std::string, Book> books = {{"SM", {10, {{1, {"420603123456", 145, "Jan"}}}}}, {"FD", {5, {}}}, {"ON", {2, {}}}};
  std::string current = "SM";
  // Facility locks: status per facility, and the password that changes them.
  std::map<std::string, int> locks = {{"SC", 1}, {"FD", 0}};
  std::string lockPassword = "1234";

  // The rules, appended to the simulator's table; the store must outlive the simulator.
  void install(ModemSim& sim);
};

} // namespace modemsim
