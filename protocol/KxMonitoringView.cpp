/*
 * Turns monitoring groups into what a user sees: slots with captions, the text of each table cell,
 * the page and title for a selected group, and one part of a log line. The group's type code
 * decides which rules apply. Names and state texts come from the I/O configuration in the context
 * when it has them, otherwise from numbered defaults or the general cell rules. Nothing here
 * changes a group, but the slots point into the group list and must be rebuilt whenever it is.
 */
#include "protocol/KxMonitoringView.h"

#include "foundation/DurationText.h"
#include "foundation/ZelTokens.h"
#include "protocol/KxFrame.h"

namespace {

struct SlotName {
  int number;
  const char* key;
  const char* czech;
};
// The order of the entries is the order in which the slots are shown.
constexpr SlotName kSlots[] = {
    {kxSlotInfo, "InternalInfo", "Provozní informace"},
    {kxSlotDigInputs, "DigInputs", "Digitální vstupy"},
    {kxSlotDigOutputs, "DigOutputs", "Digitální výstupy"},
    {kxSlotAnInputs, "AnInputs", "Analogové vstupy"},
    {kxSlotAnOutputs, "AnOutputs", "Analogové výstupy"},
    {kxSlotAuxDigInputs, "AuxDigInputs", "Pomocné digitální vstupy"},
    {kxSlotUnknown, "UNKNOWN_GROUP", "Neznámá skupina"},
};

bool IsDigitalInput(uint16_t code) { return code < 0x10; }
bool IsDigitalOutput(uint16_t code) { return code >= 0x1000 && code <= 0x100F; }
bool IsAnalogInput(uint16_t code) { return code >= 0x2000 && code <= 0x200F; }
bool IsAnalogOutput(uint16_t code) { return code >= 0x3000 && code <= 0x300F; }

std::string Numbered(const KxMonitoringTextContext& c, const char* key, const char* czech, int n)
{
  return c.translate(key, czech) + " " + std::to_string(n);
}

std::string HighLow(const std::string& state)
{
  // A text other than "1" or "0" gives an empty result, which callers take as a sign to fall back.
  if (state == "1") return "H";
  if (state == "0") return "L";
  return {};
}

// Columns of groups the table has no special rule for, and the fall-backs of the others.
std::string GeneralCell(const TKX6v3_Monitoring& g, int column, const KxMonitoringTextContext& c)
{
  switch (column) {
  case 2: {
    // The first dependency can be null, because the parser stores null for a number out of range.
    const TKxUniversal_Monitoring* first = g.Dependencies.empty() ? nullptr : g.Dependencies.front();
    return first && first->Value ? first->Value->GetText() : std::string();
  }
  case 3: return g.Name;
  case 4: return "=";
  case 5: return g.Value ? g.Value->GetText() : "??";
  // A Stamp of 0 means there is no time to count from; otherwise the cell shows the time passed
  // since it.
  case 7: return g.Stamp == 0 ? "-" : TimeToHMS(1, false, 1, c.now - g.Stamp);
  default: return {};
  }
}

std::string OrBlank(const std::string& s) { return s.empty() ? " " : s; }

std::string DigitalInputCell(const TKX6v3_Monitoring& g, int column, const KxMonitoringTextContext& c)
{
  // Indexes count from 0 but are shown from 1, so Index 0 without a caption becomes "DIn1".
  const int n = g.Index + 1;
  const auto io = c.io ? c.io->DigitalInput(g.Index) : std::nullopt;
  const TKxUniversal_Monitoring_Value* v = g.Value.get();
  switch (column) {
  case 1: return io && !io->caption.empty() ? io->caption : "DIn" + std::to_string(n);
  case 2: {
    if (!io || !v) break;
    // The input's own second state comes first. It is empty while Second is 0, and then the value
    // of the first dependency is used.
    std::string hl = HighLow(v->GetAuxText());
    const TKxUniversal_Monitoring* first = g.Dependencies.empty() ? nullptr : g.Dependencies.front();
    if (hl.empty() && first && first->Value) hl = HighLow(first->Value->GetText());
    if (!hl.empty()) return hl;
    break;
  }
  case 3: return io && !io->name.empty() ? io->name : Numbered(c, "DigInput", "Vstup", n);
  case 4: return "=";
  case 5: {
    if (!io || !v) break;
    // An empty configured text does not blank the cell; the general rule then shows the plain "1"
    // or "0".
    const std::string& t = v->GetText() == "1" ? io->onText : io->offText;
    if (!t.empty()) return t;
    break;
  }
  case 6: return " ";
  default: break;
  }
  return GeneralCell(g, column, c);
}

std::string DigitalOutputCell(const TKX6v3_Monitoring& g, int column, const KxMonitoringTextContext& c)
{
  const int n = g.Index + 1;
  const auto io = c.io ? c.io->DigitalOutput(g.Index) : std::nullopt;
  const TKxUniversal_Monitoring_Value* v = g.Value.get();
  // Without configuration an output gets only the general columns, while an input still gets its
  // numbered name.
  if (!io) return GeneralCell(g, column, c);
  switch (column) {
  case 1: return "DOut" + std::to_string(n);
  case 2: {
    const std::string hl = v ? HighLow(v->GetAuxText()) : std::string();
    if (!hl.empty()) return hl;
    break;
  }
  case 3: return !io->name.empty() ? io->name : Numbered(c, "DigOutput", "Výstup", n);
  case 4: return "=";
  case 5: {
    if (!v) break;
    const std::string state = v->GetText();
    // The value reports "P" while pulsing whatever its level, so the pulse text wins over the on
    // and off texts.
    const std::string& t = state == "1" ? io->onText : state == "P" ? io->pulseText : io->offText;
    if (!t.empty()) return t;
    break;
  }
  case 6: return " ";
  default: break;
  }
  return GeneralCell(g, column, c);
}

std::string AnalogCell(const TKX6v3_Monitoring& g, int column, const KxMonitoringTextContext& c, bool output)
{
  const int n = g.Index + 1;
  const auto io = c.io ? (output ? c.io->AnalogOutput(g.Index) : c.io->AnalogInput(g.Index)) : std::nullopt;
  const TKxUniversal_Monitoring_Value* v = g.Value.get();
  switch (column) {
  case 1:
    if (io && !io->caption.empty()) return io->caption;
    return (output ? "AOut" : "AIn") + std::to_string(n);
  case 2:
    // Value types that do not override GetRaw give 0 here.
    if (v) return "0x" + kxframe::HexDigits(unsigned(v->GetRaw()), 3);
    break;
  case 3:
    if (io && !io->name.empty()) return io->name;
    return output ? Numbered(c, "AnOutput", "An. výstup", n) : Numbered(c, "AnInput", "An. vstup", n);
  case 4: return "=";
  case 5:
    // An empty text becomes a single space and does not reach the general rule, which would return
    // it empty.
    if (io && v) return OrBlank(v->GetText());
    break;
  case 6:
    if (io && v) return OrBlank(v->GetAuxText());
    break;
  default: break;
  }
  return GeneralCell(g, column, c);
}

} // namespace

