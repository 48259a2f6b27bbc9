/*
 * Turns the clock, the machine's time-zone rule and week times into the byte layouts of a device,
 * and to and from XML text. A real write goes through the layout node, which calls the setting's
 * refill and then writes the fresh bytes; measuring leaves the value alone. The refills take their
 * time from the hold lent to the image, or from the PC clock if there is none. Week times are not
 * refilled: a dependant splits them into four parts, gathers edits from these and hands its own
 * bytes back to them at a refresh.
 */
#include "model/TimeValues.h"

#include "foundation/DateText.h"
#include "foundation/ZelScanners.h"
#include "model/TimeZoneRule.h"
#include "model/VConfigByteArray.h"
#include "model/ValueCodings.h"
#include "model/XmlElement.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

struct ClockParts {
  int year, month, day, dayOfWeek;  // Monday 1 .. Sunday 7
  int hour, minute, second;
};

// Rounds to whole milliseconds before splitting, so a time of 8:00:00 stored a hair too low
// doesn't come out as 7:59:59.
ClockParts Decode(platform::TDateTime t)
{
  const int64_t msPerDay = 86400000;
  const int64_t total = std::llround(t * double(msPerDay));
  int64_t days = total / msPerDay;
  int64_t ms = total % msPerDay;
  // C++ division rounds toward zero, so a time before day 0 needs a borrow: -0.25 gives day 0 and
  // -21600000 ms, corrected to day -1, 18:00.
  if (ms < 0) {
    ms += msPerDay;
    --days;
  }
  ClockParts p{};
  DecodeDate(platform::TDateTime(days), p.year, p.month, p.day);
  // Day 0 gives 5 + 1 = 6, Saturday; day 2 gives 1, Monday. The second remainder keeps days before
  // 0 within 1 to 7.
  p.dayOfWeek = int(((days + 5) % 7 + 7) % 7) + 1;  // day 0, 1899-12-30, was a Saturday
  p.hour = int(ms / 3600000);
  p.minute = int(ms / 60000 % 60);
  p.second = int(ms / 1000 % 60);
  return p;
}

// The PC clock plus 10 s, the time the value reaches the device; under a hold, its time.
ClockParts ClockForWrite(bool local, WriteClockHold* hold)
{
  const platform::TDateTime now = hold ? hold->Time(local) : local ? platform::Now() : platform::NowUtc();
  // Added before the split so that it carries through all fields: 23:59:55 on 31 December becomes
  // 0:00:05 on 1 January. A held time gets the 10 s too.
  return Decode(now + 10.0 / 86400.0);
}

// Two decimal digits are all a packed byte holds, so 59 becomes 0x59 and anything above 99 is
// stored as 99.
uint8_t Bcd(int v) { return ByteToBcd(uint8_t(std::clamp(v, 0, 99))); }

// Text beyond 95 characters is cut. The arguments must match the format's types, as with printf.
std::string Format(const char* format, auto... args)
{
  char buf[96];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

} // namespace

// Keeps the hold the image had before, so lends can be nested if they end in reverse order. The
// hold and the image must both outlive the lend.
WriteClockHold::Lent::Lent(WriteClockHold& hold, VConfigByteArray& image) : image_(image), previous_(image.ClockHold)
{
  image.ClockHold = &hold;
}

WriteClockHold::Lent::~Lent() { image_.ClockHold = previous_; }

platform::TDateTime WriteClockHold::Time(bool local)
{
  // The first call reads both clocks, whichever was asked for, so that a local and a UTC value
  // under one hold show the same moment.
  if (!std::exchange(taken_, true)) {
    local_ = platform::Now();
    utc_ = platform::NowUtc();
  }
  return local ? local_ : utc_;
}

int VSVBA_Fixed2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  for (int i = 0; i < Length; ++i) {
    if (!image.HasByte(source, position + i)) {
      image.FlagFault(missing);
      break;
    }
  }
  // The length stays the same when bytes are missing, so the position of what follows doesn't
  // depend on the image's contents.
  return Length;
}

