// Live values of the protocol 4 and 5 engine: pushed values, the monitoring description, poll
// cycles and the device-information table.
#include "protocol/Kx7v4.h"

#include "foundation/ZelUtils.h"
#include "protocol/KxCheckedFrame.h"

#include <algorithm>

using namespace kxframe;

namespace {

// Gives back null for a code outside the listed ranges, after a debug note. ParseDescription
// stores that null in the group, so the group has no value and no place among the system values.
std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3> CreateKx7Value(uint16_t code)
{
  // Both codes also lie in the range of the next test, so they must be tested first; otherwise
  // they would lose the constructor argument 2.
  if (code == 3 || code == 4) return std::make_unique<TKxUniversal_Monitoring_DIn>(2);
  if (code < 16) return std::make_unique<TKxUniversal_Monitoring_DIn>();
  if (code >= 0x1000 && code <= 0x100F) return std::make_unique<TKxUniversal_Monitoring_DOut>();
  if (code >= 0x2000 && code <= 0x200F) return std::make_unique<TKxUniversal_Monitoring_AIn>();
  if (code >= 0x3000 && code <= 0x300F) return std::make_unique<TKxUniversal_Monitoring_AOut>();
  switch (code) {
  case 0xFF00:
  case 0xFF01:
  case 0xFF02:
  case 0xFF05:
  case 0xFF06:
  case 0xFF07: return std::make_unique<TKxUniversal_Monitoring_ROByte>();
  case 0xFF03: return std::make_unique<TKxUniversal_Monitoring_PString>();
  case 0xFF04: return std::make_unique<TKxUniversal_Monitoring_AIn>();
  default: break;
  }
  if ((code & 0xFF00) == 0xFF00) DebugNote("Neznamy typ v extracich: " + HexDigits(code, 4));
  else DebugNote("Neznamy typ v monitoringu: " + HexDigits(code, 4));
  return nullptr;
}

// Null groups, groups without a value and values of another class all read as 0, so callers need
// no check. For flag bytes that 0 means every flag is clear, which the table shows as an error or
// as disconnected.
unsigned ByteOf(const TKX6v3_Monitoring* g)
{
  const auto* v = g ? dynamic_cast<const TKxUniversal_Monitoring_ROByte*>(g->Value.get()) : nullptr;
  return v ? v->Number : 0;
}

// The order matters: a row's distance from RowBasic is its bit in system value 5, and its distance
// from RowUsb is its bit in system value 6. A row inserted inside either run would shift the bits
// after it.
enum InfoRow { RowAuto, RowSignal, RowOperator, RowSupply, RowBts, RowBasic, RowMain, RowCalib, RowExp, RowUsb,
               RowPower, RowBackup };

} // namespace

// StepPollCycle hands this to ScheduleMonitorSlots as the number of values for one request of a
// kind: 8 for kinds 0 to 2, 4 for kinds 3 and 4, otherwise 1.
int TKX7v4Internal::ValuesPerRequest(uint8_t kind)
{
  if (kind <= 2) return 8;
  if (kind <= 4) return 4;
  return 1;
}

// With false the description text stays, which ParseDescription needs: it clears the old groups
// first and then parses that same text.
void TKX7v4Internal::ClearMonitoring(bool WithDescription)
{
  DescriptionFilled = 0;
  if (WithDescription) {
    DescriptionLoaded = false;
    DescriptionLength = 0;
    Description.clear();
  }
  // These are plain pointers to groups owned elsewhere, so they must go together with the groups.
  // The information table loses its rows until the next parse.
  SystemValues.fill(nullptr);
  E().ClearMonitoringGroups();
}

void TKX7v4Internal::ParseDescription()
{
  ClearMonitoring(false);
  // The record grammar is that of protocol 3; only the value objects differ.
  KxSystemValueRefs kx3{};
  ParseKx3Description(&E(), Description, E().MonitoringGroups, kx3);
  for (auto& group : E().MonitoringGroups) {
    auto* g = static_cast<TKX6v3_Monitoring*>(group.get());
    // Only groups the parser gave a value are changed. The new value can be null for an unknown
    // code, so the next line has to test it again.
    if (g->Value) g->Value = CreateKx7Value(g->Code);
    // The low byte is the slot: code 0xFF05 goes to SystemValues[5]. If a code occurs twice, the
    // later group takes the slot.
    if (g->Value && g->Code >= 0xFF00 && g->Code < 0xFF00 + kKx7SystemValueCount) SystemValues[g->Code - 0xFF00] = g;
  }
}

