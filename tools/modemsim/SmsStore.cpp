#include "tools/modemsim/SmsStore.h"

namespace modemsim {

namespace {

std::string Unquote(std::string s)
{
  std::string out;
  for (char c : s)
    if (c != '"' && c != ' ') out += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

std::vector<std::string> Split(const std::string& s)
{
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

bool Number(const std::string& s, int& v)
{
  if (s.empty() || s.size() > 6) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

Rule Handler(std::string command, std::function<bool(const std::string& args, std::vector<std::string>& lines)> h)
{
  Rule r;
  r.command = command;
  const size_t n = command.size() - (command.back() == '*' ? 1 : 0);
  r.handler = [h, n](ModemSim&, const std::string& cmd, std::vector<std::string>& lines, std::string& final) {
    if (!h(cmd.substr(n), lines)) final = "ERROR";
    return true;
  };
  return r;
}

} // namespace

int SmsStore::put(const std::string& storage, const std::string& pdu, int stat)
{
  auto& m = messages[storage];
  int index = 1;
  while (m.count(index)) ++index;
  m[index] = {stat, pdu};
  return index;
}

std::string SmsStore::cpmsAnswer() const
{
  std::string s;
  for (int i = 0; i < 3; ++i) {
    const auto it = messages.find(mem[i]);
    const size_t used = it == messages.end() ? 0 : it->second.size();
    s += (i ? "," : "") + ("\"" + mem[i] + "\"," + std::to_string(used) + "," + std::to_string(capacity));
  }
  return "+CPMS: " + s;
}

void SmsStore::install(ModemSim& sim)
{
  auto list = [this] {
    std::string l;
    for (const auto& s : storages) l += (l.empty() ? "\"" : ",\"") + s + "\"";
    return "(" + l + ")";
  };
  sim.rules.push_back(Handler("+CPMS=?", [=](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CPMS: " + list() + "," + list() + "," + list());
    return true;
  }));
  sim.rules.push_back(Handler("+CPMS?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back(cpmsAnswer());
    return true;
  }));
  sim.rules.push_back(Handler("+CPMS=*", [this](const std::string& args, std::vector<std::string>& lines) {
    const auto f = Split(args);
    if (f.size() > 3) return false;
    for (size_t i = 0; i < f.size(); ++i) {
      const std::string n = Unquote(f[i]);
      bool known = false;
      for (const auto& s : storages) known = known || s == n;
      if (!known) return false;
    }
    for (size_t i = 0; i < f.size(); ++i) mem[i] = Unquote(f[i]);
    std::string s;
    for (int i = 0; i < 3; ++i) {
      const auto it = messages.find(mem[i]);
      s += (i ? "," : "") + std::to_string(it == messages.end() ? 0 : it->second.size()) + "," + std::to_string(capacity);
    }
    lines.push_back("+CPMS: " + s);
    return true;
  }));
  sim.rules.push_back(Handler("+CNMI=?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CNMI: " + cnmiTest);
    return true;
  }));
  sim.rules.push_back(Handler("+CNMI?", [this](const std::string&, std::vector<std::string>& lines) {
    std::string s;
    for (int i = 0; i < 5; ++i) s += (i ? "," : "") + std::to_string(cnmi[i]);
    lines.push_back("+CNMI: " + s);
    return true;
  }));
  sim.rules.push_back(Handler("+CNMI=*", [this](const std::string& args, std::vector<std::string>&) {
    const auto f = Split(args);
    if (f.size() > 5) return false;
    for (size_t i = 0; i < f.size(); ++i)
      if (!f[i].empty() && !Number(f[i], cnmi[i])) return false;
    return true;
  }));
  sim.rules.push_back(Handler("+CMGF=?", [](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CMGF: (0,1)");
    return true;
  }));
  sim.rules.push_back(Handler("+CMGF?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CMGF: " + std::to_string(cmgf));
    return true;
  }));
  sim.rules.push_back(Handler("+CMGF=*", [this](const std::string& args, std::vector<std::string>&) {
    int v = 0;
    if (!Number(args, v) || v > 1) return false;
    cmgf = v;
    return true;
  }));
  sim.rules.push_back(Handler("+CSCA?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CSCA: " + csca);
    return true;
  }));
  sim.rules.push_back(Handler("+CMGL=*", [this](const std::string& args, std::vector<std::string>& lines) {
    int stat = 0;
    if (cmgf != 0 || !Number(args, stat) || stat > 4) return false;
    for (auto& [index, m] : messages[mem[0]]) {
      if (stat != 4 && m.stat != stat) continue;
      lines.push_back("+CMGL: " + std::to_string(index) + "," + std::to_string(m.stat) + ",," +
                      std::to_string(m.pdu.size() / 2 - 1 - std::stoi(m.pdu.substr(0, 2), nullptr, 16)));
      lines.push_back(m.pdu);
      if (m.stat == 0) m.stat = 1;
    }
    return true;
  }));
  sim.rules.push_back(Handler("+CMGR=*", [this](const std::string& args, std::vector<std::string>& lines) {
    int index = 0;
    if (cmgf != 0 || !Number(args, index)) return false;
    auto& m = messages[mem[0]];
    const auto it = m.find(index);
    if (it == m.end()) {
      lines.push_back("+CMGR: 0,,0");
      return true;
    }
    const std::string& pdu = it->second.pdu;
    lines.push_back("+CMGR: " + std::to_string(it->second.stat) + ",," +
                    std::to_string(pdu.size() / 2 - 1 - std::stoi(pdu.substr(0, 2), nullptr, 16)));
    lines.push_back(pdu);
    if (it->second.stat == 0) it->second.stat = 1;
    return true;
  }));
  sim.rules.push_back(Handler("+CMGD=*", [this](const std::string& args, std::vector<std::string>&) {
    int index = 0;
    if (!Number(Split(args)[0], index)) return false;
    return messages[mem[0]].erase(index) > 0;
  }));
}

} // namespace modemsim
