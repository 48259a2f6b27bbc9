/*
 * Turns a device's monitoring description into a list of groups, each holding a value object that
 * can decode, show and set one live value. A poll step first calls ScheduleMonitorSlots to put
 * pending sets and due reads into free slots; TakeMonitorValues then feeds a reply to the slot it
 * answers, and ResendOverdueSlots marks the ones left waiting. The value's PendingSet flag and the
 * group's Age carry the state between these steps. Decoders share one convention: they read at
 * Pos, move it past what they used and tell whether the value changed.
 */
#include "protocol/KxMonitoring.h"

#include "platform/CodePage.h"
#include "foundation/NumberText.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"
#include "protocol/KxFrame.h"
#include "protocol/KxUniversal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

std::u16string DeviceTextToWide(const std::string& text, int languageId)
{
  return CodePageToWide(text, VZelLanguage::CodePageOf(languageId));
}

namespace {

// Low byte first, so 34 12 gives 0x1234. The caller must have checked that pos + 1 is inside d.
uint16_t Word16(const std::vector<uint8_t>& d, size_t pos) { return uint16_t(d[pos] | (d[pos + 1] << 8)); }

// Round half to even, held inside the 32-bit range of the fixed-point texts.
int32_t RoundEven(double v)
{
  // NaN and values beyond the limits are handled before the cast, because converting them to
  // int32_t is undefined behaviour. In the default rounding mode nearbyint takes 2.5 to 2 and 3.5
  // to 4.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(std::nearbyint(v));
}

// Reads one length byte and that many characters: 02 41 42 gives "AB" and moves Pos by 3. A text
// that runs past the end comes back empty and uses up the rest of the data, so later reads find
// nothing instead of starting inside it.
bool ReadLengthText(size_t& Pos, const std::vector<uint8_t>& Data, std::string& text)
{
  if (Pos >= Data.size() || Pos + 1 + Data[Pos] > Data.size()) {
    Pos = Data.size();
    text.clear();
    return false;
  }
  const size_t n = Data[Pos];
  text.assign(Data.begin() + long(Pos) + 1, Data.begin() + long(Pos + 1 + n));
  Pos += 1 + n;
  return true;
}

} // namespace

bool TKxUniversal_Monitoring_DIn::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  // With no byte left the input decodes as 0, which means off, and Pos stays.
  uint8_t b = 0;
  if (Pos < Data.size()) b = Data[Pos++];
  const bool oldState = State;
  const uint8_t oldSecond = Second;
  State = b & 1;
  // A Second of 0 stays 0 for good, so only an input constructed with a nonzero value follows bit
  // 1.
  if (Second != 0) Second = (b & 2) ? 1 : 2;
  return State != oldState || Second != oldSecond;
}

std::string TKxUniversal_Monitoring_DIn::GetAuxText() const
{
  if (Second == 1) return "1";
  if (Second == 2) return "0";
  return {};
}

bool TKxUniversal_Monitoring_DOut::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  uint8_t b = 0;
  if (Pos < Data.size()) b = Data[Pos++];
  const bool oldState = State, oldPulsing = Pulsing;
  State = b & 1;
  Pulsing = b & 2;
  // A request that has not been sent yet must survive the readings that arrive meanwhile. Once the
  // flag is taken, the next reading brings Requested back in line with the device and ends the
  // pulse request.
  if (!PendingSet) {
    Requested = State;
    PulseRequested = false;
  }
  return State != oldState || Pulsing != oldPulsing;
}

std::vector<uint8_t> TKxUniversal_Monitoring_DOut::GetSetData() const
{
  // Bit 0 is the level and bit 1 the pulse, so on with a pulse gives 3.
  return {uint8_t((Requested ? 1 : 0) + (PulseRequested ? 2 : 0))};
}

std::string TKxUniversal_Monitoring_DOut::GetText() const
{
  if (Pulsing) return "P";
  return State ? "1" : "0";
}

void TKxUniversal_Monitoring_DOut::SetOutput(bool V)
{
  // State is compared as well, so repeating an earlier request still sends it when the device
  // reports something else.
  if (V != Requested || V != State) {
    Requested = V;
    PendingSet = true;
  }
}

void TKxUniversal_Monitoring_DOut::Pulse()
{
  // Further calls add nothing until a reading taken with no set pending has cleared
  // PulseRequested.
  if (!PulseRequested) {
    PulseRequested = true;
    PendingSet = true;
  }
}