// Byte 0 is 0xF0 for a push, byte 1 the kind, byte 2 the first index, and the values follow from
// byte 3. StepPollCycle passes every frame that gets that far, so anything else is left untouched
// here.
void TKX7v4Internal::HandlePushedValues(std::string_view Frame, uint32_t now)
{
  if (!IsReply(Frame, 0x8A, 10)) return;
  const std::vector<uint8_t> d = DecodeHex(Frame);
  if (d.size() < 3 || d[0] != 0xF0) return;
  LastTime = now;
  const platform::TDateTime stamp = platform::Now();
  size_t pos = 3;
  // The index is one byte on the wire: values beyond index 255 address nothing.
  for (int index = d[2]; pos < d.size() && index <= 255; ++index) {
    // DecodeValue moves pos forward. If it takes no bytes the loop must stop, or the same bytes
    // would be decoded again for the following indexes.
    const size_t before = pos;
    if (!DecodeValue(d[1], index, pos, d, stamp) || pos == before) break;
  }
}

void TKX7v4Internal::StepDescriptionBlocks(uint32_t now, std::string_view frame)
{
  // The frame is offered as a block first and tested as an error only when it was not taken. Both
  // failures here record an error and leave through Logout.
  if (!TakeDescriptionBlock(frame) && IsError(frame)) {
    RecordError(48, DecodeError(frame), true);
    E().DoDebug(0, ErrorKey);
    SetState(Logout);
    NewRequest(now);
    return;
  }
  if (SlotsGaveUp(ReplyTimeout(), now)) {
    RecordError(48, "KXuni_DeviceDead", true);
    SetState(Logout);
    NewRequest(now);
    return;
  }
  NextDescriptionBlocks(now);
}

// Runs once per step, with or without a frame: the frame is dealt with first, then overdue
// requests are repeated and new ones scheduled and sent, and last the end of the cycle is tested.
// The scheduling thus sees the slots the frame has just changed.
void TKX7v4Internal::StepPollCycle(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (!e.ConnectRequest) {
    SetState(Idle);
    LastTime = now;
    return;
  }
  const std::vector<uint8_t> d = frame.empty() ? std::vector<uint8_t>() : DecodeHex(frame);
  // An error answer to a live-value read.
  if (IsError(frame)) {
    LastTime = now;
    // Byte 0 names the refused command and byte 1 the reason. Reason 1 goes back to AskProtocol,
    // any other ends the session through Logout. Errors to other commands fall through to the
    // steps below.
    if (d.size() >= 2 && d[0] == CmdReadValues) {
      const std::string text = DecodeError(frame);
      if (d[1] == 1) {
        // Told once while the live values stay asked for, not at every new attempt.
        if (text != ToldKey) {
          ToldKey = text;
          int severity = 48;
          e.DoError(severity, text, {});
        }
        SetState(AskProtocol);
        Retries = 4;
      } else {
        RecordError(48, text, true);
        e.DoDebug(0, text);
        SetState(Logout);
        Retries = 4;
      }
      again = true;
      return;
    }
  }
  const platform::TDateTime stamp = platform::Now();
  // A set confirmed: the value follows what was sent.
  if (IsReply(frame, 0x8B, 8)) {
    LastTime = now;
    for (MonitorSlot& s : MonitorSlots) {
      // A slot with empty setData is a read and cannot be confirmed here. Tag, kind and first
      // index must all match, so a late reply to another request frees nothing.
      if (s.state != KxSlotState::InFlight || s.setData.empty() || s.tag != d[0] || s.kind != d[1] || s.first != d[2]) continue;
      size_t pos = 0;
      int decoded = 0;
      while (pos < s.setData.size() && decoded < s.count && DecodeValue(s.kind, s.first + decoded, pos, s.setData, stamp))
        ++decoded;
      // The sent bytes are decoded as if they had been read. If the slot covers 3 values and only
      // 2 decode, it is sent again instead of being freed.
      s.state = decoded >= s.count ? KxSlotState::Free : KxSlotState::SendAgain;
      break;
    }
  }
  // Values the device pushed on its own.
  HandlePushedValues(frame, now);
  // Values read.
  if (IsReply(frame, 0x8A, 10) && d[0] != 0xF0) {
    LastTime = now;
    TakeMonitorValues(MonitorSlots, d, [&](uint8_t kind, int index, size_t& pos) {
      return DecodeValue(kind, index, pos, d, stamp);
    });
  }
  // Unanswered requests are sent again.
  ResendOverdueSlots(MonitorSlots, ReplyTimeout(), now);
  // Pending sets first, then the groups read least recently in this cycle.
  auto& groups = e.MonitoringGroups;
  ScheduleMonitorSlots(groups, MonitorSlots, &TKX7v4Internal::ValuesPerRequest);
  SendMonitorSlots(now);
  // A cycle ends when it takes too long or once every group was read.
  if (Elapsed(CycleTimeout(), now)) {
    SetState(Idle);
    return;
  }
  // An age below 1 marks a group still to be read in this cycle. Requests in flight also keep the
  // cycle open, so their answers are still taken in this state.
  bool goesOn = false;
  for (auto& g : groups) goesOn = goesOn || g->Age < 1;
  for (const MonitorSlot& s : MonitorSlots) goesOn = goesOn || s.state == KxSlotState::InFlight;
  if (goesOn) return;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32 ms.
  e.DoDebug(0, "Operace Monitoring trvala " + std::to_string(uint32_t(now - CycleStart)) + " ms");
  SetState(Idle);
  LastTime = now;
}

