/*
 * Converts one short message between its PDU, the octets a GSM modem exchanges as hex text, and
 * separate fields such as address, text and validity. SetPDUText and addPDUbyte fill the buffer
 * and mark it for decoding; DecodePdu then reads it through a Reader and picks a decoder by
 * GetKind. The kind depends on the state, so the state must be set before the PDU is decoded.
 * MarkDirty notes that fields and buffer differ, and preparePDUpart must rebuild the buffer before
 * GetPDUText. The list is told of changes and counts the writes and sends still wanted.
 */
#include "modem/VZelSMSRecord.h"

#include "foundation/DateText.h"
#include "foundation/GsmAlphabet.h"
#include "foundation/HexText.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/Utf8Text.h"
#include "foundation/ValidityPeriod.h"
#include "modem/VZelSMSList.h"
#include "platform/LocalTime.h"

#include <QString>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace {

constexpr uint8_t kInternational = 145;
constexpr uint8_t kNational = 129;
// Set in the first octet when the user data begins with a header.
constexpr uint8_t kUdhi = 0x40;
// The validity format bits of the first octet: 0x00 for none, 0x10 for a relative period in one
// octet, 0x18 for a full date and time.
constexpr uint8_t kVpfMask = 0x18;
// The most user data one PDU carries: 160 septets, or 140 octets.
constexpr int kMaxSeptets = 160;
// Both limits are the same 1120 bits: 160 * 7 = 140 * 8.
constexpr int kMaxOctets = 140;
constexpr const char* kTooManyBytes = "VZelSMSRecord.preparePDUpart.myAddPDUbyte: too many bytes";

// The tens digit goes into the low nibble: 23 becomes 0x32. The value must lie in 0 to 99.
uint8_t ByteToSwappedBcd(int n) { return uint8_t(n / 10 + (n % 10) * 16); }
// Nibbles above 9 are not refused, so 0xFF gives 165; whoever needs a valid date or time has to
// check the range.
int SwappedBcdToByte(uint8_t b) { return b / 16 + (b & 15) * 10; }

// Quarter hours in semi-octets, bit 3 the sign.
uint8_t ZoneOctet(int quarters)
{
  // The remainder by 80 keeps the tens digit at 7 or less, which leaves bit 3 free for the sign.
  // For -14 quarter hours, 14 gives 0x41 and the sign makes it 0x49.
  const int a = quarters < 0 ? -quarters : quarters;
  return uint8_t(ByteToSwappedBcd(a % 80) | (quarters < 0 ? 0x08 : 0));
}
int8_t ZoneFromOctet(uint8_t b)
{
  // The sign bit has to go before the digits are read: 0x49 becomes 0x41, which is 14, and then
  // -14.
  const int q = SwappedBcdToByte(uint8_t(b & ~0x08));
  return int8_t(b & 0x08 ? -q : q);
}

std::string WithoutSeparators(const std::string& s)
{
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '-') r += c;
  return r;
}

void SplitDateTime(platform::TDateTime t, int& y, int& mo, int& d, int& h, int& mi, int& s)
{
  double day = std::floor(t);
  // Rounding to milliseconds first keeps a time stored a hair below a full second from losing that
  // second when it is cut to seconds below.
  long ms = std::lround((t - day) * 86400000.0);
  // Rounding up just before midnight can give 24:00:00, which is carried into the next day.
  if (ms >= 86400000) {
    ms -= 86400000;
    day += 1;
  }
  DecodeDate(day, y, mo, d);
  const long secs = ms / 1000;
  h = int(secs / 3600);
  mi = int(secs / 60 % 60);
  s = int(secs % 60);
}

std::string Utf16ToUtf8(const std::u16string& w)
{
  const QByteArray b = QString::fromUtf16(w.data(), qsizetype(w.size())).toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

const char* OperationName(VZelSMSOperation op)
{
  static const char* const kNames[] = {"NoOp", "Write", "Send", "Prepare", "Sent", "SendFailed"};
  // The names are indexed by the operation's value, so they must stay in the order of
  // VZelSMSOperation.
  return op <= VZelSMSOperation_SendFailed ? kNames[op] : "?";
}

// The characters of a UTF-8 text; a malformed byte is skipped.
std::vector<int> CodePoints(const std::string& text)
{
  // NextUtf8Char counts positions from 1, hence the start at 1 and the end at the size itself.
  std::vector<int> codes;
  for (int pos = 1; pos <= int(text.size());) {
    const int c = NextUtf8Char(pos, text);
    if (c >= 0) codes.push_back(c);
    else ++pos;
  }
  return codes;
}

// A number and its type of address: "+" makes it international; otherwise the type is kept, but never
// the type 0, which no network takes.
std::tuple<std::string, uint8_t> NumberAndType(const std::string& text, uint8_t type)
{
  if (!text.empty() && text[0] == '+') return {text.substr(1), kInternational};
  return {text, type == 0 ? kNational : type};
}

bool IsPendingOperation(VZelSMSOperation op) { return op == VZelSMSOperation_Write || op == VZelSMSOperation_Send; }

// Type of number 5 (bits 4-6 of the type of address): the address is GSM 7-bit text, not digits.
bool IsAlphanumeric(uint8_t type) { return (type >> 4 & 7) == 5; }

// The GSM septets of a UTF-8 text; a character without a GSM form is first reduced to plain ASCII.
std::vector<uint8_t> TextToSeptets(const std::string& text)
{
  std::vector<uint8_t> septets;
  for (int c : CodePoints(text)) {
    uint32_t g = WideCharToGsm(c);
    // A low byte of 0xBF is taken as having no GSM form. If the ASCII form has none either, the
    // mask below turns 0xBF into 0x3F, the GSM question mark.
    if ((g & 0xFF) == 0xBF && c != 0xBF) g = WideCharToGsm(uint8_t(WideCharToAscii(c)));
    // One character may give several septets, held low byte first and ended by 0xFF.
    for (; (g & 0xFF) != 0xFF; g >>= 8) septets.push_back(uint8_t(g & 0x7F));
  }
  return septets;
}

// Septets from septet `start` on, least significant bit first; `out` already holds room for them.
void PackSeptets(const std::vector<uint8_t>& septets, int start, std::string& out)
{
  // Septets are combined by OR, so their bits in `out` must be zero beforehand. For 0x68 and 0x65
  // the first octet starts as 0x68; the second septet, shifted by 7, is 0x3280, which makes the
  // octets 0xE8 and 0x32.
  for (size_t i = 0; i < septets.size(); ++i) {
    const int bit = 7 * (start + int(i));
    const unsigned v = unsigned(septets[i]) << (bit % 8);
    out[size_t(bit / 8)] = char(uint8_t(out[size_t(bit / 8)]) | uint8_t(v));
    if (v > 0xFF) out[size_t(bit / 8 + 1)] = char(uint8_t(out[size_t(bit / 8 + 1)]) | uint8_t(v >> 8));
  }
}

// The text of septets `start` to `end` - 1 packed at `data`, which holds (7 * end + 7) / 8 octets at least.
std::string SeptetsToText(const uint8_t* data, int start, int end)
{
  std::string text;
  int len = 0;
  bool escape = false;
  for (int n = start; n < end; ++n) {
    const int bit = 7 * n;
    unsigned v = data[bit / 8];
    // A septet starting at bit 0 or 1 ends within its octet. Reading the next octet regardless
    // could run past the end of the data at the last septet.
    if (bit % 8 > 1) v |= unsigned(data[bit / 8 + 1]) << 8;
    const int septet = int((v >> (bit % 8)) & 0x7F);
    if (septet == 0x1B && !escape) {
      escape = true;
      continue;
    }
    // After an escape, the pair is looked up as one code with 0x1B in the low byte. A code without
    // a character becomes a blank, as does an escape at the very end.
    const int code = GsmToWideChar(escape ? 0x1B + (septet << 8) : septet);
    escape = false;
    AppendUtf8Char(len, text, uint32_t(code < 0 ? ' ' : code));
  }
  if (escape) AppendUtf8Char(len, text, ' ');
  text.resize(size_t(len));
  return text;
}

} // namespace