TKxUniversal_Monitoring_Word::TKxUniversal_Monitoring_Word(const std::string& description)
{
  // The description holds format, offset, scale and base in this order; the offset defaults to 0,
  // scale and base to 1.
  int pos = 0;
  NextToken(pos, description, Format);
  Offset = NextInteger(pos, description, 0, true);
  // The scanner stops on the offset's last digit; its separator still belongs to the offset, or
  // the scale would be read as an empty token and the base taken from the scale's place.
  if (pos < int(description.size()) && CharInStr(description[size_t(pos)], kStandardSeparators)) ++pos;
  std::string token;
  NextToken(pos, description, token);
  Scale = TextToFloatDef(token, 1.0);
  NextToken(pos, description, token);
  Base = TextToFloatDef(token, 1.0);

  // Turn the printf-like placeholder into "%1", remembering its decimals.
  size_t i = 0;
  // Only the first placeholder is converted, and "%%" is stepped over as a pair. For "%.2d kPa"
  // the scan ends with j at 4 and decimals at 2, so three characters are replaced and the format
  // becomes "%1 kPa".
  while (i < Format.size()) {
    if (Format[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < Format.size() && Format[i + 1] == '%') {
      i += 2;
      continue;
    }
    size_t j = i + 1;
    int decimals = 0;
    if (j < Format.size() && Format[j] == '.') {
      ++j;
      if (j < Format.size() && Format[j] >= '1' && Format[j] <= '3') {
        decimals = Format[j] - '0';
        ++j;
      }
    }
    if (j < Format.size()) ++j; // the character that ends the pattern, normally "d"
    if (j > i + 1) {
      Format.replace(i + 1, j - i - 1, 1, '1');
      Decimals = decimals;
    }
    break;
  }
}

bool TKxUniversal_Monitoring_Word::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  // A cut word leaves Raw and Pos as they were and counts as unchanged.
  if (Pos + 2 > Data.size()) return false;
  const uint16_t old = Raw;
  Raw = Word16(Data, Pos);
  Pos += 2;
  return Raw != old;
}

std::vector<uint8_t> TKxUniversal_Monitoring_Word::GetSetData() const
{
  return {uint8_t(Raw & 0xFF), uint8_t(Raw >> 8)};
}

double TKxUniversal_Monitoring_Word::ToReal(uint16_t R) const
{
  if (R == 0x7FFF) return std::numeric_limits<double>::infinity();
  // With Offset 50, Scale 0.5 and Base 1, a raw 250 gives (250 - 50) * 0.5 + 1 = 101.
  return (double(R) - Offset) * Scale + Base;
}

std::string TKxUniversal_Monitoring_Word::GetText() const
{
  // Both special codes are caught before the conversion. Otherwise the infinity from ToReal would
  // be clamped to the largest 32-bit number, and 0x8000 would be scaled like a normal reading.
  if (Raw == 0x7FFF) return FormatArgs(Format, {TVarRec("Inf")});
  if (Raw == 0x8000) return "?";
  return FormatArgs(Format, {TVarRec(ScaledIntToText(RoundEven(ToReal(Raw)), Decimals))});
}

bool TKxUniversal_Monitoring_AInState::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  if (Pos >= Data.size()) return false;
  const uint8_t old = Level;
  // The mask keeps Level within 0 to 3, the size of the text table.
  Level = Data[Pos++] & 3;
  return Level != old;
}

std::string TKxUniversal_Monitoring_AInState::GetText() const
{
  static const char* const kTexts[4] = {"?", "L", "M", "H"};
  return kTexts[Level & 3];
}

bool TKxUniversal_Monitoring_StringZ::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  const std::string old = Text;
  size_t end = Pos;
  while (end < Data.size() && Data[end] != 0) ++end;
  // Without a terminator the text is emptied and Pos does not move.
  if (end >= Data.size()) {
    Text.clear();
  } else {
    Text.assign(Data.begin() + long(Pos), Data.begin() + long(end));
    // Steps over the terminator too, so the next value starts on its own first byte.
    Pos = end + 1;
  }
  return Text != old;
}

std::vector<uint8_t> TKxUniversal_Monitoring_StringZ::GetSetData() const
{
  std::vector<uint8_t> out(Text.begin(), Text.end());
  out.push_back(0);
  return out;
}

bool TKxUniversal_Monitoring_PString::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  const std::string old = Text;
  ReadLengthText(Pos, Data, Text);
  return Text != old;
}

std::vector<uint8_t> TKxUniversal_Monitoring_PString::GetSetData() const
{
  // The length must fit the single leading byte, so longer texts are cut to 254 characters. The
  // vector is first filled with n and the copy then overwrites all but the first byte: "AB" gives
  // 02 41 42.
  const size_t n = std::min<size_t>(Text.size(), 254);
  std::vector<uint8_t> out(n + 1, uint8_t(n));
  std::copy_n(Text.begin(), n, out.begin() + 1);
  return out;
}