// ---------------------------------------------------------------------------------------------
// Device-information table

// Type codes read high byte first: A4-D3-80 is 0xA4D380 (on the wire 80 D3 A4).
bool TKX7v4Internal::ThreeFlagDevice() const { return E().Device == 0xA4D380; }

bool TKX7v4Internal::TwoFlagDevice() const
{
  const uint32_t d = E().Device;
  return d == 0xA8D380 || d == 0xA8D381 || d == 0xB512F0 || d == 0xB51280;
}

// A table row is a position in this list, not an InfoRow: with only system values 2 and 7 present,
// row 0 is RowSignal and row 1 is RowBts. InfoCell uses the system values without a null test and
// relies on this filter.
std::vector<int> TKX7v4Internal::InfoRows() const
{
  std::vector<int> rows;
  if (Sys(0) && Sys(1)) rows.push_back(RowAuto);
  if (Sys(2)) rows.push_back(RowSignal);
  if (Sys(3)) rows.push_back(RowOperator);
  if (Sys(4)) rows.push_back(RowSupply);
  if (Sys(7)) rows.push_back(RowBts);
  // Two-flag devices show bits 1 and 2, three-flag devices bits 0 to 2, the rest bits 0 to 3.
  if (Sys(5)) {
    if (!TwoFlagDevice()) rows.push_back(RowBasic);
    rows.push_back(RowMain);
    rows.push_back(RowCalib);
    if (!TwoFlagDevice() && !ThreeFlagDevice()) rows.push_back(RowExp);
  }
  if (Sys(6)) {
    rows.push_back(RowUsb);
    rows.push_back(RowPower);
    rows.push_back(RowBackup);
  }
  return rows;
}

int TKX7v4Internal::GetInfoRowCount() const { return int(InfoRows().size()); }

std::u16string TKX7v4Internal::GetInfoCell(int Column, int Row) const
{
  const std::vector<int> rows = InfoRows();
  if (Row < 0 || size_t(Row) >= rows.size()) return Column == 0 ? u"[???]" : Column == 4 ? u"?" : u"";
  return InfoCell(Column, rows[size_t(Row)]);
}