// Reads the PDU octet by octet; reading past its end fails.
struct VZelSMSRecord::Reader {
  // Points into the record's buffer without owning it, so the buffer must not change while the
  // Reader is in use.
  const uint8_t* p;
  int len;
  int pos = 0;

  int Left() const { return len - pos; }
  bool Byte(uint8_t& b)
  {
    if (pos >= len) return false;
    b = p[pos++];
    return true;
  }
  // Either the whole distance is skipped or, when too little is left, the position stays where it
  // was.
  bool Skip(int n)
  {
    if (n > Left()) return false;
    pos += n;
    return true;
  }
  // Phone digits, two to an octet, first digit in the low nibble.
  bool Digits(int count, std::string& digits)
  {
    // An odd count still fills a whole octet: three digits take two octets, and the high nibble of
    // the second is not read.
    const int octets = (count + 1) / 2;
    if (octets > Left()) return false;
    digits.clear();
    for (int i = 0; i < count; ++i) {
      const uint8_t b = p[pos + i / 2];
      digits += PhoneDigitChar(i % 2 ? b >> 4 : b & 15);
    }
    pos += octets;
    return true;
  }
  // The length octet counts semi-octets; an alphanumeric address packs n * 4 / 7 septets into them.
  bool Address(std::string& address, uint8_t& type)
  {
    uint8_t n;
    if (!Byte(n) || !Byte(type)) return false;
    if (!IsAlphanumeric(type)) return Digits(n, address);
    const int octets = (n + 1) / 2;
    if (octets > Left()) return false;
    // A length of 9 semi-octets is 36 bits and gives 36 / 7 = 5 septets, in 5 octets. The spare
    // bit is fill.
    address = SeptetsToText(p + pos, 0, n * 4 / 7);
    pos += octets;
    return true;
  }
  // Seven octets of date, time and zone; fewer than eight octets left fail.
  bool TimeStamp(platform::TDateTime& t, int8_t& zone)
  {
    if (Left() < 8) return false;
    int v[6];
    for (int& x : v) x = SwappedBcdToByte(p[pos++]);
    zone = ZoneFromOctet(p[pos++]);
    // Two-digit years from 90 on belong to the 1900s, those below to the 2000s: 98 is 1998 and 24
    // is 2024.
    const int year = v[0] >= 90 ? 1900 + v[0] : 2000 + v[0];
    platform::TDateTime date;
    // A date out of range does not fail the PDU; today's date stands in for it. The time of day
    // below is handled the same way, apart from the date.
    if (year >= 1990 && year <= 2090 && v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= 31)
      date = MakeDate(year, v[1], v[2]);
    else
      date = std::floor(platform::Now());
    double time;
    if (v[3] < 24 && v[4] < 60 && v[5] < 60)
      time = (v[3] * 3600 + v[4] * 60 + v[5]) / 86400.0;
    else
      time = platform::Now() - std::floor(platform::Now());
    t = date + time;
    return true;
  }
};

// --- Fields ---

void VZelSMSRecord::SetStringField(int index, const std::string& value)
{
  // Writes the raw field without marking the record dirty or telling the list; an unknown index is
  // ignored. The same holds for the byte and flag versions below.
  switch (index) {
  case 0: ScaNumber_ = value; break;
  case 1: Address_ = value; break;
  case 2: HeaderBytes_ = value; break;
  case 3: Text_ = value; break;
  default: break;
  }
}

void VZelSMSRecord::SetByteField(int index, uint8_t value)
{
  switch (index) {
  case 0: ScaType_ = value; break;
  case 1: FirstOctet_ = value; break;
  case 2: MessageReference_ = value; break;
  case 3: AddressType_ = value; break;
  case 4: ProtocolId_ = value; break;
  case 5: DataCoding_ = value; break;
  // The octet is reinterpreted as signed, so 0xF8 stands for -8 quarter hours.
  case 6: TimeZone_ = int8_t(value); break;
  default: break;
  }
}

void VZelSMSRecord::SetFlagField(int index, bool value)
{
  if (index == 0) FirstOctetKnown_ = value;
  else if (index == 1) ValidityRelative_ = value;
}