bool VSVBA_Refilled2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // Must come before the base write, which would otherwise lay out the time of the previous
  // refill.
  if (!measureOnly) RefillValue(image.ClockHold);
  return VSVBA_Fixed2Eep::Write(image, position, measureOnly);
}

// ---------------------------------------------------------------------------------------------

VSVBA_4::VSVBA_4(VSetting* parent, uint32_t initial) : VSettingVarByteArray(parent)
{
  SetEep(std::make_unique<VSVBA_42Eep>(*this));
  // For example, 0x01083000 is stored as 00 30 08 01: day 1, 8:30:00.
  SetInitialValue(std::string{char(initial), char(initial >> 8), char(initial >> 16), char(initial >> 24)});
}

// Changes a copy padded or cut to 4 bytes, so the other three bytes keep their values. A wrong
// index throws before anything is touched.
void VSVBA_4::SetByte(int index, uint8_t value)
{
  if (index < 0 || index > 3) throw std::out_of_range("VSVBA_4::SetByte: index outside 0 to 3");
  std::string bytes = GetBytes();
  bytes.resize(4, '\0');
  bytes[index] = char(value);
  ReplaceValue(bytes);
  Accepted = false;
  MarkForRefresh();
}

VSVBA_42BypassTime::VSVBA_42BypassTime(VSettingVarByteArray& value) : VSettingVarByteArrayDependant(value)
{
  for (auto& part : Parts) part = std::make_unique<VSettingByte>(this);
}

VSVBA_42BypassTime::~VSVBA_42BypassTime() = default;

VSettingByte* VSVBA_42BypassTime::GetPart(int index) { return (index >= 0 && index < 4) ? Parts[index].get() : nullptr; }

std::string VSVBA_42BypassTime::GetValue() { return std::string(Current.begin(), Current.end()); }

// Missing bytes become zero and bytes past the fourth are ignored. The parts are not touched here;
// they take the new bytes at Refresh.
bool VSVBA_42BypassTime::SetValue(const std::string& bytes)
{
  std::array<uint8_t, 4> next{};
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) next[i] = uint8_t(bytes[i]);
  if (next == Current) return false;
  Current = next;
  return true;
}

// Reads all four parts, whichever one changed, and stops if together they equal the current bytes.
// Current is set before the change is passed on, so that a GetValue during that call returns the
// new bytes.
void VSVBA_42BypassTime::ChildChanged(VSetting*, bool force)
{
  std::array<uint8_t, 4> parts{};
  for (int i = 0; i < 4; ++i) parts[i] = Parts[i]->GetValue();
  if (parts == Current) return;
  Current = parts;
  BaseChildChanged(force);
}

void VSVBA_42BypassTime::Refresh()
{
  // Each part gets its byte before its own refresh, so it doesn't refresh with an old value.
  for (int i = 0; i < 4; ++i) {
    Parts[i]->SetValue(Current[i]);
    Parts[i]->Refresh();
  }
  VSetting::Refresh();
}

bool VSVBA_42BypassTime::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  // The |= doesn't short-circuit: a part still runs its pass after an earlier one has reported a
  // change.
  for (auto& part : Parts)
    if (part->TakesPartInPass(pass)) changed |= part->DoPass(pass);
  return changed;
}

bool VSVBA_42BypassTime::Accept()
{
  if (AcceptedBytes == Current) return false;
  AcceptedBytes = Current;
  return true;
}

// Restores the bytes here alone; the parts follow at the next Refresh.
bool VSVBA_42BypassTime::Revert()
{
  if (Current == AcceptedBytes) return false;
  Current = AcceptedBytes;
  return true;
}

// The bytes run from seconds up to the day, the text the other way round. The day is a plain
// number and is not unpacked.
bool VSVBA_42BypassTime::SaveToXml()
{
  if (XmlNode)
    XmlNode->SetText(Format("%d %d:%02d:%02d", Current[3], BcdToByte(Current[2]), BcdToByte(Current[1]),
                            BcdToByte(Current[0])));
  return true;
}