uint32_t TKX7v4Internal::GetInfoCellColor(int Column, int Row) const
{
  const std::vector<int> rows = InfoRows();
  if (Row < 0 || size_t(Row) >= rows.size() || (Column != 2 && Column != 4)) return kxInfoCellWhite;
  const int row = rows[size_t(Row)];
  bool clear = false;
  // A clear bit colours the cell: RowCalib is two after RowBasic, so it tests mask 4. In the power
  // group only the backup row is coloured; USB and main power stay white even when disconnected.
  if (row >= RowBasic && row <= RowExp) clear = !(ByteOf(Sys(5)) & (1u << (row - RowBasic)));
  else if (row == RowBackup) clear = !(ByteOf(Sys(6)) & (1u << (row - RowUsb)));
  return clear ? kxInfoCellLightRed : kxInfoCellWhite;
}

// Here row is an InfoRow taken from InfoRows, not the table position GetInfoCell receives.
std::u16string TKX7v4Internal::InfoCell(int Column, int row) const
{
  if (Column == 0) {
    switch (row) {
    case RowAuto: return Tr("AutoState", u"Stav automatu");
    case RowSignal: return Tr("SignalStrength", u"Síla signálu");
    case RowOperator: return Tr("Operator", u"GSM operátor");
    case RowSupply: return Tr("PWRValue", u"PWR");
    case RowBts: return Tr("BTSCount", u"Pofet Bts");
    case RowBasic: return Tr("BasicConf", u"Základní nastavení");
    case RowMain: return Tr("MainConf", u"Hlavní nastavení");
    case RowCalib:
      if (E().Device == 0xA8D380 || E().Device == 0xA8D381) return Tr("CalibBase8", u"Kalibrace KXA8");
      if (E().Device == 0xB512F0 || E().Device == 0xB51280) return Tr("CalibBase9", u"Kalibrace KX9");
      return Tr("CalibBase", u"Kalibrace KXA7");
    case RowExp: return Tr("CalibExp", u"Kalibrace EXP");
    case RowUsb: return Tr("PowerUSB", u"USB");
    case RowPower: return Tr("PowerMain", u"Hlavní napájení");
    default: return Tr("PowerBackup", u"Záložní napájení");
    }
  }
  switch (row) {
  case RowAuto: {
    const std::string a = Sys(0)->Value->GetText(), b = Sys(1)->Value->GetText();
    if (Column == 2) return DeviceTextToWide(a + "." + b);
    // The key joins both texts: "1" and "2" look up AutoState_1_2 and fall back to "1.2".
    return Column == 4 ? Tr("AutoState_" + a + "_" + b, DeviceTextToWide(a + "." + b)) : u"";
  }
  case RowSignal: {
    if (Column != 2 && Column != 4) return {};
    const unsigned n = ByteOf(Sys(2));
    // Scales 0 to 31 to percent with integer division: 15 gives 48 %, 31 gives 100 %. Larger
    // readings show as unknown.
    return n > 31 ? u"?" : DeviceTextToWide(std::to_string(n * 100 / 31) + " %");
  }
  case RowOperator: {
    if (Column != 2) return {};
    const std::string t = Sys(3)->Value->GetText();
    return t.empty() ? u"?" : DeviceTextToWide(t);
  }
  case RowSupply:
    // Only the low 12 bits are shown, so a raw 0x1ABC reads 0xABC.
    if (Column == 2) return DeviceTextToWide("0x" + HexDigits(unsigned(Sys(4)->Value->GetRaw()) & 0xFFF, 3));
    if (Column == 4) return DeviceTextToWide(Sys(4)->Value->GetText());
    if (Column == 5) return DeviceTextToWide(Sys(4)->Value->GetAuxText());
    return {};
  case RowBts: return Column == 2 ? DeviceTextToWide(std::to_string(ByteOf(Sys(7)))) : u"";
  default: break;
  }
  if (Column != 2 && Column != 4) return {};
  if (row >= RowUsb) {
    const unsigned bit = 1u << (row - RowUsb);
    return (ByteOf(Sys(6)) & bit) ? Tr("PowerConn", u"Připojeno") : Tr("PowerDiscon", u"Odpojeno!");
  }
  // Only RowBasic to RowExp get here, since the rows before them returned in the switch; the shift
  // count is therefore 0 to 3.
  const unsigned bit = 1u << (row - RowBasic);
  return (ByteOf(Sys(5)) & bit) ? Tr("OK", u"OK") : Tr("Error", u"Chyba!");
}