int VZelSMSRecord::GetTpduLength()
{
  DecodeIfPending();
  int n = PduLength_;
  // The service-centre part does not count. With mode 1 it is its length octet plus as many octets
  // as that says: Pdu_[0] = 7 in a PDU of 27 octets leaves 27 - 8 = 19. Mode 2 has just the zero
  // octet, and mode 0 has nothing to take off.
  if (ScaMode_ == 2) n -= 1;
  else if (ScaMode_ == 1 && PduLength_ > 0) n -= 1 + Pdu_[0];
  return n < 0 ? 0 : n;
}

// Resets the message without telling the list. Index_, Storage_ and the wanted operations are left
// alone, so a caller that reuses a record must deal with them itself.
void VZelSMSRecord::Init(VZelSMSList* list, VZelSMSState state)
{
  List_ = list;
  State_ = state;
  ScaMode_ = 1;
  ScaNumber_.clear();
  ScaType_ = 0;
  FirstOctetKnown_ = false;
  FirstOctet_ = 0;
  PduLayout_ = 0;
  MessageReference_ = 0;
  Address_.clear();
  AddressType_ = 0;
  SendAddressOverride_.clear();
  ProtocolId_ = 0;
  DataCoding_ = 0;
  TimeStamp_ = 0;
  TimeZone_ = 0;
  // Three days, because ValidityRelative_ makes this field a length in days; otherwise it holds a
  // date.
  ValidityPeriod_ = 3.0;
  ValidityRelative_ = true;
  HeaderBytes_.clear();
  HeaderElements_.clear();
  Text_.clear();
  ResetStatus();
  ResetCellBroadcast();
  PduLength_ = 0;
  PduOverflow_ = false;
  DecodePending_ = Encoding_ = Decoding_ = Dirty_ = false;
}

void VZelSMSRecord::ResetCellBroadcast()
{
  // All bits set stands for no cell broadcast data, as zero could be a real value.
  CbsSerial_ = CbsMessageId_ = 0xFFFF;
  CbsPage_ = CbsPages_ = 255;
}

void VZelSMSRecord::ResetStatus()
{
  StatusTimeStamp_ = DischargeTime_ = 0;
  Status_ = 255;
}

void VZelSMSRecord::DecodeIfPending()
{
  // While Encode is filling the buffer, a getter it calls must not decode the half-written octets.
  if (DecodePending_ && !Encoding_) DecodePdu();
}

bool VZelSMSRecord::ReadOnly()
{
  // The decoder has to fill in received messages too, so the lock is lifted while it runs.
  // Otherwise a message of unknown kind or one to be submitted may be changed.
  if (Decoding_) return false;
  const VZelSMSKind k = GetKind();
  return k != VZelSMSKind_Unknown && k != VZelSMSKind_Submit;
}

void VZelSMSRecord::MarkDirty()
{
  // From here on the buffer counts as out of date, and GetPDUText throws until preparePDUpart has
  // run.
  Dirty_ = true;
  if (List_) List_->Notify(vzioUpdate, this);
}

void VZelSMSRecord::Refresh()
{
  if (List_) List_->RecordChanged(this);
}

VZelSMSState VZelSMSRecord::GetState() { return Decoded(State_); }

void VZelSMSRecord::SetState(VZelSMSState state)
{
  // Setting the same state again sends no notice. On a change the view is updated first, then
  // OnMessageStateChange fires, and the list's listeners come last.
  if (state == State_) return;
  State_ = state;
  Refresh();
  if (List_) {
    List_->OnMessageStateChange(List_, this);
    List_->Notify(vzioUpdate, this);
  }
}

// Mode 0 leaves the service centre out of the PDU, 1 writes ScaNumber_ in front, and 2 writes a
// lone zero length octet.
void VZelSMSRecord::SetScaMode(uint8_t mode)
{
  if (mode == ScaMode_) return;
  ScaMode_ = mode;
  MarkDirty();
}

std::string VZelSMSRecord::GetScaNumber() { return Decoded(ScaNumber_); }

uint8_t VZelSMSRecord::GetScaType() { return Decoded(ScaType_); }

void VZelSMSRecord::SetScaNumber(const std::string& text)
{
  Change(std::tie(ScaNumber_, ScaType_), NumberAndType(text, ScaType_));
}

void VZelSMSRecord::SetScaType(uint8_t type) { Change(ScaType_, type); }

VZelSMSKind VZelSMSRecord::GetKind()
{
  // Decoding comes first because it can change both the state and the first octet that the choice
  // below rests on.
  DecodeIfPending();
  if (State_ < VZelSMSState_Received) return VZelSMSKind_Unknown;
  if (PduLayout_ == 2) return VZelSMSKind_CellBroadcast;
  if (!FirstOctetKnown_) return VZelSMSKind_Unknown;
  const bool incoming = State_ == VZelSMSState_Received || State_ == VZelSMSState_Read;
  // The low two bits mean different things by direction: 1 is a submit report on a received
  // message but a submit on one to be sent. That is why the state is needed to name the kind.
  switch (FirstOctet_ & 3) {
  case 0:
    if (incoming) return PduLayout_ == 1 ? VZelSMSKind_CellBroadcast : VZelSMSKind_Deliver;
    return VZelSMSKind_DeliverReport;
  case 1: return incoming ? VZelSMSKind_SubmitReport : VZelSMSKind_Submit;
  case 2: return incoming ? VZelSMSKind_StatusReport : VZelSMSKind_Command;
  default: return VZelSMSKind_Reserved;
  }
}