bool TKxUniversal_Monitoring_DWORD::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  const uint32_t old = Number;
  if (Pos + 4 > Data.size()) {
    // An incomplete number uses up the remaining bytes and is replaced by the marker kMissing.
    Pos = Data.size();
    Number = kMissing;
  } else {
    // Low byte first. The widening to uint32_t comes before the shifts because a byte promoted to
    // int could be shifted into the sign bit.
    Number = uint32_t(Data[Pos]) | uint32_t(Data[Pos + 1]) << 8 | uint32_t(Data[Pos + 2]) << 16 |
             uint32_t(Data[Pos + 3]) << 24;
    Pos += 4;
  }
  return Number != old;
}

std::vector<uint8_t> TKxUniversal_Monitoring_DWORD::GetSetData() const
{
  return {uint8_t(Number), uint8_t(Number >> 8), uint8_t(Number >> 16), uint8_t(Number >> 24)};
}

bool TKxUniversal_Monitoring_ROByte::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  const uint8_t old = Number;
  if (Pos >= Data.size()) {
    Pos = Data.size();
    Number = kMissing;
  } else {
    Number = Data[Pos++];
  }
  return Number != old;
}

std::string TKxUniversal_Monitoring_ROByte::GetText() const { return kxframe::HexDigits(Number, 2); }

bool TKxUniversal_Monitoring_AIn::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  const uint16_t oldRaw = Raw;
  const std::string oldAux = AuxText, oldText = Text;
  // Bit 0 of the leading byte marks a valid reading. If that byte is absent, the reading is not
  // flagged invalid.
  const bool valid = Pos >= Data.size() || (Data[Pos] & 1);
  if (Pos < Data.size()) ++Pos;
  if (Pos + 2 <= Data.size()) {
    Raw = Word16(Data, Pos);
    Pos += 2;
  }
  // Both texts are read even for an invalid reading, since Pos must pass them to reach the next
  // value; only then are they replaced by "!".
  ReadLengthText(Pos, Data, AuxText);
  ReadLengthText(Pos, Data, Text);
  if (!valid) {
    AuxText.assign(1, '!');
    Text.assign(1, '!');
  }
  return Raw != oldRaw || AuxText != oldAux || Text != oldText;
}

bool TKxUniversal_Monitoring_AOut::Decode(size_t& Pos, const std::vector<uint8_t>& Data)
{
  if (Pos + 2 > Data.size()) {
    // Unlike the Word decoder, a cut reading here uses up the remaining bytes; Raw is kept.
    Pos = Data.size();
    return false;
  }
  const uint16_t old = Raw;
  Raw = Word16(Data, Pos);
  Pos += 2;
  return Raw != old;
}

std::vector<uint8_t> TKxUniversal_Monitoring_AOut::GetSetData() const
{
  const auto r = uint16_t(Requested);
  return {uint8_t(r & 0xFF), uint8_t(r >> 8)};
}

std::string TKxUniversal_Monitoring_AOut::GetText() const
{
  // Half scale, 2048, gives 50 %.
  return std::to_string(RoundEven(Raw * 100.0 / 4096.0)) + " %";
}

std::string TKxUniversal_Monitoring_AOut::GetAuxText() const
{
  // Computed in hundredths of a volt: 2048 gives 250, and full scale would be 500.
  return ScaledIntToText(RoundEven(Raw * 500.0 / 4096.0), 2) + " V";
}

void TKxUniversal_Monitoring_AOut::SetOutput(int16_t V)
{
  // Raw is unsigned, so it is cast to the type of V before comparing; a negative V would otherwise
  // never equal it.
  if (V != Requested || V != int16_t(Raw)) {
    Requested = V;
    PendingSet = true;
  }
}

TKxUniversal_Monitoring::TKxUniversal_Monitoring(TKXUniversal* engine) : engine_(engine) {}

TKxUniversal_Monitoring::~TKxUniversal_Monitoring()
{
  // The engine learns here that its group structure changed, so it must still exist when its
  // groups are destroyed.
  if (engine_) engine_->StructureNotifyPending = true;
  else DebugNote("kxuni nesmi byt nil");
}