bool VSVBA_42BypassTime::LoadFromXml()
{
  if (!XmlNode) return true;
  // Numbers beyond a byte or a packed decimal byte are clamped; reading never fails on them.
  std::string text = XmlNode->GetText();
  Current[3] = uint8_t(std::clamp(CutInt(text, Current[3]), 0, 255));
  CutBlanks(text);
  Current[2] = Bcd(CutInt(text, BcdToByte(Current[2])));
  if (!CutPrefix(text, ":")) return false;
  Current[1] = Bcd(CutInt(text, BcdToByte(Current[1])));
  if (!CutPrefix(text, ":")) return false;
  Current[0] = Bcd(CutInt(text, BcdToByte(Current[0])));
  // Passes the new bytes on first; the parts still hold the old ones, hence the mark for refresh.
  BaseChildChanged(false);
  MarkForRefresh();
  return true;
}

// Compares from the day down to the seconds, and the first differing byte decides. Packed decimal
// bytes sort like the numbers they hold, so no unpacking is needed. Start 5 22:00:00 and stop 1
// 6:00:00 differ at the day, 5 > 1, so the mask is set; equal times clear it. Missing bytes count
// as zero.
uint8_t VSettingBitValidatorBypassOverSunday::GetValue()
{
  const std::string& start = Start.GetBytes();
  const std::string& stop = Stop.GetBytes();
  bool after = false;
  for (int i = 3; i >= 0; --i) {
    const uint8_t a = i < int(start.size()) ? uint8_t(start[i]) : 0;
    const uint8_t b = i < int(stop.size()) ? uint8_t(stop[i]) : 0;
    if (a != b) {
      after = a > b;
      break;
    }
  }
  const uint8_t v = static_cast<VSettingByte*>(Parent())->GetValue();
  return after ? uint8_t(v | Mask) : uint8_t(v & ~Mask);
}

// The bits outside the mask come from the byte's present value and go back unchanged.
bool VSettingBitValidatorBypassOverSunday::ApplyConstraint()
{
  return static_cast<VSettingByte*>(Parent())->SetValue(GetValue());
}

// ---------------------------------------------------------------------------------------------

VSVBA_7::VSVBA_7(VSetting* parent, bool localTime) : VSettingVarByteArray(parent), LocalTime(localTime)
{
  SetEep(std::make_unique<VSVBA_72Eep>(*this, [this](WriteClockHold* hold) { Refill(hold); }));
  SetInitialValue(std::string(7, '\0'));
}

// At 8:29:55 on Wednesday 2024-05-15 the bytes become 05 30 08 03 15 05 24, with the 10 s
// included.
void VSVBA_7::Refill(WriteClockHold* hold)
{
  const ClockParts p = ClockForWrite(LocalTime, hold);
  ReplaceValue(std::string{char(Bcd(p.second)), char(Bcd(p.minute)), char(Bcd(p.hour)), char(p.dayOfWeek),
                           char(Bcd(p.day)), char(Bcd(p.month)), char(Bcd(p.year % 100))});
}

// Takes the present time instead of an accepted value, and so always reports a change.
bool VSVBA_7::Revert()
{
  Refill();
  return true;
}

bool VSVBA_7::SaveToXml()
{
  if (!GetXmlNode()) return true;
  std::string b = GetBytes();
  b.resize(7, '\0');
  auto f = [&](int i) { return int(BcdToByte(uint8_t(b[i]))); };
  GetXmlNode()->SetText(
      Format("20%02d-%02d-%02d %d %d:%02d:%02d", f(6), f(5), f(4), int(uint8_t(b[3])), f(2), f(1), f(0)));
  return true;
}