void VZelSMSRecord::SetKind(VZelSMSKind kind)
{
  // Without a settled state the direction is not known, so the type bits could not be chosen. Once
  // the kind is something other than unknown or submit, ReadOnly blocks further changes here.
  if (ReadOnly() || State_ == VZelSMSState_Unknown || State_ == VZelSMSState_ReadFailed) return;
  DecodeIfPending();
  const bool incoming = State_ == VZelSMSState_Received || State_ == VZelSMSState_Read;
  int mti = FirstOctet_ & 3;
  if (incoming) {
    if (kind == VZelSMSKind_Deliver) mti = 0;
    else if (kind == VZelSMSKind_SubmitReport) mti = 1;
    else if (kind == VZelSMSKind_StatusReport) mti = 2;
    else if (kind == VZelSMSKind_Reserved) mti = 3;
  } else {
    if (kind == VZelSMSKind_DeliverReport) mti = 0;
    else if (kind == VZelSMSKind_Submit) mti = 1;
    else if (kind == VZelSMSKind_Command) mti = 2;
    else if (kind == VZelSMSKind_Reserved) mti = 3;
  }
  // A kind that does not exist in the record's direction leaves the two type bits as they were;
  // the first octet still counts as known afterwards.
  FirstOctet_ = uint8_t((FirstOctet_ & ~3) | mti);
  FirstOctetKnown_ = true;
  MarkDirty();
  Refresh();
}

uint8_t VZelSMSRecord::GetMessageReference() { return Decoded(MessageReference_); }

void VZelSMSRecord::SetMessageReference(uint8_t value) { Change(MessageReference_, value); }

std::string VZelSMSRecord::GetAddress()
{
  DecodeIfPending();
  // The plus sign is not stored but rebuilt from the type; other types show the bare number.
  return AddressType_ == kInternational ? "+" + Address_ : Address_;
}

std::string VZelSMSRecord::GetAddressDigits()
{
  DecodeIfPending();
  return WithoutSeparators(Address_);
}

void VZelSMSRecord::SetAddress(const std::string& text)
{
  // Number and type are changed as a pair, so that a leading "+" cannot leave the number with its
  // old type.
  if (Change(std::tie(Address_, AddressType_), NumberAndType(text, AddressType_))) Refresh();
}

void VZelSMSRecord::SetAddressArg(const std::string& text)
{
  std::string number;
  int type = 0;
  // An argument that cannot be parsed leaves the address untouched.
  if (!ParsePhoneNumberArg(text, number, type)) return;
  if (Change(std::tie(Address_, AddressType_), std::tuple(number, uint8_t(type)))) Refresh();
}

std::string VZelSMSRecord::GetSendAddress()
{
  // An override wins over the message's own address. HasPendingWriteOrSend and
  // doneWantedOperationByText compare with this result, so the override affects them as well.
  if (!SendAddressOverride_.empty()) return SendAddressOverride_;
  std::string arg;
  FormatPhoneNumberArg(GetAddressDigits(), AddressType_, arg);
  return arg;
}

uint8_t VZelSMSRecord::GetAddressType() { return Decoded(AddressType_); }

void VZelSMSRecord::SetAddressType(uint8_t type) { if (Change(AddressType_, type)) Refresh(); }

uint8_t VZelSMSRecord::GetProtocolId() { return Decoded(ProtocolId_); }

void VZelSMSRecord::SetProtocolId(uint8_t value) { Change(ProtocolId_, value); }

uint8_t VZelSMSRecord::GetDataCoding() { return Decoded(DataCoding_); }

void VZelSMSRecord::SetDataCoding(uint8_t value) { Change(DataCoding_, value); }

bool VZelSMSRecord::ProtocolIdAccepted()
{
  // With UnknownPIDisOK set on the list, any identifier passes; otherwise one outside the values
  // below makes the decoding of a deliver or submit PDU fail.
  if (List_ && List_->UnknownPIDisOK) return true;
  const uint8_t p = ProtocolId_;
  return p == 0x00 || p == 0x20 || p == 0x2E || p == 0x2F || (p >= 0x33 && p <= 0x47) || p == 0x7D;
}

VZelSMSAlphabet VZelSMSRecord::GetAlphabet()
{
  DecodeIfPending();
  const uint8_t d = DataCoding_;
  if (d == 0x00) return VZelSMSAlphabet_Gsm7;
  // The 0xF0 group has to be tested before the cut at 0x20, which would reject it. Below 0x20,
  // bits 2 and 3 decide: 0x08 gives 2, so UCS2, while 0x11 gives 0, so the GSM alphabet.
  if ((d & 0xFC) == 0xF0) return VZelSMSAlphabet_Gsm7;
  if ((d & 0xFC) == 0xF4) return VZelSMSAlphabet_Data8;
  if (d >= 0x20) return VZelSMSAlphabet_Unknown;
  switch ((d >> 2) & 3) {
  case 0: return VZelSMSAlphabet_Gsm7;
  case 1: return VZelSMSAlphabet_Data8;
  case 2: return VZelSMSAlphabet_Ucs2;
  default: return VZelSMSAlphabet_Unknown;
  }
}

platform::TDateTime VZelSMSRecord::GetTimeStamp() { return Decoded(TimeStamp_); }

int8_t VZelSMSRecord::GetTimeZone() { return Decoded(TimeZone_); }

void VZelSMSRecord::SetTimeStamp(platform::TDateTime value, int8_t quarterHours)
{
  Change(std::tie(TimeStamp_, TimeZone_), std::tuple(value, quarterHours));
}

double VZelSMSRecord::GetValidityPeriod() { return Decoded(ValidityPeriod_); }

bool VZelSMSRecord::GetValidityRelative() { return Decoded(ValidityRelative_); }

void VZelSMSRecord::SetValidityDays(double days)
{
  // ValidityPeriod_ holds either days or a date, so the flag that tells them apart must change
  // together with it.
  Change(std::tie(ValidityRelative_, ValidityPeriod_), std::tuple(true, days));
}

void VZelSMSRecord::SetValidityDate(platform::TDateTime value)
{
  Change(std::tie(ValidityRelative_, ValidityPeriod_), std::tuple(false, value));
}

std::vector<VZelSMSRecord_UserData> VZelSMSRecord::GetHeaderElements() { return Decoded(HeaderElements_); }

void VZelSMSRecord::SetHeaderElements(const std::vector<VZelSMSRecord_UserData>& elements) { Change(HeaderElements_, elements); }

std::string VZelSMSRecord::GetText() { return Decoded(Text_); }

void VZelSMSRecord::SetText(const std::string& textUtf8) { if (Change(Text_, textUtf8)) Refresh(); }