// The text matters only to the Word type, which takes its format and scaling from it. For an
// unknown code the result is null, so users of a group must check Value.
std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3> CreateKx3Value(uint16_t code, const std::string& text)
{
  if (code <= 0x000F) return std::make_unique<TKxUniversal_Monitoring_DIn>();
  if (code >= 0x1000 && code <= 0x100F) return std::make_unique<TKxUniversal_Monitoring_DOut>();
  if (code >= 0x2000 && code <= 0x200F) return std::make_unique<TKxUniversal_Monitoring_Word>(text);
  if (code >= 0x3000 && code <= 0x300F) return std::make_unique<TKxUniversal_Monitoring_AInState>();
  if (code >= 0x4000 && code <= 0x400F) return std::make_unique<TKxUniversal_Monitoring_StringZ>();
  switch (code) {
  case 0xFF00:
  case 0xFF01:
  case 0xFF02: return std::make_unique<TKxUniversal_Monitoring_ROByte>();
  case 0xFF03:
  case 0xFF08:
  case 0xFF0A: return std::make_unique<TKxUniversal_Monitoring_StringZ>();
  case 0xFF04:
  case 0xFF05:
  case 0xFF06:
  case 0xFF07:
  case 0xFF09: return std::make_unique<TKxUniversal_Monitoring_DWORD>();
  default: break;
  }
  if ((code & 0xFF00) == 0xFF00) DebugNote("Neznamy typ v extracich: " + kxframe::HexDigits(code, 4));
  else DebugNote("Neznamy typ v monitoringu: " + kxframe::HexDigits(code, 4));
  return nullptr;
}

void ParseKx3Description(TKXUniversal* engine, const std::vector<uint8_t>& d, KxMonitoringList& groups,
                         KxSystemValueRefs& systemValues)
{
  // Both outputs are cleared before the header check, so a rejected description leaves no groups
  // and no pointers to destroyed ones.
  groups.clear();
  systemValues.fill(nullptr);
  if (d.size() < 4 || d[0] != 0 || d[1] != 0) return;
  const size_t total = size_t(d[2]) << 8 | d[3];
  // All groups are created up front because a dependency may point to one that a later record
  // describes.
  for (size_t i = 0; i < total; ++i) groups.push_back(std::make_unique<TKX6v3_Monitoring>(engine));

  size_t pos = 4;
  size_t taken = 0;
  bool fault = false;
  while (pos < d.size()) {
    const size_t L = d[pos];
    if (L <= 4) {
      ++pos; // the closing length byte
      break;
    }
    // The dependency words sit inside the record but are not counted by L.
    if (pos + 1 + 5 > d.size()) {
      fault = true;
      pos = d.size();
      break;
    }
    const uint8_t kind = d[pos + 1];
    const uint8_t first = d[pos + 2];
    const size_t count = d[pos + 3];
    const uint16_t code = uint16_t(d[pos + 4] << 8 | d[pos + 5]);
    size_t p = pos + 6;
    std::vector<long> deps;
    std::string text;
    if (L > 5) {
      // L counts the five fixed bytes, this dependency count and the text, which is why the text
      // length is L - 6. With L = 9 and D = 2 the record takes 1 + 5 + 1 + 4 + 3 = 14 bytes.
      const size_t D = p < d.size() ? d[p] : 0;
      if (p >= d.size()) fault = true;
      ++p;
      for (size_t k = 0; k < D; ++k) {
        if (p + 2 > d.size()) {
          fault = true;
          p = d.size();
          break;
        }
        deps.push_back(long(d[p]) << 8 | d[p + 1]);
        p += 2;
      }
      const size_t textLen = L - 6;
      if (p + textLen > d.size()) {
        fault = true;
        // Here p may already be one past the end, so it is limited before it is used as an
        // iterator.
        text.assign(d.begin() + long(std::min(p, d.size())), d.end());
        p = d.size();
      } else {
        text.assign(d.begin() + long(p), d.begin() + long(p + textLen));
        p += textLen;
      }
    }
    pos = p;
    // One record describes count consecutive values: first 2 and count 3 give the indexes 2, 3 and
    // 4, each with its own value object.
    for (size_t k = 0; k < count && taken < groups.size(); ++k, ++taken) {
      auto* g = static_cast<TKX6v3_Monitoring*>(groups[taken].get());
      g->Kind = kind;
      g->Index = first + int(k);
      g->Age = 0;
      g->Code = code;
      g->Value = CreateKx3Value(code, text);
      g->Name = kxframe::HexDigits(code, 4) + " " + std::to_string(g->Index);
      // The dependency numbers step on with each group of the record: a 8 leads the first group to
      // group 8, the second to 9. A number out of range leaves a null entry, which keeps the
      // positions of the others.
      for (long& dep : deps) {
        if (dep >= 0 && size_t(dep) < groups.size()) {
          g->Dependencies.push_back(groups[size_t(dep)].get());
        } else {
          DebugNote("Zavislosti ukazuji za roh");
          g->Dependencies.push_back(nullptr);
        }
        ++dep;
      }
      // These pointers refer to groups owned by the list and are valid only as long as it is not
      // rebuilt. If a code occurs more than once, the last group stays.
      if (code >= 0xFF00 && code < 0xFF00 + kKx3SystemValueCount && g->Value) systemValues[code - 0xFF00] = g;
    }
  }
  // A mismatch is only noted. Groups already filled are kept, and those no record reached remain
  // without a value.
  if (taken != total || pos != d.size() || fault) DebugNote("chyba interpretace kx_MonInfo");
}

