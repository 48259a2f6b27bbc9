#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the port-scan window shows and chooses, apart from its widgets.

// A row's state: a TConnState value of its detection engine, or this mark once its port could not
// be opened (the mark stays).
constexpr uint8_t kxRowPortInUse = 5;

// How a port row ranks once something answered: any device above any modem, a higher protocol above
// a lower one; -1 for a result that is neither.
int KxAutodetectRank(int detectResult);

struct KxAutodetectRowState {
  uint8_t state = 2;
  int result = 0;
};
// The best answering row (state idle), the first of equal ranks winning; -1 when none answered.
int KxAutodetectBest(const std::vector<KxAutodetectRowState>& rows);
// Every row has finished: nothing found, something found or port in use.
bool KxAutodetectComplete(const std::vector<KxAutodetectRowState>& rows);

// Port order: empty names last; names that differ only in their trailing number by that number
// (ttyS2 before ttyS10, COM2 before COM10); otherwise by bytes.
bool KxPortNameBefore(const std::string& a, const std::string& b);

// The kind column from the port's information line (the driver name on Linux, upper case).
std::string KxPortKindText(const std::string& info);

// The device column: the text of a row, through `translate` (key, Czech default in UTF-8) for
// the texts the language files carry.
struct KxAutodetectCell {
  bool channelFailed = false;
  bool channelOpen = false;
  bool scanning = false;
  uint8_t state = 2;
  int result = 0;
};
using KxTranslateUtf8 = std::function<std::string(const std::string& key, const std::string& defaultUtf8)>;
std::string KxAutodetectDeviceText(const KxAutodetectCell& row, const KxTranslateUtf8& translate);

enum class KxAutodetectColour { GreyText, Black, Blue, WindowText };
KxAutodetectColour KxAutodetectTextColour(const KxAutodetectCell& row);
