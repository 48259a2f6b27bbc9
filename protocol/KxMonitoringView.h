#pragma once
#include "platform/Clock.h"
#include "protocol/KxMonitoring.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How the live-values window arranges and names an engine's monitoring groups, apart from its widgets.
// Texts are 8-bit in the user-interface code page.

// What the current device module tells about one of its channels.
struct KxDigInputTexts {
  std::string caption; // terminal caption
  std::string name;    // text 1
  std::string offText; // text 2
  std::string onText;  // text 3
};
struct KxDigOutputTexts {
  std::string name;      // word 1
  std::string offText;   // word 2
  std::string onText;    // word 3
  std::string pulseText; // word 4
};
struct KxAnalogTexts {
  std::string caption;
  std::string name;
  int kind = 255; // outputs: 0 voltage, 1 isolated logic, 255 none
};

// The current device module's input and output objects by index; none when it has no such object
// (or no module is built).
class KxMonitoringIo {
public:
  virtual ~KxMonitoringIo() = default;
  virtual std::optional<KxDigInputTexts> DigitalInput(int index) const = 0;
  virtual std::optional<KxDigOutputTexts> DigitalOutput(int index) const = 0;
  virtual std::optional<KxAnalogTexts> AnalogInput(int index) const = 0;
  virtual std::optional<KxAnalogTexts> AnalogOutput(int index) const = 0;
};

// Looks a text up in the window's language section; the default is Czech in UTF-8.
using KxMonitoringTranslate = std::function<std::string(const std::string& key, const std::string& czechUtf8)>;

// Top-level rows: 0 the information table, then the groups sorted by kind of value.
enum : int { kxSlotInfo = 0, kxSlotDigInputs = 1, kxSlotDigOutputs = 11, kxSlotAnInputs = 21, kxSlotAnOutputs = 31,
             kxSlotAuxDigInputs = 41, kxSlotUnknown = 51, kxSlotHidden = -1 };
int KxMonitoringSlotOf(const TKX6v3_Monitoring& group);

struct KxMonitoringSlot {
  int number = 0;
  std::string caption;
  std::vector<TKX6v3_Monitoring*> groups;
};
// Slot 0 always, the others in number order when they hold a group; groups keep the engine's order.
std::vector<KxMonitoringSlot> KxBuildMonitoringSlots(const KxMonitoringList& groups, const KxMonitoringTranslate& tr);

struct KxMonitoringTextContext {
  const KxMonitoringIo* io = nullptr;
  KxMonitoringTranslate translate;
  platform::TDateTime now = 0;
};
// Columns 1 to 7 of a group row (column 0 is the row's number, given by the tree).
std::string KxMonitoringGroupCell(const TKX6v3_Monitoring& group, int column, const KxMonitoringTextContext& c);

// The control page the focused group selects, with the caption of its box.
enum class KxMonitoringPage { Unknown, DIn, DOut, AOut, AOutD };
struct KxMonitoringSelection {
  KxMonitoringPage page = KxMonitoringPage::Unknown;
  std::string caption;
};
KxMonitoringSelection KxMonitoringSelect(const TKX6v3_Monitoring* group, const KxMonitoringTextContext& c);

// The developer-log part of a group row; empty for groups the log leaves out.
std::string KxMonitoringLogPart(const TKX6v3_Monitoring& group, const KxMonitoringTextContext& c);
