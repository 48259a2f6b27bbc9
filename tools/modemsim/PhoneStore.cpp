/*
 * Answers the phonebook and lock commands through rules that are closures over the store. They
 * read the public maps when a command arrives, so entries or locks changed in between show at
 * once. "+CPBS=" picks `current`, and the "+CPBR" and "+CPBW" rules work on that book alone.
 * Argument text goes through Fields(), and numbers through Int(), before a rule writes anything,
 * so a refused command leaves entries and locks as they were.
 */
#include "tools/modemsim/PhoneStore.h"

#include <vector>

namespace modemsim {

namespace {

// Fields of a set command's arguments, split at commas outside quotes; quotes removed.
std::vector<std::string> Fields(const std::string& s, std::vector<bool>* quoted = nullptr)
{
  // Starts with one empty field, so even empty arguments have a field 0 to look at. For `"a,b",3`
  // the comma in quotes stays, giving `a,b` and `3`.
  std::vector<std::string> out(1);
  std::vector<bool> q(1, false);
  bool in = false;
  for (char c : s) {
    if (c == '"') in = !in, q.back() = true;
    else if (c == ',' && !in) out.emplace_back(), q.push_back(false);
    else out.back() += c;
  }
  if (quoted) *quoted = q;
  return out;
}

bool Int(const std::string& s, int& v)
{
  // Six digits at most keep the value within an int; a sign or a space is refused too.
  if (s.empty() || s.size() > 6) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

Rule Handler(std::string command, std::function<std::string(const std::string& args, std::vector<std::string>& lines)> h)
{
  Rule r;
  r.command = command;
  // A trailing '*' stands for the arguments: "+CPBS=*" has 7 characters, n is 6, and `h` gets what
  // follows the '='. `command` must not be empty, as back() is read.
  const size_t n = command.size() - (command.back() == '*' ? 1 : 0);
  r.handler = [h, n](ModemSim&, const std::string& cmd, std::vector<std::string>& lines, std::string& final) {
    final = h(cmd.substr(n), lines);
    return true;
  };
  return r;
}

} // namespace

void PhoneStore::install(ModemSim& sim)
{
  // Refusals as a modem with "+CMEE=0" gives them.
  const std::string invalid = "ERROR", badText = "ERROR";
  sim.rules.push_back(Handler("+CPBS=?", [this](const std::string&, std::vector<std::string>& lines) {
    std::string l;
    for (const auto& [name, book] : books) l += (l.empty() ? "\"" : ",\"") + name + "\"";
    lines.push_back("+CPBS: (" + l + ")");
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CPBS?", [this](const std::string&, std::vector<std::string>& lines) {
    const Book& b = books[current];
    lines.push_back("+CPBS: \"" + current + "\"," + std::to_string(b.entries.size()) + "," + std::to_string(b.capacity));
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CPBS=*", [this](const std::string& args, std::vector<std::string>&) {
    const std::string name = Fields(args)[0];
    if (!books.count(name)) return std::string("ERROR");
    current = name;
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CPBR=?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CPBR: (1-" + std::to_string(books[current].capacity) + "),20,14");
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CPBR=*", [this, invalid](const std::string& args, std::vector<std::string>& lines) {
    const auto f = Fields(args);
    int a = 0, b = 0;
    // With one field the comma expression sets b to a and yields false, so "2" reads as 2 to 2.
    // The end is not held to the capacity; places without an entry are just not listed.
    if (f.size() > 2 || !Int(f[0], a) || (f.size() == 2 ? !Int(f[1], b) : (b = a, false)) || a < 1 || b < a)
      return invalid;
    for (const auto& [i, e] : books[current].entries)
      if (i >= a && i <= b)
        lines.push_back("+CPBR: " + std::to_string(i) + ",\"" + e.number + "\"," + std::to_string(e.type) + ",\"" + e.text + "\"");
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CPBW=?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CPBW: (1-" + std::to_string(books[current].capacity) + "),20,(129,145,161),14");
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CPBW=*", [this, invalid, badText](const std::string& args, std::vector<std::string>&) {
    Book& b = books[current];
    const auto f = Fields(args);
    int index = 0;
    if (f[0].empty()) { // the first free place
      // Gaps are filled first, so places 1 and 3 in use give 2. A full book runs the search to
      // capacity + 1, which the bound check below refuses.
      index = 1;
      while (b.entries.count(index)) ++index;
    } else if (!Int(f[0], index)) {
      return invalid;
    }
    if (index < 1 || index > b.capacity) return invalid;
    // An index alone clears the place; clearing an empty one is OK as well.
    if (f.size() == 1) {
      b.entries.erase(index);
      return std::string("OK");
    }
    Entry e;
    e.number = f[1];
    if (f.size() > 2 && !f[2].empty() && !Int(f[2], e.type)) return invalid;
    if (f.size() > 3) e.text = f[3];
    // The limits are those "+CPBW=?" lists, counted in bytes. The write comes last, so a refusal
    // keeps the old entry.
    if (e.number.size() > 20 || e.text.size() > 14 || f.size() > 4) return badText;
    b.entries[index] = e;
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CLCK=?", [this](const std::string&, std::vector<std::string>& lines) {
    std::string l;
    for (const auto& [fac, status] : locks) l += (l.empty() ? "\"" : ",\"") + fac + "\"";
    lines.push_back("+CLCK: (" + l + ")");
    return std::string("OK");
  }));
  sim.rules.push_back(Handler("+CLCK=*", [this, invalid](const std::string& args, std::vector<std::string>& lines) {
    std::vector<bool> quoted;
    const auto f = Fields(args, &quoted);
    int mode = 0;
    const auto it = locks.find(f[0]);
    // Mode 2 asks for the status; 0 and 1 become the new status and need the password in the third
    // field. With the default password `"SC",0,"1234"` sets SC to 0.
    if (it == locks.end() || f.size() < 2 || !Int(f[1], mode) || mode > 2) return invalid;
    if (mode == 2) {
      // A status for voice (1) and data (2) class when classes are asked for, else one line.
      if (f.size() > 3) {
        lines.push_back("+CLCK: " + std::to_string(it->second) + ",1");
        lines.push_back("+CLCK: " + std::to_string(it->second) + ",2");
      } else {
        lines.push_back("+CLCK: " + std::to_string(it->second));
      }
      return std::string("OK");
    }
    if (f.size() < 3 || f[2] != lockPassword) return std::string("ERROR"); // a wrong password
    it->second = mode;
    return std::string("OK");
  }));
}

} // namespace modemsim