// Fields out of range are clamped, but a missing separator refuses the text. The fields are
// gathered in locals and set together at the end, so a refused text leaves the value as it was.
bool VSVBA_7::LoadFromXml()
{
  if (!GetXmlNode()) return true;
  std::string b = GetBytes();
  b.resize(7, '\0');
  auto cur = [&](int i) { return int(BcdToByte(uint8_t(b[i]))); };
  std::string text = GetXmlNode()->GetText();
  if (!CutPrefix(text, "20")) return false;
  const int year = std::clamp(CutInt(text, cur(6)), 3, 99);
  if (!CutPrefix(text, "-")) return false;
  const int month = std::clamp(CutInt(text, cur(5)), 1, 12);
  if (!CutPrefix(text, "-")) return false;
  const int day = std::clamp(CutInt(text, cur(4)), 1, 31);
  CutBlanks(text);
  const int dayOfWeek = std::clamp(CutInt(text, uint8_t(b[3])), 1, 7);
  CutBlanks(text);
  const int hour = std::clamp(CutInt(text, cur(2)), 0, 23);
  if (!CutPrefix(text, ":")) return false;
  const int minute = std::clamp(CutInt(text, cur(1)), 0, 59);
  if (!CutPrefix(text, ":")) return false;
  const int second = std::clamp(CutInt(text, cur(0)), 0, 59);
  SetValue(std::string{char(Bcd(second)), char(Bcd(minute)), char(Bcd(hour)), char(dayOfWeek), char(Bcd(day)),
                       char(Bcd(month)), char(Bcd(year))});
  return true;
}

// ---------------------------------------------------------------------------------------------

VSVBA_TimeATCCLK::VSVBA_TimeATCCLK(VSetting* parent, ClockTextOptions options)
    : VSettingVarByteArray(parent), Options(options)
{
  SetEep(std::make_unique<VSVBA_TimeATCCLK2Eep>(*this, [this](WriteClockHold* hold) { Refill(hold); }));
  // One zero byte is an empty text in both forms: a lone terminator or a length of 0.
  SetInitialValue(std::string(1, '\0'));
}

void VSVBA_TimeATCCLK::Refill(WriteClockHold* hold)
{
  const ClockParts p = ClockForWrite(!Options.utc, hold);
  const std::string text = Format("%02d/%02d/%02d,%02d:%02d:%02d", p.year % 100, p.month, p.day, p.hour, p.minute,
                                  p.second);
  // Two digits per field make the text 17 characters, so both forms fill the layout node's 18
  // bytes.
  ReplaceValue(Options.zeroTerminated ? text + '\0' : char(17) + text);
}

bool VSVBA_TimeATCCLK::Revert()
{
  Refill();
  return true;
}

bool VSVBA_TimeATCCLK::SaveToXml()
{
  // A fixed text stands in place of the time, and LoadFromXml refuses any element, so it is never
  // read back as a value.
  if (GetXmlNode()) GetXmlNode()->SetText("Aktualni cas, ktery byste nemeli nikdy videt");
  return true;
}

bool VSVBA_TimeATCCLK::LoadFromXml() { return GetXmlNode() == nullptr; }

// ---------------------------------------------------------------------------------------------

std::string TimeZoneRuleBytes(const TimeZoneInformation& info)
{
  // Unlike in the device clock, the fourth byte is the occurrence and the fifth the day of the
  // week.
  auto date = [](const TransitionDate& d) {
    return std::string{char(Bcd(d.second)), char(Bcd(d.minute)), char(Bcd(d.hour)), char(Bcd(d.occurrence)),
                       char(d.dayOfWeek),     char(Bcd(d.month)),  char(0)};
  };
  // The bias is what must be added to local time to get UTC, so it is negated to give minutes
  // ahead of UTC. A bias of -60 with a daylight bias of -60 gives 60 and 120, stored as 3C 00 and
  // 78 00.
  const int standard = -info.bias - info.standardBias;
  const int daylight = -info.bias - info.daylightBias;
  return date(info.daylightDate) + date(info.standardDate) +
         std::string{char(standard), char(standard >> 8), char(daylight), char(daylight >> 8)};
}

VSVBA_TZIbrask::VSVBA_TZIbrask(VSetting* parent) : VSettingVarByteArray(parent)
{
  // The rule is the machine's, not a time: a hold leaves it alone.
  SetEep(std::make_unique<VSVBA_TZIbrask2Eep>(*this, [this](WriteClockHold*) { Refill(); }));
  SetInitialValue(std::string(18, '\0'));
}

void VSVBA_TZIbrask::Refill() { ReplaceValue(TimeZoneRuleBytes(CurrentTimeZoneInformation())); }

bool VSVBA_TZIbrask::Revert()
{
  Refill();
  return true;
}