std::string Kx3DescriptionId(const std::vector<uint8_t>& description)
{
  if (description.size() >= 0xFFFE) return "XXXX";
  // The bytes 01 and FF sum to 0x100 and give "0100".
  unsigned sum = 0;
  for (uint8_t b : description) sum += b;
  return kxframe::HexDigits(sum & 0xFFFF, 4);
}

int ScheduleMonitorSlots(KxMonitoringList& groups, std::vector<KxMonitorSlot>& requests,
                         const std::function<int(uint8_t kind)>& perRequest)
{
  // A lower Age means more urgent. With no groups minAge stays 1, so nothing is scheduled and the
  // cycle counts as finished.
  int maxAge = 0, minAge = 1;
  const auto recompute = [&] {
    if (groups.empty()) return;
    maxAge = minAge = groups[0]->Age;
    for (auto& g : groups) {
      maxAge = std::max(maxAge, g->Age);
      minAge = std::min(minAge, g->Age);
    }
  };
  recompute();
  // Going backwards gives the earliest pending group the lowest age. With all ages 0 and groups 1
  // and 3 pending, group 3 gets -1 and group 1 gets -2, so group 1 is served first.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    if ((*it)->Value && (*it)->Value->HasPendingSet()) (*it)->Age = --minAge;
  for (KxMonitorSlot& s : requests) {
    if (s.state != KxSlotState::Free) continue;
    // A kind still 255 afterwards marks a slot that got no work.
    s.kind = 255;
    if (minAge >= 1) continue;
    for (auto& group : groups) {
      auto* m = static_cast<TKX6v3_Monitoring*>(group.get());
      if (m->Age != minAge) continue;
      if (s.kind == 255) {
        s.kind = m->Kind;
        s.first = m->Index;
        s.count = 1;
        // A set travels alone in its slot. Age 0 keeps the group due, so its value is read back in
        // the same cycle.
        if (m->Value && m->Value->TakePendingSet()) {
          s.setData = m->Value->GetSetData();
          ++maxAge;
          m->Age = 0;
          break;
        }
        s.setData.clear();
        // The run's first group gets a new highest age and the ones joining it share that age.
        // Three groups of age 0 with a limit of 2 fill one slot with two values, aged 1, and the
        // next slot with the third, aged 2.
        m->Age = ++maxAge;
      } else if (m->Kind == s.kind && m->Index == s.first + s.count && m->Index - s.first < perRequest(s.kind)) {
        ++s.count;
        m->Age = maxAge;
      }
    }
    recompute();
  }
  return minAge;
}

void TakeMonitorValues(std::vector<KxMonitorSlot>& requests, const std::vector<uint8_t>& d,
                       const std::function<bool(uint8_t kind, int index, size_t& pos)>& decode)
{
  if (d.size() < 3) return;
  for (KxMonitorSlot& s : requests) {
    // Sets are left out, and tag, kind and first index must all match, so a late reply to another
    // request changes nothing.
    if (s.state != KxSlotState::InFlight || !s.setData.empty() || s.tag != d[0] || s.kind != d[1] || s.first != d[2])
      continue;
    size_t pos = 3;
    // Moving first and count together keeps the slot describing what is still missing: from first
    // 4 and count 3, two decoded values leave first 6 and count 1, to be sent again.
    while (pos < d.size() && s.count > 0 && decode(s.kind, s.first, pos)) {
      ++s.first;
      --s.count;
    }
    s.state = s.count <= 0 ? KxSlotState::Free : KxSlotState::SendAgain;
    break;
  }
}

void ResendOverdueSlots(std::vector<KxMonitorSlot>& requests, uint32_t timeout, uint32_t now)
{
  // Only the state changes, so the same range or set data goes out again.
  for (KxMonitorSlot& s : requests)
    if (s.state == KxSlotState::InFlight && TimeoutElapsed(s.time, timeout, now)) s.state = KxSlotState::SendAgain;
}
