/*
 * Turns the detection results of scanned ports into a choice, an order and display texts, without
 * keeping any state. A result carries its kind in bits 8 to 15, 0 for a device and 1 for a modem,
 * and its detail in the low byte. The ranking, the best-row choice and the device text all rest on
 * that split. Results count only in rows that are idle, the state of a row that got an answer.
 */
#include "protocol/KxAutodetectRows.h"

#include "protocol/KxUniversal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Adding 256 lifts devices above the modem range of 0 to 255: device 5 ranks 261, modem 0x1C0
// ranks 192.
int KxAutodetectRank(int detectResult)
{
  switch ((detectResult >> 8) & 0xFF) {
  case 0: return detectResult + 256;
  case 1: return detectResult & 0xFF;
  default: return -1;
  }
}

int KxAutodetectBest(const std::vector<KxAutodetectRowState>& rows)
{
  int best = -1, bestRank = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].state != ConnStateIdle) continue;
    const int rank = KxAutodetectRank(rows[i].result);
    // Starting from -1 with a strict comparison also shuts out results that are neither device nor
    // modem.
    if (rank > bestRank) {
      bestRank = rank;
      best = int(i);
    }
  }
  return best;
}

// An empty list counts as complete.
bool KxAutodetectComplete(const std::vector<KxAutodetectRowState>& rows)
{
  return std::all_of(rows.begin(), rows.end(), [](const KxAutodetectRowState& r) {
    return r.state == ConnStateDisconnected || r.state == ConnStateIdle || r.state == kxRowPortInUse;
  });
}

namespace {

// Splits "name123" into "name" and 123; no trailing digits give -1.
std::pair<std::string_view, long> SplitNumber(const std::string& s)
{
  size_t i = s.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
  // More than nine digits count as no number, so std::stol cannot overflow even a 32-bit long.
  if (i == s.size() || s.size() - i > 9) return {s, -1};
  return {std::string_view(s).substr(0, i), std::stol(s.substr(i))};
}

} // namespace

bool KxPortNameBefore(const std::string& a, const std::string& b)
{
  // Two empty names give false, as a sort needs for equal elements.
  if (a.empty() || b.empty()) return !a.empty() && b.empty();
  const auto [pa, na] = SplitNumber(a);
  const auto [pb, nb] = SplitNumber(b);
  // Equal numbers written differently, such as COM1 and COM01, fall through to the byte order and
  // stay distinct.
  if (na >= 0 && nb >= 0 && pa == pb && na != nb) return na < nb;
  return a < b;
}

std::string KxPortKindText(const std::string& info)
{
  struct Kind {
    const char* prefix;
    const char* text;
  };
  static const Kind kinds[] = {
      {"SERIAL", "Serial"},      // serial8250 and the platform UARTs
      {"FTDI_SIO", "virt. FTDI"},
      {"CP210X", "virt. Cygnal"},
      {"RFCOMM", "Bluetooth"},
  };
  std::string upper = info;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const Kind& k : kinds)
    if (upper.rfind(k.prefix, 0) == 0) return k.text;
  // An unknown driver keeps its original letter case.
  return info;
}

namespace {

bool IsDevice(int result) { return ((result >> 8) & 0xFF) == 0; }

} // namespace

std::string KxAutodetectDeviceText(const KxAutodetectCell& row, const KxTranslateUtf8& translate)
{
  // A failed channel outranks whatever state the row still holds. KxAutodetectTextColour makes the
  // same first two tests, so text and colour agree.
  if (row.channelFailed) return translate("PortInUse", "Port je používán");
  if (!row.channelOpen && row.state == ConnStateConnecting) return translate("Untested", "Nezkoušeno");
  if (!row.scanning) return {};
  switch (row.state) {
  case ConnStateDisconnecting:
  case ConnStateConnecting: return translate("Working", "Pracuji...");
  case ConnStateDisconnected: return translate("NotFound", "Nenalezeno");
  case ConnStateIdle:
    if (IsDevice(row.result)) return "KXx v" + std::to_string(row.result) + ".0";
    if (((row.result >> 8) & 0xFF) != 1) return "[Internal error]";
    if ((row.result & 0xFF) == 0xC0) return "GSM Modem";
    if ((row.result & 0xFF) == 0x40) return "Winmodem";
    return "Modem";
  case ConnStateWorking: return "???";
  default: return translate("PortInUse", "Port je používán");
  }
}

KxAutodetectColour KxAutodetectTextColour(const KxAutodetectCell& row)
{
  if (row.channelFailed) return KxAutodetectColour::GreyText;
  if (!row.channelOpen && row.state == ConnStateConnecting) return KxAutodetectColour::Black;
  switch (row.state) {
  case ConnStateDisconnecting:
  case ConnStateConnecting: return KxAutodetectColour::Blue;
  case ConnStateIdle: return KxAutodetectColour::WindowText;
  default: return KxAutodetectColour::GreyText;
  }
}
