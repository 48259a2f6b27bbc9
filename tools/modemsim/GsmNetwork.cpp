/*
 * Adds rules to a modem that answer network, clock, alarm and battery commands from one
 * GsmNetwork. The handlers share that object through their captured pointer, so a value set by one
 * command shows in the next query, and whoever else holds the pointer can change the answers while
 * the modem runs. A handler pushes its information lines, changes final only to refuse, and
 * returns true in either case. Registration and operator answers also depend on the SIM card,
 * through net->state. Where a pattern ends in a star, a handler that needs the argument cuts it
 * from the command at a fixed offset, so pattern and offset must change together.
 */
#include "tools/modemsim/GsmNetwork.h"

#include <cstdio>
#include <cstdlib>

namespace modemsim {

void InstallGsmNetwork(ModemSim& modem, std::shared_ptr<GsmNetwork> net, std::shared_ptr<GsmSimCard> card)
{
  using Lines = std::vector<std::string>;
  // The captured reference to modem serves only while rules are being added. Handlers outlive this
  // function, so they get the modem as a parameter and capture their own state by value.
  auto add = [&modem](const char* command, auto handler) {
    Rule r;
    r.command = command;
    r.handler = handler;
    modem.rules.push_back(std::move(r));
  };
  for (const char* name : {"+CMEE", "+CFUN"}) {
    const std::string n = name;
    // Pointers to members let one loop body serve both commands, each with its own range text and
    // value.
    std::string GsmNetwork::*range = n == "+CMEE" ? &GsmNetwork::cmeeRange : &GsmNetwork::cfunRange;
    int GsmNetwork::*value = n == "+CMEE" ? &GsmNetwork::cmee : &GsmNetwork::cfun;
    add((n + "=?").c_str(), [n, net, range](ModemSim&, const std::string&, Lines& lines, std::string& final) {
      if ((*net).*range == "ERROR") final = "ERROR";
      else if (!((*net).*range).empty()) lines.push_back(n + ": " + (*net).*range);
      return true;
    });
    add((n + "?").c_str(), [n, net, value](ModemSim&, const std::string&, Lines& lines, std::string&) {
      lines.push_back(n + ": " + std::to_string((*net).*value));
      return true;
    });
    // The offset skips the name and the equals sign. atoi stops at the first character that is no
    // digit, so "+CFUN=1,1" stores 1, and an argument without a number stores 0.
    add((n + "=*").c_str(), [n, net, value](ModemSim&, const std::string& command, Lines&, std::string&) {
      (*net).*value = std::atoi(command.c_str() + n.size() + 1);
      return true;
    });
  }
  add("+CSQ", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CSQ: " + std::to_string(net->signal) + ",99");
    return true;
  });
  add("+CGATT?", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CGATT: " + std::to_string(net->attached));
    return true;
  });
  for (const char* name : {"+CREG", "+CGREG"}) {
    const std::string n = name;
    // Each command keeps its own reporting mode, but both report the same registration state.
    int GsmNetwork::*mode = n == "+CREG" ? &GsmNetwork::cregMode : &GsmNetwork::cgregMode;
    add((n + "=?").c_str(), [n](ModemSim&, const std::string&, Lines& lines, std::string&) {
      lines.push_back(n + ": (0-2)");
      return true;
    });
    add((n + "?").c_str(), [n, net, card, mode](ModemSim&, const std::string&, Lines& lines, std::string&) {
      std::string line = n + ": " + std::to_string((*net).*mode) + "," + std::to_string(net->state(*card));
      // Mode 2 adds the location: with the default values and a ready SIM the line is +CREG:
      // 2,1,"0A1B","1234", while mode 0 gives +CREG: 0,1.
      if ((*net).*mode == 2) line += ",\"" + net->locArea + "\",\"" + net->cellId + "\"";
      lines.push_back(line);
      return true;
    });
    add((n + "=*").c_str(), [n, net, mode](ModemSim&, const std::string& command, Lines&, std::string& final) {
      const std::string arg = command.substr(n.size() + 1);
      // Only a single digit from 0 to 2 is taken; "02" or an empty argument is refused and the
      // mode stays as it was.
      if (arg.size() != 1 || arg[0] < '0' || arg[0] > '2') final = "ERROR";
      else (*net).*mode = arg[0] - '0';
      return true;
    });
  }
  add("+COPS?", [net, card](ModemSim&, const std::string&, Lines& lines, std::string&) {
    const std::string mode = std::to_string(net->copsMode);
    // States 1 (home) and 5 (roaming) count as registered. In any other state, such as before the
    // PIN is entered, the answer holds the mode alone, without format and operator.
    if (net->state(*card) != 1 && net->state(*card) != 5) lines.push_back("+COPS: " + mode);
    else lines.push_back("+COPS: " + mode + "," + std::to_string(net->copsFormat) + ",\"" + net->names[net->copsFormat] + "\"");
    return true;
  });
  add("+COPS=?", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    // The own network stands first with status 2, the current operator, whatever the registration
    // state; its three names are those that copsFormat chooses between.
    lines.push_back("+COPS: (2,\"" + net->names[0] + "\",\"" + net->names[1] + "\",\"" + net->names[2] + "\")," +
                    net->otherOperators + ",,(0-4),(0-2)");
    return true;
  });
  // "+COPS=<mode>[,<format>[,<operator>]]" for modes 0 and 1; only the own network can be chosen.
  for (const char* head : {"+COPS=0*", "+COPS=1*"})
    add(head, [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
      const std::string args = command.substr(6);
      const int mode = args[0] - '0';
      // The format must be checked first, because the next branch uses args[2] as an index into
      // names. For 1,2,"23001" the format is 2 and the rest must equal a comma and the quoted
      // names[2]. A mode alone, such as "0", passes both tests.
      if (args.size() > 1 && (args.size() < 3 || args[1] != ',' || args[2] < '0' || args[2] > '2')) final = "ERROR";
      else if (args.size() > 3 && args.substr(3) != ",\"" + net->names[args[2] - '0'] + "\"") final = "+CME ERROR: 529";
      else {
        // Reached only after both checks, so a refused command changes nothing. Without a format
        // in the command the former one stays.
        net->copsMode = mode;
        if (args.size() > 1) net->copsFormat = args[2] - '0';
      }
      return true;
    });
  add("+CGATT=*", [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
    const std::string arg = command.substr(7);
    // Comparing the whole argument guarantees one digit, 0 or 1, for the subtraction below.
    if (arg != "0" && arg != "1") final = "ERROR";
    else net->attached = arg[0] - '0';
    return true;
  });
  add("+CBST=?", [net](ModemSim&, const std::string&, Lines& lines, std::string& final) {
    if (net->cbstRange == "ERROR") final = "ERROR";
    else lines.push_back("+CBST: " + net->cbstRange);
    return true;
  });
  add("+CBST?", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CBST: " + std::to_string(net->cbst[0]) + "," + std::to_string(net->cbst[1]) + "," +
                    std::to_string(net->cbst[2]));
    return true;
  });
  add("+CBST=*", [net](ModemSim&, const std::string& command, Lines&, std::string&) {
    const char* p = command.c_str() + 6;
    // Values left off at the end keep their setting: "71" changes cbst[0] alone. An empty field
    // counts as 0, so "71,,1" stores 71, 0 and 1.
    for (int i = 0; i < 3 && *p; ++i) {
      char* end = nullptr;
      net->cbst[i] = int(std::strtol(p, &end, 10));
      p = *end == ',' ? end + 1 : end;
    }
    return true;
  });
  auto hex = [](int v) {
    char b[16];
    // Pads to six digits, so 0x10 is answered as 000010.
    std::snprintf(b, sizeof b, "%06X", unsigned(v));
    return std::string(b);
  };
  add("+CACM?", [net, hex](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CACM: \"" + hex(net->acm) + "\"");
    return true;
  });
  add("+CAMM?", [net, hex](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CAMM: \"" + hex(net->acmMax) + "\"");
    return true;
  });
  add("+CPUC?", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CPUC: \"" + net->currency + "\",\"" + net->price + "\"");
    return true;
  });
  // An unstructured request is taken; the network answers it later (a test sends the line).
  add("+CUSD=*", [](ModemSim&, const std::string&, Lines&, std::string&) { return true; });
  add("+CCLK?", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CCLK: \"" + net->clock + "\"");
    return true;
  });
  add("+CCLK=*", [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
    const std::string arg = command.substr(6);
    // Nineteen characters are the two quotes and a 17-character time such as 26/12/14,12:00:00; a
    // zone after it is optional. The length test also comes before front and back, which need a
    // text that is not empty. The clock is stored as plain text and no rule here moves it on.
    if (arg.size() < 19 || arg.front() != '"' || arg.back() != '"') final = "ERROR";
    else net->clock = arg.substr(1, arg.size() - 2);
    return true;
  });
  add("+CALA=?", [](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CALA: (1-3),(0),(0-20),(1-7),(0,1)");
    return true;
  });
  add("+CALA?", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    for (const auto& [n, a] : net->alarms) {
      // The time contains a comma itself, so the search starts behind its closing quote. The
      // number, which is the map's key, is put back there: "26/12/14,07:00:00",0,"Up" under key 2
      // is listed as "26/12/14,07:00:00",2,0,"Up". The map lists alarms in order of number.
      const size_t comma = a.find(',', a.find('"', 1) + 1);
      lines.push_back("+CALA: " + a.substr(0, comma) + "," + std::to_string(n) + a.substr(comma));
    }
    return true;
  });
  // "+CALA=<time>,<n>,<type>,<text>[,<days>]", kept without its number.
  add("+CALA=*", [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
    const std::string arg = command.substr(6);
    // Starting at 1 passes over the opening quote. If a quote or comma is missing, npos is carried
    // through the steps below, n becomes -1 and the command is refused.
    const size_t timeEnd = arg.find('"', 1);
    const size_t comma = timeEnd == std::string::npos ? std::string::npos : arg.find(',', timeEnd);
    const int n = comma == std::string::npos ? -1 : std::atoi(arg.c_str() + comma + 1);
    const size_t next = comma == std::string::npos ? std::string::npos : arg.find(',', comma + 1);
    // At least one field must follow the number. A number already in use has its alarm replaced.
    if (n < 1 || n > 3 || next == std::string::npos) final = "ERROR";
    else net->alarms[n] = arg.substr(0, comma) + arg.substr(next);
    return true;
  });
  add("+CALD=*", [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
    // erase returns how many entries it removed, so deleting an alarm that is not set is an error.
    if (!net->alarms.erase(std::atoi(command.c_str() + 6))) final = "ERROR";
    return true;
  });
  add("+CBC=?", [](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CBC: (0-2),(0-100)");
    return true;
  });
  add("+CBC", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    lines.push_back("+CBC: " + std::to_string(net->batteryStatus) + "," + std::to_string(net->batteryLevel));
    return true;
  });
  // The credit by a dialled service code.
  add("D*101#;", [net](ModemSim&, const std::string&, Lines& lines, std::string&) {
    // Here the credit text belongs to the command's own answer, unlike "+CUSD=*", which adds no
    // line.
    lines.push_back("+CUSD: 0,\"" + net->creditText + "\",15");
    return true;
  });
  add("+COPS=3,*", [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
    // Eight characters are "+COPS=3,". This form changes only the name format that "+COPS?" uses
    // and leaves copsMode alone.
    const std::string arg = command.substr(8);
    if (arg.size() != 1 || arg[0] < '0' || arg[0] > '2') final = "ERROR";
    else net->copsFormat = arg[0] - '0';
    return true;
  });
}

} // namespace modemsim