platform::TDateTime VZelSMSRecord::GetStatusTimeStamp() { return Decoded(StatusTimeStamp_); }

platform::TDateTime VZelSMSRecord::GetDischargeTime() { return Decoded(DischargeTime_); }

uint8_t VZelSMSRecord::GetStatus() { return Decoded(Status_); }

uint16_t VZelSMSRecord::GetCbsSerial() { return Decoded(CbsSerial_); }

uint16_t VZelSMSRecord::GetCbsMessageId() { return Decoded(CbsMessageId_); }

uint8_t VZelSMSRecord::GetCbsPage() { return Decoded(CbsPage_); }

uint8_t VZelSMSRecord::GetCbsPages() { return Decoded(CbsPages_); }

void VZelSMSRecord::SetIndex(int value)
{
  // Index and storage are not part of the PDU, so a change refreshes the line but does not make
  // the record dirty.
  if (value == Index_) return;
  Index_ = value;
  Refresh();
}

void VZelSMSRecord::SetStorage(const std::string& value)
{
  if (value == Storage_) return;
  Storage_ = value;
  Refresh();
}

// --- PDU buffer ---

std::string VZelSMSRecord::GetPDUText() const
{
  // The buffer would still hold the message as it was before the last change, so this is refused
  // rather than returned.
  if (Dirty_) throw std::logic_error("VZelSMSRecord.GetPDUText: part not prepared");
  return BufferToHex(Pdu_.data(), size_t(PduLength_));
}

void VZelSMSRecord::SetPDUText(const std::string& text)
{
  // The hex text ends at a carriage return, Ctrl-Z or Escape; with none of them the whole text is
  // used.
  const size_t end = text.find_first_of("\r\x1A\x1B");
  bool bad = false;
  std::string bytes;
  HexToBytesEx(std::string_view(text).substr(0, end), bad, bytes);
  PduLength_ = 0;
  PduOverflow_ = false;
  if (!bad && bytes.size() <= size_t(kPduSize))
    for (char b : bytes) addPDUbyte(uint8_t(b));
  // A PDU that cannot be held still decodes, as a failure, so no earlier message's fields stay behind.
  DecodePending_ = true;
  DecodeIfPending();
}

bool VZelSMSRecord::addPDUbyte(uint8_t value)
{
  // Decoding is put off until a getter needs a field, so octets can be added one at a time without
  // parsing a partial message.
  DecodePending_ = true;
  if (PduLength_ >= kPduSize) {
    // The flag makes DecodePdu treat the buffer as empty, so a cut-off message is not taken for a
    // whole one.
    PduOverflow_ = true;
    return false;
  }
  Pdu_[size_t(PduLength_++)] = value;
  return true;
}

// --- Encoding ---

bool VZelSMSRecord::preparePDUpart()
{
  // Octets not yet decoded must reach the fields first, because the buffer is about to be
  // overwritten from those fields.
  if (DecodePending_) DecodePdu();
  else Dirty_ = false;
  Encoding_ = true;
  PduLength_ = 0;
  PduOverflow_ = false;
  EncodeError_.clear();
  const bool ok = Encode(EncodeError_);
  Encoding_ = false;
  if (!ok) {
    // Nothing of a message that does not fit may be read or sent.
    PduLength_ = 0;
    MarkDirty();
  }
  return ok;
}