int KxMonitoringSlotOf(const TKX6v3_Monitoring& g)
{
  switch (g.Code) {
  case 0:
  // Code 0 or 3 is hidden when its Kind is 4.
  case 3: return g.Kind == 4 ? kxSlotHidden : kxSlotDigInputs;
  case 1: return kxSlotHidden;
  case 2:
  case 4: return kxSlotAuxDigInputs;
  case 0x1000: return kxSlotDigOutputs;
  case 0x2000:
  case 0x2001: return kxSlotAnInputs;
  case 0x3000: return kxSlotAnOutputs;
  // The system values are hidden. Other codes without a case, such as 0x2002, go to the unknown
  // slot even though the cell rules treat that one as an analog input.
  default: return g.Code >= 0xFF00 ? kxSlotHidden : kxSlotUnknown;
  }
}

std::vector<KxMonitoringSlot> KxBuildMonitoringSlots(const KxMonitoringList& groups, const KxMonitoringTranslate& tr)
{
  std::vector<KxMonitoringSlot> shown;
  for (const SlotName& s : kSlots) {
    KxMonitoringSlot slot{s.number, {}, {}};
    for (const auto& group : groups) {
      // The list holds base class pointers, so groups of another type are passed over. Hidden ones
      // are dropped because the table has no entry for kxSlotHidden.
      auto* g = dynamic_cast<TKX6v3_Monitoring*>(group.get());
      if (g && KxMonitoringSlotOf(*g) == s.number) slot.groups.push_back(g);
    }
    // The information slot is kept even without groups; other empty slots are left out.
    if (s.number != kxSlotInfo && slot.groups.empty()) continue;
    slot.caption = tr(s.key, s.czech);
    shown.push_back(std::move(slot));
  }
  return shown;
}

