/*
 * Answers +CRSM, restricted SIM access, from an in-memory map of elementary files. One wildcard
 * rule joins the modem's table; its handler splits the arguments into numbers, looks the file up
 * by its identifier and decides in a fixed order: card state, forced answer, file, then
 * instruction. The handler shares ownership of the image and the card, so both live as long as the
 * rule, and later changes to them show in the next answer.
 */
#include "tools/modemsim/GsmSimFiles.h"

#include "tools/devsim/SimHex.h"

#include <cstdlib>
#include <vector>

namespace modemsim {

namespace {

// An empty or non-numeric item becomes -1 and keeps its place, so later arguments don't shift:
// "176,,5" gives 176, -1, 5, and a trailing comma adds a last -1.
std::vector<long> Numbers(const std::string& args)
{
  std::vector<long> out;
  size_t at = 0;
  while (at <= args.size()) {
    const size_t comma = args.find(',', at);
    const std::string item = args.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    char* end = nullptr;
    const long v = std::strtol(item.c_str(), &end, 10);
    out.push_back(item.empty() || *end ? -1 : v);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

} // namespace

GsmSimFiles::GsmSimFiles()
{
  // The explicit lengths matter: without them a string would end at its first zero byte.
  files[0x2FE2] = {0, 0, std::string("\x98\x24\x00\x00\x00\x00\x00\x00\x00\x10", 10)};
  files[0x6F39] = {3, 3, std::string("\x00\x00\x2A", 3)};  // accumulated call meter, one record
  files[0x6F37] = {0, 0, std::string("\x00\x01\x00", 3)};  // its maximum
  files[0x6F41] = {0, 0, std::string("CZK\x01\x05", 5)};   // price per unit and currency
}

std::string GsmSimFiles::Status(uint16_t id, const File& f)
{
  std::string s(15, '\0');
  s[2] = char(f.contents.size() >> 8);
  s[3] = char(f.contents.size() & 0xFF);
  s[4] = char(id >> 8);
  s[5] = char(id & 0xFF);
  s[6] = 4; // elementary file
  s[8] = 0x14;
  s[11] = 1; // not invalidated
  s[12] = 2;
  s[13] = char(f.structure);
  s[14] = char(f.recordLength);
  return s;
}

void InstallGsmSimFiles(ModemSim& modem, std::shared_ptr<GsmSimFiles> sim, std::shared_ptr<GsmSimCard> card)
{
  Rule r;
  r.command = "+CRSM=*";
  r.handler = [sim, card](ModemSim&, const std::string& command, std::vector<std::string>& lines, std::string& final) {
    if (card->state() != "READY") {
      final = "ERROR";
      return true;
    }
    const std::vector<long> n = Numbers(command.substr(6));
    auto arg = [&n](size_t i) { return i < n.size() ? n[i] : -1; };
    const auto it = n.size() > 1 ? sim->files.find(uint16_t(arg(1))) : sim->files.end();
    if (!sim->forced.empty()) {
      lines.push_back("+CRSM: " + sim->forced);
    } else if (it == sim->files.end()) {
      lines.push_back("+CRSM: 148,4");
    } else if (arg(0) == 242) {
      lines.push_back("+CRSM: 144,0,\"" + devsim::HexText(GsmSimFiles::Status(it->first, it->second)) + "\"");
    } else if (arg(0) == 176 && it->second.structure == 0 && arg(2) >= 0 && arg(3) >= 0) {
      // The offset comes as high and low byte: 1 and 4 mean 260.
      const size_t at = size_t(arg(2) * 256 + arg(3));
      const size_t count = arg(4) > 0 ? size_t(arg(4)) : 256;
      if (at + count > it->second.contents.size()) lines.push_back("+CRSM: 103,0");
      else lines.push_back("+CRSM: 144,0,\"" + devsim::HexText(it->second.contents.substr(at, count)) + "\"");
    } else if (arg(0) == 178 && it->second.recordLength > 0 && arg(2) >= 1 && arg(3) == 4) {
      // Records count from 1. With a three-byte record in a three-byte file, record 1 starts at 0
      // and fits, while record 2 would end at 6 and gets 148,2.
      const size_t at = size_t(arg(2) - 1) * size_t(it->second.recordLength);
      if (at + size_t(it->second.recordLength) > it->second.contents.size()) lines.push_back("+CRSM: 148,2");
      else lines.push_back("+CRSM: 144,0,\"" + devsim::HexText(it->second.contents.substr(at, size_t(it->second.recordLength))) + "\"");
    } else {
      lines.push_back("+CRSM: 109,0"); // instruction not supported
    }
    return true;
  };
  modem.rules.push_back(std::move(r));
}

} // namespace modemsim