namespace {

// One change-over: 7 bytes from `at`, the offset in the word at `offsetAt`.
std::string RuleText(const std::string& b, int at, int offsetAt)
{
  auto f = [&](int i) { return int(BcdToByte(uint8_t(b[at + i]))); };
  // The cast to 16 bits brings the sign back: D4 FE is 0xFED4, which is -300.
  const int offset = int16_t(uint8_t(b[offsetAt]) | uint8_t(b[offsetAt + 1]) << 8);
  return Format("%d-%02d %d %d:%02d:%02d %s%d", f(5), f(3), int(uint8_t(b[at + 4])), f(2), f(1), f(0),
                offset < 0 ? "-" : "+", std::abs(offset));
}

// Writes into b only after the whole text has been read, so a refused text leaves it unchanged.
bool ReadRuleText(std::string text, std::string& b, int at, int offsetAt)
{
  auto cur = [&](int i) { return int(BcdToByte(uint8_t(b[at + i]))); };
  const int month = std::clamp(CutInt(text, cur(5)), 1, 12);
  if (!CutPrefix(text, "-")) return false;
  const int occurrence = std::clamp(CutInt(text, cur(3)), 1, 31);
  CutBlanks(text);
  // Written as the PC gives it (0 Sunday to 6 Saturday), so read back in that range.
  const int dayOfWeek = std::clamp(CutInt(text, uint8_t(b[at + 4])), 0, 6);
  CutBlanks(text);
  const int hour = std::clamp(CutInt(text, cur(2)), 0, 23);
  if (!CutPrefix(text, ":")) return false;
  const int minute = std::clamp(CutInt(text, cur(1)), 0, 59);
  if (!CutPrefix(text, ":")) return false;
  const int second = std::clamp(CutInt(text, cur(0)), 0, 59);
  CutBlanks(text);
  int sign;
  if (CutPrefix(text, "+")) sign = 1;
  else if (CutPrefix(text, "-")) sign = -1;
  else return false;
  const int minutes = CutInt(text, -1);
  // Unlike the clock fields, an offset beyond 12 hours is refused, not clamped. The sign has been
  // cut already, so a negative number here is refused too.
  if (minutes < 0 || minutes > 720) return false;
  const int offset = sign * minutes;
  const uint8_t bytes[7] = {Bcd(second), Bcd(minute), Bcd(hour), Bcd(occurrence), uint8_t(dayOfWeek), Bcd(month), 0};
  for (int i = 0; i < 7; ++i) b[at + i] = char(bytes[i]);
  b[offsetAt] = char(offset);
  b[offsetAt + 1] = char(offset >> 8);
  return true;
}

} // namespace

bool VSVBA_TZIbrask::SaveToXml()
{
  IXmlElement* node = GetXmlNode();
  if (!node) return true;
  std::string b = GetBytes();
  b.resize(18, '\0');
  // The dates stand daylight first and the offsets standard first, so daylight pairs 0 with 16 and
  // standard 7 with 14. LoadFromXml must use the same pairs.
  for (const auto& [name, at, offsetAt] : {std::tuple{"daylight", 0, 16}, std::tuple{"standard", 7, 14}}) {
    IXmlElement* child = node->FindChild(name);
    // An existing child is reused, so saving again replaces its text and adds no second one.
    if (!child) child = node->AddChild(name);
    child->SetText(RuleText(b, at, offsetAt));
  }
  return true;
}

bool VSVBA_TZIbrask::LoadFromXml()
{
  IXmlElement* node = GetXmlNode();
  if (!node) return true;
  IXmlElement* daylight = node->FindChild("daylight");
  IXmlElement* standard = node->FindChild("standard");
  if (!daylight || !standard) return false;
  std::string b = GetBytes();
  b.resize(18, '\0');
  // Both texts are read into the copy, so a fault in either one leaves the setting with its old
  // rule, not half of a new one.
  if (!ReadRuleText(daylight->GetText(), b, 0, 16) || !ReadRuleText(standard->GetText(), b, 7, 14)) return false;
  SetValue(b);
  return true;
}