bool VZelSMSRecord::Encode(std::string& error)
{
  bool full = false;
  auto add = [&](int b) {
    // A full buffer drops further octets and is reported at the end, so the code below need not
    // check each call.
    if (PduLength_ >= kPduSize) full = true;
    else Pdu_[size_t(PduLength_++)] = uint8_t(b);
  };
  auto addDigits = [&](const std::string& digits) {
    for (size_t i = 0; i < digits.size(); i += 2) {
      const int lo = PhoneDigitValue(digits[i], 15);
      // An odd number of digits is filled up with 15: "123" becomes 0x21 0xF3.
      const int hi = i + 1 < digits.size() ? PhoneDigitValue(digits[i + 1], 15) : 15;
      add(lo | hi << 4);
    }
  };
  auto addTime = [&](platform::TDateTime t, int quarters) {
    int y, mo, d, h, mi, s;
    SplitDateTime(t, y, mo, d, h, mi, s);
    for (int v : {y % 100, mo, d, h, mi, s}) add(ByteToSwappedBcd(v));
    add(ZoneOctet(quarters));
  };

  if (ScaMode_ == 2) {
    add(0);
  } else if (ScaMode_ == 1) {
    const std::string sca = WithoutSeparators(ScaNumber_);
    if (sca.empty()) {
      add(0);
    } else {
      // Counts the type octet and the digit octets: 11 or 12 digits both give 1 + 6 = 7.
      add(int((sca.size() + 3) / 2));
      add(ScaType_ == 0 ? kNational : ScaType_);
      addDigits(sca);
    }
  }

  const VZelSMSKind kind = GetKind();
  const bool submit = kind == VZelSMSKind_Submit;
  uint8_t first = uint8_t(FirstOctet_ & ~kVpfMask);
  // An absolute validity of 0 means none, so the format bits stay clear and no validity octets
  // follow.
  if (submit && (ValidityRelative_ || ValidityPeriod_ != 0)) first |= ValidityRelative_ ? 0x10 : 0x18;
  first = HeaderElements_.empty() ? uint8_t(first & ~kUdhi) : uint8_t(first | kUdhi);
  // Stored back so that the field agrees with the octet sent; the header bit follows from
  // HeaderElements_, whatever was set before.
  FirstOctet_ = first;
  add(first);
  if (submit) add(MessageReference_);

  if (IsAlphanumeric(AddressType_)) {
    // Blanks belong to a text address; the length counts the semi-octets its septets fill.
    const std::vector<uint8_t> septets = TextToSeptets(Address_);
    std::string packed((7 * septets.size() + 7) / 8, '\0');
    PackSeptets(septets, 0, packed);
    // Five septets are 35 bits, so (35 + 3) / 4 gives 9 semi-octets, from which Reader::Address
    // gets 5 septets again.
    add(int((7 * septets.size() + 3) / 4));
    add(AddressType_);
    for (char b : packed) add(uint8_t(b));
  } else {
    const std::string address = WithoutSeparators(Address_);
    // The length counts digits, not octets, so the fill nibble of an odd number is left out.
    add(int(address.size()));
    add(AddressType_ == 0 ? kNational : AddressType_);
    addDigits(address);
  }
  add(ProtocolId_);
  add(DataCoding_);

  if (submit && (first & kVpfMask) == 0x10) {
    // Days become whole seconds, rounded: 3.0 gives 259200, which is then reduced to a one-octet
    // code.
    add(ValidityPeriodCode(int64_t(std::floor(ValidityPeriod_ * 86400 + 0.5))));
  } else if (submit && (first & kVpfMask) == 0x18) {
    // The zone is the UTC offset in force at the expiry date, not now; 120 minutes make 8 quarter
    // hours.
    addTime(ValidityPeriod_, platform::UtcOffsetMinutesAt(ValidityPeriod_) / 15);
  } else if (!submit) {
    addTime(TimeStamp_, TimeZone_);
  }

  // User data, built apart so that the length octet can lead it.
  std::string header;
  if (!HeaderElements_.empty()) {
    for (const auto& e : HeaderElements_) {
      header += char(e.Identifier);
      header += char(uint8_t(e.Data.size()));
      header += e.Data.substr(0, 255);
    }
    if (header.size() > 254) header.resize(254);
    HeaderBytes_ = header;
  }
  const bool withHeader = !HeaderElements_.empty();
  const int headerOctets = withHeader ? int(header.size()) + 1 : 0;
  std::string ud;
  if (withHeader) ud = char(uint8_t(header.size())) + header;

  int udl = 0;
  bool tooLong = false;
  const VZelSMSAlphabet alphabet = GetAlphabet();
  if (alphabet == VZelSMSAlphabet_Gsm7) {
    const std::vector<uint8_t> septets = TextToSeptets(Text_);
    // The text starts at the first septet boundary after the header. Five header octets and their
    // length octet are 48 bits, so start is (48 + 6) / 7 = 7, with one fill bit, and 153 septets
    // remain for text.
    const int start = withHeader ? (8 * headerOctets + 6) / 7 : 0;
    // With the GSM alphabet the length counts septets, header included; with the others it counts
    // octets.
    udl = start + int(septets.size());
    tooLong = udl > kMaxSeptets;
    // The added octets are zero, as PackSeptets needs, and the header octets in front are kept.
    ud.resize(size_t((7 * udl + 7) / 8), '\0');
    PackSeptets(septets, start, ud);
  } else if (alphabet != VZelSMSAlphabet_Unknown) {
    for (int c : CodePoints(Text_)) {
      if (alphabet == VZelSMSAlphabet_Data8) {
        ud += char(c > 255 ? '?' : c);
      } else {
        // One UCS2 character has two octets, so a code above 0xFFFF is replaced by a question
        // mark. The high octet goes first.
        if (c > 0xFFFF) c = '?';
        ud += char(c >> 8);
        ud += char(c & 0xFF);
      }
    }
    udl = int(ud.size());
    tooLong = udl > kMaxOctets;
  }
  add(udl & 0xFF);
  for (char b : ud) add(uint8_t(b));

  if (full) {
    error = kTooManyBytes;
    return false;
  }
  if (tooLong) {
    error = "VZelSMSRecord.preparePDUpart: the text does not fit one message";
    return false;
  }
  return true;
}

// --- Decoding ---

bool VZelSMSRecord::ParseHeader(const std::string& bytes, std::vector<VZelSMSRecord_UserData>& elements)
{
  elements.clear();
  size_t i = 0;
  // Each element is an identifier, a length and that many octets. 00 03 05 02 01 gives one element
  // with identifier 0 and three octets of data.
  while (bytes.size() - i > 1) {
    const uint8_t id = uint8_t(bytes[i]);
    const size_t len = uint8_t(bytes[i + 1]);
    if (bytes.size() - i < len + 2) return false;
    elements.push_back({id, bytes.substr(i + 2, len)});
    i += len + 2;
  }
  // A single octet left over cannot be an element, so the header counts as malformed.
  return i == bytes.size();
}

bool VZelSMSRecord::DecodePdu()
{
  // Cleared before anything else, so that getters called during decoding do not start it again.
  DecodePending_ = false;
  Decoding_ = true;
  bool ok = false;
  Reader r{Pdu_.data(), PduOverflow_ ? 0 : PduLength_};
  // Wrapped in a lambda so that a return at any point still reaches the shared ending, which
  // resets the flags and reports the result.
  [&] {
    if (r.len == 0) return;
    std::string scaNumber;
    uint8_t scaType = 0;
    if (ScaMode_ != 0 && GetKind() != VZelSMSKind_CellBroadcast) {
      if (ScaMode_ > 2) return;
      uint8_t l = 0;
      r.Byte(l);
      // The service-centre part may claim at most 10 octets and must leave at least one octet
      // after it.
      if (l > 10 || l + 1 >= r.len) return;
      if (State_ == VZelSMSState_ReadFailed) SetState(VZelSMSState_Unknown);
      if (l > 0) {
        r.Byte(scaType);
        for (int i = 0; i < l - 1; ++i) {
          const uint8_t b = r.p[r.pos + i];
          // A nibble of 15 is fill and ends the number; the position then moves past the whole
          // part regardless of where the digits stopped.
          if ((b & 15) == 15) break;
          scaNumber += PhoneDigitChar(b & 15);
          if ((b >> 4) == 15) break;
          scaNumber += PhoneDigitChar(b >> 4);
        }
        r.pos += l - 1;
      }
    }
    if (State_ == VZelSMSState_ReadFailed) return;
    if (r.Left() > 0) {
      // Layout 0 takes the first octet from the PDU. Layout 1 steps over it and keeps FirstOctet_
      // as it is, and any other layout consumes nothing here.
      if (PduLayout_ == 0) {
        r.Byte(FirstOctet_);
        FirstOctetKnown_ = true;
      } else if (PduLayout_ == 1) {
        r.Skip(1);
      }
    }
    ScaNumber_ = scaNumber;
    ScaType_ = scaType;
    if (r.Left() <= 0) return;
    switch (GetKind()) {
    case VZelSMSKind_Deliver:
    case VZelSMSKind_DeliverReport: ok = DecodeDeliver(r); break;
    case VZelSMSKind_Submit: ok = DecodeSubmit(r); break;
    case VZelSMSKind_StatusReport: ok = DecodeStatusReport(r); break;
    case VZelSMSKind_CellBroadcast: ok = DecodeCellBroadcast(r); break;
    default: break;
    }
  }();
  Decoding_ = false;
  Dirty_ = false;
  // A failure shows in the state as well as in the result, because decoding started by a getter
  // has no caller looking at the result.
  if (!ok) SetState(VZelSMSState_ReadFailed);
  Refresh();
  if (List_) List_->Notify(vzioUpdate, this);
  return ok;
}

