#include "modem/VZelModemResponseTimes.h"

#include <array>
#include <cctype>

namespace {

// Every budget in one place. A more special head stands before the general one it begins with.
constexpr std::array kTimes{
    // The network: the operator read may wait for the network, a search takes minutes.
    VZelModemResponseTime{"+COPS=?", 180000},
    VZelModemResponseTime{"+COPS?", 5000},
    VZelModemResponseTime{"+COPS=0", 30500},
    VZelModemResponseTime{"+COPS=1", 30500},
    VZelModemResponseTime{"+COPS=4", 30500},
    VZelModemResponseTime{"+COPS=2", 5500},
    VZelModemResponseTime{"+CREG?", 2000},
    VZelModemResponseTime{"+CGREG?", 2000},
    VZelModemResponseTime{"+CSQ=?", modembudget::kBase},
    VZelModemResponseTime{"+CSQ", 2000},
    VZelModemResponseTime{"+CGATT=?", modembudget::kBase},
    VZelModemResponseTime{"+CGATT?", modembudget::kBase},
    VZelModemResponseTime{"+CGATT=", 10500},
    // The SIM: its state right after power-up, and a code the card takes long to verify.
    VZelModemResponseTime{"+CPIN?", 5000},
    VZelModemResponseTime{"+CPIN=?", modembudget::kBase},
    VZelModemResponseTime{"+CPIN=", 120500},
    // Operation.
    VZelModemResponseTime{"+CFUN=?", modembudget::kBase},
    VZelModemResponseTime{"+CFUN=", 15000},
    VZelModemResponseTime{"+CALA=?", modembudget::kBase},
    VZelModemResponseTime{"+CALA=", 1500},
    VZelModemResponseTime{"+CPOF", 1500},
    // Calls: the call list, the profile listing (long at a slow line), a hang-up and the cause.
    VZelModemResponseTime{"+CLCC=?", modembudget::kBase},
    VZelModemResponseTime{"+CLCC", 2000},
    VZelModemResponseTime{"&V", 3000},
    VZelModemResponseTime{"H", 5500},
    VZelModemResponseTime{"I11", 5500},
    // Messages: a send waits for the network.
    VZelModemResponseTime{"+CMGS=", 120000},
    VZelModemResponseTime{"+CMSS=", 40500},
    VZelModemResponseTime{"+CMGW=", 40500},
    VZelModemResponseTime{"+CMGL=", 10500},
    VZelModemResponseTime{"+CMGR=", 10500},
    VZelModemResponseTime{"+CMGD=", 10500},
    VZelModemResponseTime{"+CNMI", 10500},
    VZelModemResponseTime{"+CSCA=?", modembudget::kBase},
    VZelModemResponseTime{"+CSCA", 10500},
    VZelModemResponseTime{"+CPMS=?", 10500},
    VZelModemResponseTime{"+CPMS?", 10500},
    VZelModemResponseTime{"+CPMS=", 50000},
};

bool BeginsWith(std::string_view commands, const char* head)
{
  size_t i = 0;
  for (; head[i]; ++i)
    if (i >= commands.size() || std::toupper(static_cast<unsigned char>(commands[i])) != head[i]) return false;
  return true;
}

} // namespace

uint32_t ModemResponseTime(std::string_view Commands)
{
  for (const VZelModemResponseTime& t : kTimes)
    if (BeginsWith(Commands, t.head)) return t.ms;
  return modembudget::kBase;
}