std::string KxMonitoringGroupCell(const TKX6v3_Monitoring& g, int column, const KxMonitoringTextContext& c)
{
  if (IsDigitalInput(g.Code)) return DigitalInputCell(g, column, c);
  if (IsDigitalOutput(g.Code)) return DigitalOutputCell(g, column, c);
  if (IsAnalogInput(g.Code)) return AnalogCell(g, column, c, false);
  if (IsAnalogOutput(g.Code)) return AnalogCell(g, column, c, true);
  return GeneralCell(g, column, c);
}

KxMonitoringSelection KxMonitoringSelect(const TKX6v3_Monitoring* g, const KxMonitoringTextContext& c)
{
  if (!g) return {};
  const int n = g->Index + 1;
  // The codes are tested in rising order, so each branch needs only its upper limit. From 0x4000
  // on the selection is the default one, as for a null group.
  if (g->Code < 0x1000) {
    if (g->Code == 0 || g->Code == 3) return {KxMonitoringPage::DIn, Numbered(c, "DigInput", "Dig. vstup", n)};
    if (g->Code == 2 || g->Code == 4) return {KxMonitoringPage::DIn, Numbered(c, "AuxDigInput", "Pomocný vstup", n)};
    return {KxMonitoringPage::DIn, g->Name};
  }
  if (g->Code <= 0x1FFF)
    return {KxMonitoringPage::DOut, g->Code == 0x1000 ? Numbered(c, "DigOutput", "Dig. výstup", n) : g->Name};
  if (g->Code <= 0x2FFF) return {KxMonitoringPage::Unknown, Numbered(c, "AnInput", "An. vstup", n)};
  if (g->Code <= 0x3FFF) {
    const auto io = c.io ? c.io->AnalogOutput(g->Index) : std::nullopt;
    // The page depends on the configured kind; without configuration it is AOut.
    return {io && io->kind == 1 ? KxMonitoringPage::AOutD : KxMonitoringPage::AOut,
            Numbered(c, "AnOutput", "An. výstup", n)};
  }
  return {};
}

std::string KxMonitoringLogPart(const TKX6v3_Monitoring& g, const KxMonitoringTextContext& c)
{
  // Each part has three commas, so the log columns line up across types. An input with Index 0, no
  // configuration, Second 0 and state on gives "DIn1,,1,".
  const std::string n = std::to_string(g.Index + 1);
  const TKxUniversal_Monitoring_Value* v = g.Value.get();
  const std::string text = v ? v->GetText() : std::string();
  const std::string aux = v ? v->GetAuxText() : std::string();
  if (IsDigitalOutput(g.Code)) {
    const auto io = c.io ? c.io->DigitalOutput(g.Index) : std::nullopt;
    std::string shown;
    if (io && v) shown = text == "1" ? io->onText : text == "P" ? io->pulseText : io->offText;
    // Without configuration the name and state text stay empty, but the commas and the level are
    // still written.
    return (io ? "DOut" + n : std::string()) + "," + aux + "," + TextToLiteral(shown) + ",";
  }
  if (IsAnalogInput(g.Code) || IsAnalogOutput(g.Code)) {
    const bool output = IsAnalogOutput(g.Code);
    const auto io = c.io ? (output ? c.io->AnalogOutput(g.Index) : c.io->AnalogInput(g.Index)) : std::nullopt;
    // An analog input without a caption is logged as "A1", not as the "AIn1" of its table cell.
    const std::string name = io && !io->caption.empty() ? io->caption : (output ? "AOut" : "A") + n;
    return name + "," + (v ? std::to_string(v->GetRaw()) : std::string()) + "," + TextToLiteral(text) + "," +
           TextToLiteral(aux);
  }
  // This takes in the whole range below 0x1000, wider than IsDigitalInput.
  if (g.Code < 0x1000) {
    const auto io = c.io ? c.io->DigitalInput(g.Index) : std::nullopt;
    const std::string name = io && !io->caption.empty() ? io->caption : "DIn" + n;
    return name + "," + aux + "," + (text == "1" ? "1" : "0") + ",";
  }
  // Other codes add nothing, not even commas.
  return {};
}