bool VZelSMSRecord::DecodeDeliver(Reader& r)
{
  if (!r.Address(Address_, AddressType_) || r.Left() == 0) return false;
  if (!r.Byte(ProtocolId_) || !ProtocolIdAccepted()) return false;
  if (!r.Byte(DataCoding_)) return false;
  ResetCellBroadcast();
  // A delivered message carries no validity, so a value from an earlier decode must not remain.
  ValidityRelative_ = false;
  ValidityPeriod_ = 0;
  if (!r.TimeStamp(TimeStamp_, TimeZone_)) return false;
  ResetStatus();
  return DecodeLengthAndUserData(r);
}

bool VZelSMSRecord::DecodeSubmit(Reader& r)
{
  if (!r.Byte(MessageReference_)) return false;
  if (!r.Address(Address_, AddressType_)) return false;
  if (!r.Byte(ProtocolId_) || !ProtocolIdAccepted()) return false;
  if (!r.Byte(DataCoding_)) return false;
  ResetCellBroadcast();
  TimeStamp_ = 0;
  switch (FirstOctet_ & kVpfMask) {
  case 0x00:
    ValidityRelative_ = false;
    ValidityPeriod_ = 0;
    break;
  case 0x10: {
    uint8_t c;
    if (!r.Byte(c)) return false;
    ValidityRelative_ = true;
    // The field is kept in days, so a period of 86400 seconds becomes 1.0.
    ValidityPeriod_ = ValidityPeriodSeconds(c) / 86400.0;
    break;
  }
  case 0x18: {
    int8_t zone;
    platform::TDateTime t;
    if (!r.TimeStamp(t, zone)) return false;
    ValidityRelative_ = false;
    ValidityPeriod_ = t;
    break;
  }
  default:
    ValidityRelative_ = false;
    ValidityPeriod_ = -1;
    ClearUserData();
    return true;
  }
  return DecodeLengthAndUserData(r);
}

void VZelSMSRecord::ClearUserData()
{
  HeaderBytes_.clear();
  HeaderElements_.clear();
  Text_.clear();
}

// TP-UDL and the user data; a PDU ending at TP-UDL carries an empty text only when TP-UDL is 0 and no
// header was announced (the header's length octet would follow).
bool VZelSMSRecord::DecodeLengthAndUserData(Reader& r)
{
  uint8_t udl = 0;
  if (!r.Byte(udl)) return false;
  if (r.Left() == 0) {
    ClearUserData();
    return udl == 0 && (FirstOctet_ & kUdhi) == 0;
  }
  return DecodeUserData(r, udl, (FirstOctet_ & kUdhi) != 0);
}

bool VZelSMSRecord::DecodeStatusReport(Reader& r)
{
  if (!r.Byte(MessageReference_)) return false;
  if (!r.Address(Address_, AddressType_)) return false;
  // These fields are not read from a status report and are cleared, so nothing from an earlier
  // message shows through.
  ProtocolId_ = DataCoding_ = 0;
  TimeStamp_ = 0;
  ValidityRelative_ = false;
  ValidityPeriod_ = 0;
  int8_t zone;
  if (!r.TimeStamp(StatusTimeStamp_, zone) || !r.TimeStamp(DischargeTime_, zone)) return false;
  if (!r.Byte(Status_)) {
    Status_ = 0;
    DebugNote("VZelSMSRecord: status report without its status octet");
  }
  ResetCellBroadcast();
  ClearUserData();
  return true;
}

bool VZelSMSRecord::DecodeCellBroadcast(Reader& r)
{
  // Six octets of page header must be followed by at least one octet of text.
  if (r.Left() <= 6) return false;
  uint8_t b[6];
  for (uint8_t& x : b) r.Byte(x);
  CbsSerial_ = uint16_t(b[0] << 8 | b[1]);
  CbsMessageId_ = uint16_t(b[2] << 8 | b[3]);
  DataCoding_ = b[4];
  // The page number is in the high nibble and the page count in the low one: 0x12 is page 1 of 2.
  CbsPage_ = uint8_t(b[5] >> 4);
  CbsPages_ = uint8_t(b[5] & 15);
  Address_.clear();
  AddressType_ = ProtocolId_ = 0;
  // The page carries no time of its own, so the moment of decoding is used.
  TimeStamp_ = platform::Now();
  TimeZone_ = 0;
  ResetStatus();
  ClearUserData();
  const VZelSMSAlphabet alphabet = GetAlphabet();
  if (alphabet != VZelSMSAlphabet_Gsm7 && alphabet != VZelSMSAlphabet_Data8) return false;
  if (!DecodeUserData(r, 93, false)) return false;
  // Trailing carriage returns pad a page to its full length and are not part of the text.
  if (alphabet == VZelSMSAlphabet_Gsm7)
    while (!Text_.empty() && Text_.back() == '\r') Text_.pop_back();
  return true;
}

