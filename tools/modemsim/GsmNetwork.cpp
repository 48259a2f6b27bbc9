#include "tools/modemsim/GsmNetwork.h"

#include <cstdlib>

namespace modemsim {

void InstallGsmNetwork(ModemSim& modem, std::shared_ptr<GsmNetwork> net, std::shared_ptr<GsmSimCard> card)
{
  using Lines = std::vector<std::string>;
  auto add = [&modem](const char* command, auto handler) {
    Rule r;
    r.command = command;
    r.handler = handler;
    modem.rules.push_back(std::move(r));
  };
  for (const char* name : {"+CMEE", "+CFUN"}) {
    const std::string n = name;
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
    int GsmNetwork::*mode = n == "+CREG" ? &GsmNetwork::cregMode : &GsmNetwork::cgregMode;
    add((n + "=?").c_str(), [n](ModemSim&, const std::string&, Lines& lines, std::string&) {
      lines.push_back(n + ": (0-2)");
      return true;
    });
    add((n + "?").c_str(), [n, net, card, mode](ModemSim&, const std::string&, Lines& lines, std::string&) {
      std::string line = n + ": " + std::to_string((*net).*mode) + "," + std::to_string(net->state(*card));
      if ((*net).*mode == 2) line += ",\"" + net->locArea + "\",\"" + net->cellId + "\"";
      lines.push_back(line);
      return true;
    });
    add((n + "=*").c_str(), [n, net, mode](ModemSim&, const std::string& command, Lines&, std::string& final) {
      const std::string arg = command.substr(n.size() + 1);
      if (arg.size() != 1 || arg[0] < '0' || arg[0] > '2') final = "ERROR";
      else (*net).*mode = arg[0] - '0';
      return true;
    });
  }
  add("+COPS?", [net, card](ModemSim&, const std::string&, Lines& lines, std::string&) {
    if (net->state(*card) != 1 && net->state(*card) != 5) lines.push_back("+COPS: 0");
    else lines.push_back("+COPS: 0," + std::to_string(net->copsFormat) + ",\"" + net->names[net->copsFormat] + "\"");
    return true;
  });
  add("+COPS=3,*", [net](ModemSim&, const std::string& command, Lines&, std::string& final) {
    const std::string arg = command.substr(8);
    if (arg.size() != 1 || arg[0] < '0' || arg[0] > '2') final = "ERROR";
    else net->copsFormat = arg[0] - '0';
    return true;
  });
}

} // namespace modemsim