bool VZelSMSRecord::DecodeUserData(Reader& r, int udl, bool withHeader)
{
  ClearUserData();
  // Septets are counted from the start of the user data, header included, so this position is kept
  // before the header is read.
  const int udStart = r.pos;
  int h = 0;
  bool headerOk = true;
  if (withHeader) {
    uint8_t hl;
    if (!r.Byte(hl) || r.Left() == 0) return false;
    h = hl;
    if (h > r.Left()) return false;
    HeaderBytes_.assign(reinterpret_cast<const char*>(r.p + r.pos), size_t(h));
    r.pos += h;
    // A malformed header does not stop the text from being read, but the result is still false at
    // the end.
    headerOk = ParseHeader(HeaderBytes_, HeaderElements_);
  }
  const VZelSMSAlphabet alphabet = GetAlphabet();
  if (alphabet == VZelSMSAlphabet_Gsm7) {
    const int start = withHeader ? (8 * (h + 1) + 6) / 7 : 0;
    // The length must cover the header, and the octets it needs must be there: 160 septets take
    // (1120 + 7) / 8 = 140 octets.
    if (udl < start || udStart + (7 * udl + 7) / 8 > r.len) return false;
    Text_ = SeptetsToText(r.p + udStart, start, udl);
  } else if (alphabet == VZelSMSAlphabet_Data8 || alphabet == VZelSMSAlphabet_Ucs2) {
    // For octet alphabets the length includes the header and its length octet, which are taken off
    // to leave the text.
    const int count = udl - (withHeader ? h + 1 : 0);
    if (count < 0 || count > kMaxOctets || count > r.Left()) return false;
    if (alphabet == VZelSMSAlphabet_Ucs2 && count % 2) return false;
    const uint8_t* d = r.p + r.pos;
    if (alphabet == VZelSMSAlphabet_Data8) {
      // Byte for byte, so that the same bytes go out again.
      std::string text;
      int len = 0;
      for (int i = 0; i < count; ++i) AppendUtf8Char(len, text, d[i]);
      text.resize(size_t(len));
      Text_ = text;
    } else {
      std::u16string w;
      for (int i = 0; i < count; i += 2) w += char16_t(d[i] << 8 | d[i + 1]);
      Text_ = Utf16ToUtf8(w);
    }
    r.pos += count;
  } else {
    return false;
  }
  return headerOk;
}

// --- Wanted operations ---

bool VZelSMSRecord::GetWantedOperation(int position, std::string& text, VZelSMSOperation& operation) const
{
  if (position < 0 || position >= WantedOperationCount()) return false;
  text = WantedOperations_[size_t(position)].Text;
  operation = WantedOperations_[size_t(position)].Operation;
  return true;
}

bool VZelSMSRecord::HasWantedOperation(const std::string& text, VZelSMSOperation operation) const
{
  for (const auto& w : WantedOperations_)
    if (w.Operation == operation && w.Text == text) return true;
  return false;
}

bool VZelSMSRecord::HasPendingWriteOrSend()
{
  for (const auto& w : WantedOperations_) {
    // A write counts only with a target storage named. A send counts with an empty text, meaning
    // the record's own address, or with that address spelled out.
    if (w.Operation == VZelSMSOperation_Write && !w.Text.empty()) return true;
    if (w.Operation == VZelSMSOperation_Send && (w.Text.empty() || w.Text == GetSendAddress())) return true;
  }
  return false;
}

void VZelSMSRecord::AddWantedOperation(VZelSMSOperation operation, const std::string& text)
{
  WantedOperations_.push_back({operation, text});
  if (!List_) return;
  // Writes and sends raise the list's counter here; doneWantedOperation or Detach must lower it
  // again.
  if (IsPendingOperation(operation))
    List_->IncPendingSomeOperations(std::string("AddWantedOperation(") + OperationName(operation) + ")");
  List_->Notify(vzioUpdate, this);
}

void VZelSMSRecord::doneWantedOperation(int position, VZelSMSOperation newOperation, bool flag)
{
  if (position < 0 || position >= WantedOperationCount()) return;
  auto& w = WantedOperations_[size_t(position)];
  const VZelSMSOperation old = w.Operation;
  // An unchanged operation is left alone, so the counter is not moved and no notice goes out.
  if (old == newOperation) return;
  auto text = [&](VZelSMSOperation op) {
    return "doneWantedOperation(" + std::to_string(position) + "," + OperationName(op) + "," +
           (flag ? "True" : "False") + ")";
  };
  if (List_ && IsPendingOperation(old)) List_->DecPendingSomeOperations(text(old));
  if (List_ && IsPendingOperation(newOperation)) List_->IncPendingSomeOperations(text(newOperation));
  // NoOp removes the entry, and the positions after it move down by one; any other operation stays
  // in its place under the new value.
  if (newOperation == VZelSMSOperation_NoOp) WantedOperations_.erase(WantedOperations_.begin() + position);
  else w.Operation = newOperation;
  if (List_) List_->Notify(vzioUpdate, this);
}

void VZelSMSRecord::doneWantedOperationByText(const std::string& text, VZelSMSOperation operation, bool all,
                                              VZelSMSOperation newOperation)
{
  std::string second = text;
  // An entry with an empty text stands for the record's own address or storage, so a result
  // reported for that target has to match it too.
  if ((operation == VZelSMSOperation_Send && text == GetSendAddress()) ||
      (operation == VZelSMSOperation_Write && text == Storage_))
    second.clear();
  // Going backwards keeps the positions still to be visited valid when an entry is removed.
  // Without `all`, the newest match is the one changed.
  for (int i = WantedOperationCount() - 1; i >= 0; --i) {
    // Listeners run inside doneWantedOperation and may have removed further entries, so the
    // position is checked again.
    if (i >= WantedOperationCount()) continue;
    const auto& w = WantedOperations_[size_t(i)];
    if (w.Operation != operation || (w.Text != text && w.Text != second)) continue;
    doneWantedOperation(i, newOperation, all);
    if (!all) return;
  }
}

void VZelSMSRecord::Detach()
{
  if (!List_) return;
  VZelSMSList* list = List_;
  // The notice goes out while the record still has its list and its operations, so listeners can
  // look at both.
  list->Notify(vzioRemove, this);
  for (const auto& w : WantedOperations_)
    if (IsPendingOperation(w.Operation)) list->DecPendingSomeOperations("destroy");
  WantedOperations_.clear();
  HeaderElements_.clear();
  // Without a list, later changes to the record send no notices, and a second Detach returns at
  // once.
  List_ = nullptr;
}
