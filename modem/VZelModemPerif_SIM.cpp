/*
 * Keeps a mirror of the SIM card's file tree and fills it through restricted SIM access, the
 * "+CRSM" command. A restart rebuilds the tree from a built-in catalogue; polling then queues
 * status and read commands for files whose flags ask for them. When a command is taken its
 * arguments are kept, because the answer line carries only status words and data, and the two
 * together decide which file is updated. File updates report through the record to the
 * peripheral's change event. A refusal that shows the modem lacks this access stops the polling
 * until the next restart.
 */
#include "modem/VZelModemPerif_SIM.h"
#include "modem/ModemAnswerItems.h"

#include "foundation/HexText.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerifResults.h"

#include <cctype>

namespace {

using attext::HeadIs;

// Fills four digits from the right, so higher bits are dropped and small ids keep their leading
// zeros: 0x2F05 gives all four digits.
std::string Hex4(uint32_t v)
{
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[size_t(i)] = HexDigitChar(int(v & 15));
  return s;
}

// A decimal number of at most nine digits, or -1.
int64_t SimNumber(const std::string& s)
{
  // Nine digits always fit, so the sum below cannot overflow; -1 can stand for failure because a
  // sign is not accepted as a digit.
  if (s.empty() || s.size() > 9) return -1;
  int64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The master test has to come before the dedicated one where a file class is chosen; whatever
// passes neither becomes an elementary file.
bool IsMasterId(uint32_t id) { return (id >> 8) == 0x3F; }
bool IsDedicatedId(uint32_t id) { return (id >> 8) == 0x5F || id >= 0x7F00; }
// Ids that never name an elementary file.
bool IsDirectoryRange(uint32_t id)
{
  return (id >= 0x3F00 && id <= 0x3FFF) || (id >= 0x5F00 && id <= 0x5FFF) || (id >= 0x7F00 && id <= 0x7FFF);
}

// Bit 7 tells whether the code is set up and the low four bits hold the tries left: 0x83 gives
// "3", 0x80 gives "X", and 0x03 gives "-".
std::string CodeStatus(uint8_t b)
{
  if (!(b & 0x80)) return "-";
  return (b & 15) ? std::to_string(b & 15) : "X";
}

// Takes one access nibble. A status byte of 0x1F, split by the caller, shows as "1" for its high
// half and "N" for its low half.
std::string Access(int n)
{
  switch (n) {
  case 0: return "A";
  case 3: return "R";
  case 15: return "N";
  default: return std::to_string(n);
  }
}

// The order of the rows carries the tree, so a row's place matters as much as its id; Rebuild
// turns the nesting into Parent and Children.
struct CatalogueRow {
  uint16_t id;
  const char* name;
  const char* description;
  const char* displayTemplate;
};

// The GSM 11.11 tree: a master or dedicated file opens a level for the rows after it, id 0 closes it.
const CatalogueRow kCatalogue[] = {
    {0x3F00, "MF", "Master record", ""},
    {0x2F05, "EF ELP", "Extended language preference", ""},
    {0x2FE2, "EF ICCID", "ICC Identification", ""},
    {0x7F10, "DF Telecom", "Telecom directory", ""},
    {0x6F3A, "EF ADN", "Abbreviated dialling numbers", "A,b,x,pppppppppp,x,x"},
    {0x6F3B, "EF FDN", "Fixed dialling numbers", "A,b,x,pppppppppp,x,x"},
    {0x6F3C, "EF SMS", "Short messages", "%i,X"},
    {0x6F3D, "EF CCP", "Capability configuration parameters", ""},
    {0x6F40, "EF MSISDN", "MSISDN", "A,b,x,pppppppppp,x,x"},
    {0x6F42, "EF SMSP", "Short message service parameters", ""},
    {0x6F43, "EF SMSS", "SMS status", ""},
    {0x6F44, "EF LND", "Last number dialled", "A,b,x,pppppppppp,x,x"},
    {0x6F47, "EF SMSR", "Short message status reports", ""},
    {0x6F49, "EF SDN", "Service dialling numbers", "A,b,x,pppppppppp,x,x"},
    {0x6F4A, "EF EXT1", "Extension 1", ""},
    {0x6F4B, "EF EXT2", "Extension 2", ""},
    {0x6F4C, "EF EXT3", "Extension 3", ""},
    {0x6F4D, "EF BDN", "Barred dialling numbers", ""},
    {0x6F4E, "EF EXT4", "Extension 4", ""},
    {0x0000, "", "", ""},
    {0x7F20, "DF Gsm", "GSM directory", ""},
    {0x5F30, "DF Iridium", "Iridium directory", ""},
    {0x0000, "", "", ""},
    {0x5F31, "DF GLOBALSTAR", "Globalstar directory", ""},
    {0x0000, "", "", ""},
    {0x5F32, "DF ICO", "ICO directory", ""},
    {0x0000, "", "", ""},
    {0x5F33, "DF ACeS", "ACeS directory", ""},
    {0x0000, "", "", ""},
    {0x5F40, "DF PCS1900", "PCS1900 directory", ""},
    {0x0000, "", "", ""},
    {0x6F05, "EF LP", "Language preference", ""},
    {0x6F07, "EF IMSI", "IMSI", ""},
    {0x6F20, "EF Kc", "Ciphering key Kc", ""},
    {0x6F30, "EF PLMNsel", "PLMN selector", "(bb b)<>-(bb b)"},
    {0x6F31, "EF HPLMN", "HPLMN search period", ""},
    {0x6F37, "EF ACMmax", "ACM maximum value", "3"},
    {0x6F38, "EF SST", "SIM service table", ""},
    {0x6F39, "EF ACM", "Accumulated call meter", "3"},
    {0x6F3E, "EF GID1", "Group identifier level 1", ""},
    {0x6F3F, "EF GID2", "Group identifier level 2", ""},
    {0x6F41, "EF PUCT", "Price per unit and currency table", ""},
    {0x6F45, "EF CBMI", "Cell broadcast message identifier selection", ""},
    {0x6F46, "EF SPN", "Service provider name", ""},
    {0x6F48, "EF CBMID", "Cell broadcast message identifier for data download", ""},
    {0x6F74, "EF BCCH", "Broadcast control channels", ""},
    {0x6F78, "EF ACC", "Access control class", ""},
    {0x6F7B, "EF FPLMN", "Forbidden PLMNs", ""},
    {0x6F7E, "EF LOCI", "Location information", "xxxx-(bb b,xx)-b,b"},
    {0x6FAD, "EF AD", "Administrative data", ""},
    {0x6FAE, "EF PHASE", "Phase identification", ""},
    {0x6FB1, "EF VGCS", "Voice group call service", ""},
    {0x6FB2, "EF VGCSS", "Voice group call service status", ""},
    {0x6FB3, "EF VBS", "Voice broadcast service", ""},
    {0x6FB4, "EF VBSS", "Voice broadcast service status", ""},
    {0x6FB5, "EF eMLPP", "Enhanced multi-level pre-emption and priority", ""},
    {0x6FB6, "EF AAeM", "Automatic answer for eMLPP service", ""},
    {0x6FB7, "EF ECC", "Emergency call codes", ""},
    {0x6F50, "EF CBMIR", "Cell broadcast message identifier range selection", ""},
    {0x6F2C, "EF DCK", "De-personalization control keys", ""},
    {0x6F32, "EF CNL", "Co-operative network list", ""},
    {0x6F51, "EF NIA", "Network's indication of alerting", ""},
    {0x6F52, "EF KcGPRS", "GPRS ciphering key KcGPRS", ""},
    {0x6F53, "EF LOCIGPRS", "GPRS location information", ""},
    {0x0000, "", "", ""},
    {0x7F21, "DF DCS1800", "DCS1800 directory", ""},
    {0x0000, "", "", ""},
    {0x7F22, "DF IS-41", "IS-41 directory", ""},
    {0x0000, "", "", ""},
    {0x0000, "", "", ""},
    {0x0000, "", "", ""},
};
// Catches a lost or added row at build time. A missing closing row would hang the following
// directories under the wrong parent without any other sign.
static_assert(std::size(kCatalogue) == 71);

} // namespace

// --- files ---

void VZelSIMfile::SetStatus(const std::string& Hex)
{
  // Replaces the whole status and ends the request for it; until this runs, StatusWanted stays set
  // and a later poll can ask again.
  Status = HexToBytes(Hex);
  StatusWanted = false;
  if (Record) Record->Changed(this);
}

std::string VZelSIMfileD::Describe() const
{
  if (Status.size() < 16) return "DF, status unknown";
  std::string s = "Free=" + std::to_string(StatusWord(2)) + ", fileid=" + Hex4(StatusWord(4)) +
                  ", DFs=" + std::to_string(StatusByte(14)) + ", EFs=" + std::to_string(StatusByte(15));
  if (Status.size() > 16) {
    s += ", Attempts: [";
    // The code bytes start at byte 18 and alternate between P and U: with 2 in byte 16 the output
    // runs P1, U1, P2, U2. The loop also stops at the end of a shorter status.
    const size_t count = size_t(StatusByte(16)) * 2;
    for (size_t i = 0; i < count && 18 + i < Status.size(); ++i) {
      if (i) s += " ";
      s += (i % 2 ? "U" : "P") + std::to_string(i / 2 + 1) + "=" + CodeStatus(StatusByte(18 + i));
    }
    s += "]";
  }
  return s;
}

VZelSIMfileE::Structure VZelSIMfileE::GetStructure() const
{
  switch (StatusByte(13)) {
  case 0: return Transparent;
  case 1: return LinearFixed;
  case 3: return Cyclic;
  default: return UnknownStructure;
  }
}

// Tells whether there is enough to use. A transparent file must be known to its full size, while
// for a record file one whole record suffices; a pending re-read makes either incomplete.
bool VZelSIMfileE::Complete() const
{
  if (ReRead != 0) return false;
  const Structure s = GetStructure();
  if (s == Transparent) return Status.size() > 13 && Known >= Size();
  return (s == LinearFixed || s == Cyclic) && RecordLength() > 0 && Known >= RecordLength();
}

// Reads three bytes, high byte first: 00 01 2C gives 300. It returns 0 when fewer than three bytes
// remain, which a caller cannot tell from a stored zero.
uint32_t VZelSIMfileE::ContentValue(size_t At) const
{
  if (At + 3 > Contents.size()) return 0;
  return uint32_t(uint8_t(Contents[At])) << 16 | uint32_t(uint8_t(Contents[At + 1])) << 8 | uint8_t(Contents[At + 2]);
}

std::string VZelSIMfileE::Describe() const
{
  if (Status.size() < 15) return "EF, status unknown";
  // Indexed by the Structure value, so the order here must follow that enum.
  static const char* const kStructure[] = {"transparent", "linear", "cyclic", "_unknown"};
  return "size: " + std::to_string(Size()) + ", fileid=" + Hex4(FileID) + ", access=[R=" + Access(StatusByte(8) >> 4) +
         " W=" + Access(StatusByte(8) & 15) + " I=" + Access(StatusByte(9) >> 4) + " U=" + Access(StatusByte(10) >> 4) +
         " D=" + Access(StatusByte(10) & 15) + ((StatusByte(11) & 1) ? "], " : "], INVALID, ") +
         kStructure[GetStructure()] + ", recLen=" + std::to_string(RecordLength());
}

// Starts reading again at the first byte. ReRead is a position plus one, so 1 means offset 0 and 0
// means nothing to re-read. The old contents stay available until new data overwrites them.
void VZelSIMfileE::RequestContents()
{
  if (Status.empty()) StatusWanted = true;
  ReRead = 1;
  ReadWanted = true;
}

// The owner pointer is the key. A second call by the same owner is ignored and the first callback
// stays, so remove the observer before adding a different one.
void VZelSIMfileE::AddObserver(const void* Owner, Observer Call)
{
  for (const auto& o : observers_)
    if (o.first == Owner) return;
  observers_.emplace_back(Owner, std::move(Call));
}

void VZelSIMfileE::RemoveObserver(const void* Owner)
{
  std::erase_if(observers_, [Owner](const auto& o) { return o.first == Owner; });
}

// Stores bytes read from the card and moves the read position on. With 28-byte records in a
// 280-byte file, ReRead 1 and 28 bytes at offset 0 move ReRead to 29, from which ActivePoll asks
// for record 2.
void VZelSIMfileE::UpdateContents(uint32_t Tick, size_t Offset, const std::string& Hex)
{
  // Known counts the bytes known without a gap from the start. Data beyond it would leave a hole
  // that counts as read, so it is dropped.
  if (Offset > Known) return;
  const std::string bytes = HexToBytes(Hex);
  const size_t end = Offset + bytes.size();
  if (Contents.size() < end) Contents.resize(end);
  Contents.replace(Offset, bytes.size(), bytes);
  // A position to read again that this write covered is read; what is left starts behind it.
  if (ReRead != 0 && ReRead - 1 >= Offset && ReRead - 1 < end) ReRead = end >= Size() ? 0 : end + 1;
  if (end > Known) Known = end;
  ChangeTick = Tick;
  if (Complete()) CompleteTick = Tick;
  // The size comes from the status, so without one the end of the file cannot be judged and
  // reading stays wanted.
  if (Status.size() > 3 && Known >= Size()) ReadWanted = false;
  const auto observers = observers_; // an observer may add or remove observers
  for (const auto& o : observers) o.second(this);
  if (Record) Record->Changed(this);
}

// --- record ---

VZelModemPerifRecord_SIM::VZelModemPerifRecord_SIM(VZelDECTModem* owner) : VZelDECTModemPerifRecord(owner) {}

VZelSIMfile* VZelModemPerifRecord_SIM::FindFile(uint32_t Id) const
{
  for (const auto& f : files_)
    if (f->FileID == Id) return f.get();
  return nullptr;
}

VZelSIMfile* VZelModemPerifRecord_SIM::Append(std::unique_ptr<VZelSIMfile> File)
{
  // The files are held by pointer, so addresses handed out earlier stay valid when the vector
  // grows.
  files_.push_back(std::move(File));
  Changed(nullptr);
  return files_.back().get();
}

// Returns null for an id above 0xFFFF, for a known file that is a directory, and for an unknown id
// in a directory range; otherwise the result is an existing or new elementary file.
VZelSIMfileE* VZelModemPerifRecord_SIM::FindOrCreateEF(uint32_t Id)
{
  if (Id > 0xFFFF) return nullptr;
  if (VZelSIMfile* f = FindFile(Id)) return dynamic_cast<VZelSIMfileE*>(f);
  if (IsDirectoryRange(Id)) return nullptr;
  return static_cast<VZelSIMfileE*>(Append(std::make_unique<VZelSIMfileE>(this, uint16_t(Id), "", "")));
}

// Derives the file class from the id alone. A file created here gets no Parent, since a status
// does not place it in the tree.
VZelSIMfile* VZelModemPerifRecord_SIM::FindOrCreateFromStatus(uint16_t Id)
{
  if (VZelSIMfile* f = FindFile(Id)) return f;
  const std::string name = "F" + Hex4(Id);
  if (IsMasterId(Id)) return Append(std::make_unique<VZelSIMfileM>(this, Id, name, name));
  if (IsDedicatedId(Id)) return Append(std::make_unique<VZelSIMfileD>(this, Id, name, name));
  return Append(std::make_unique<VZelSIMfileE>(this, Id, name, name));
}

// Frees every file first, so pointers to files from before the call are no longer valid, and
// observers registered on those files are gone too. The stack of open directories supplies each
// new file's parent.
void VZelModemPerifRecord_SIM::Rebuild()
{
  files_.clear();
  access_ = 0;
  std::vector<VZelSIMfile*> open;
  for (const CatalogueRow& row : kCatalogue) {
    if (row.id == 0) {
      if (!open.empty()) open.pop_back(); // a closing row at the root closes nothing
      continue;
    }
    std::unique_ptr<VZelSIMfile> f;
    if (IsMasterId(row.id)) f = std::make_unique<VZelSIMfileM>(this, row.id, row.name, row.description);
    else if (IsDedicatedId(row.id)) f = std::make_unique<VZelSIMfileD>(this, row.id, row.name, row.description);
    else f = std::make_unique<VZelSIMfileE>(this, row.id, row.name, row.description, row.displayTemplate);
    VZelSIMfile* file = f.get();
    if (!open.empty()) {
      file->Parent = open.back();
      open.back()->Children.push_back(file);
    }
    files_.push_back(std::move(f));
    if (dynamic_cast<VZelSIMfileD*>(file)) open.push_back(file);
  }
  // One notice with null stands for the whole tree instead of one for each file.
  Changed(nullptr);
}

void VZelModemPerifRecord_SIM::SetAccessState(int Value)
{
  if (Value == access_) return;
  access_ = Value;
  Changed(nullptr);
}

// --- peripheral ---

VZelModemPerif_SIM::VZelModemPerif_SIM(VZelDECTModem* owner, TNotifyVZelSIMFileEvent* changed,
                                       VZelModemPerifRecord_SIM& record)
    : VZelDECTModemPerif(owner), changed_(changed), record_(record)
{
  // The callback captures this, so it must be cleared before the peripheral goes; Detach does
  // that, and the destructor calls it. The record therefore has to outlive the peripheral.
  record_.OnChange = [this](VZelSIMfile* file) {
    if (changed_ && *changed_) (*changed_)(Owner(), file);
  };
}

VZelModemPerif_SIM::~VZelModemPerif_SIM() { Detach(); }

void VZelModemPerif_SIM::Detach()
{
  if (detached_) return;
  detached_ = true;
  changed_ = nullptr;
  record_.OnChange = nullptr;
}

// Gives up the claim on the command as soon as no further answer line is awaited, not only when
// the final result is in.
void VZelModemPerif_SIM::SetWaiting(Awaited State)
{
  waiting_ = State;
  if (State == Awaited::Nothing || State == Awaited::FinalResult) Owner()->ClearCommandClaim();
}

void VZelModemPerif_SIM::Restart(uint32_t Now)
{
  waiting_ = Awaited::Nothing;
  // Clearing support_ after a restart lets polling try again even if the modem refused access
  // before.
  VZelDECTModemPerif::Restart(Now);
  support_ = 0;
  if (!detached_) record_.Rebuild();
}

void VZelModemPerif_SIM::AddResponseTime(uint32_t& Budget, std::string& Commands)
{
  if (!HeadIs(Commands, 0, "+CRSM=")) return;
  // Works on a copy, so the command text stays complete for TakeCommand.
  std::string rest = Commands.substr(6), list;
  VZelModemPerif::CutParameters(rest, list);
  const std::vector<std::string> args = AnswerItems(list);
  const int64_t p3 = args.size() > 4 ? SimNumber(args[4]) : -1;
  // Longer transfers get more time: "+CRSM=176,28423,0,0,9" adds 2000 + 27. A write command gets a
  // further 10000 below.
  Budget += 2000 + uint32_t(p3 > 0 ? p3 * 3 : 0);
  const int64_t command = SimNumber(args[0]);
  if (command == UpdateBinary || command == UpdateRecord) Budget += 10000;
}

// Queues what the files still lack. The flags are cleared by the answers, not here, so a request
// that failed is made again at a later poll.
void VZelModemPerif_SIM::ActivePoll(uint32_t Now)
{
  // After a busy result nothing is queued until the pause counted from that result has passed.
  if (GetBusy()) {
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (detached_ || !Owner()->Present().Ready || Owner()->MustWait(Now, this) || support_ == 2) return;
  for (const auto& f : record_.Files()) {
    if (f->Invalid) continue;
    const std::string id = std::to_string(f->FileID);
    if (f->StatusWanted) AddCommand("+CRSM=242," + id, false, false);
    auto* e = dynamic_cast<VZelSIMfileE*>(f.get());
    // The contents are read once the status tells the file's size and structure.
    if (!e || (!e->ReadWanted && e->ReRead == 0) || e->Status.size() < 15) continue;
    const auto structure = e->GetStructure();
    if (structure == VZelSIMfileE::Transparent) {
      AddCommand("+CRSM=176," + id + ",0,0," + std::to_string(e->Size()), false, false);
    } else if ((structure == VZelSIMfileE::LinearFixed || structure == VZelSIMfileE::Cyclic) && e->RecordLength() > 0) {
      const size_t len = e->RecordLength();
      // Record numbers start at 1. With 28-byte records and 56 bytes known the next one is 56 / 28
      // + 1 = 3; a re-read takes the record that holds its position instead.
      const size_t record = e->ReRead == 0 ? e->Known / len + 1 : (e->ReRead - 1) / len + 1;
      AddCommand("+CRSM=178," + id + "," + std::to_string(record) + ",4," + std::to_string(len), false, false);
    }
  }
}

void VZelModemPerif_SIM::TakeCommand(uint32_t Now, std::string& Commands)
{
  if (!HeadIs(Commands, 0, "+CRSM")) return;
  // The test form must be checked before the plain "=", which would otherwise match it and take
  // "?" as an argument.
  if (HeadIs(Commands, 5, "=?")) {
    SetWaiting(Awaited::CRSMTest);
    Commands.erase(0, 7);
  } else if (HeadIs(Commands, 5, "?")) {
    SetWaiting(Awaited::CRSMRead);
    Commands.erase(0, 6);
  } else if (HeadIs(Commands, 5, "=")) {
    std::string rest = Commands.substr(6), list;
    VZelModemPerif::CutParameters(rest, list);
    // Kept for Answer and for judging an error, as neither the answer line nor the result names
    // the file or offset.
    args_ = AnswerItems(list);
    Commands = rest;
    SetWaiting(Awaited::CRSMAccess);
  }
}

void VZelModemPerif_SIM::Fail(uint32_t Now)
{
  support_ = 2;
  record_.SetAccessState(2);
  SetWaiting(Awaited::Nothing);
  SetStartTick(Now);
}

// Applies one answer line to the file named by the stored arguments. Any answer with two numeric
// status words proves that access works, even if the card rejected the command.
void VZelModemPerif_SIM::Answer(uint32_t Now, const std::string& Rest)
{
  const std::vector<std::string> items = AnswerItems(Rest);
  int64_t sw1 = SimNumber(items[0]), sw2 = items.size() > 1 ? SimNumber(items[1]) : -1;
  if (sw1 < 0 || sw2 < 0) return;
  record_.SetAccessState(1);
  // 27.007 sends the status words in decimal (144 for 0x90); some modems write the hexadecimal
  // digits (90, 94, 98), and then the second word is hexadecimal too.
  if (sw1 == 90 || sw1 == 94 || sw1 == 98) {
    sw1 = 0x90 + (sw1 - 90);
    // For "98,40" this gives 0x98 and 0x40, that is 152 and 64; a single digit counts as the low
    // one.
    sw2 = HexDigitValue(items[1].size() > 1 ? items[1][items[1].size() - 2] : '0', 0) * 16 +
          HexDigitValue(items[1].back(), 0);
  }
  const int64_t command = SimNumber(args_[0]);
  const int64_t id = args_.size() > 1 ? SimNumber(args_[1]) : -1;
  auto arg = [this](size_t i) { return i < args_.size() ? SimNumber(args_[i]) : -1; };
  VZelSIMfile* file = id >= 0 && id <= 0xFFFF ? record_.FindFile(uint32_t(id)) : nullptr;
  if ((sw1 == 0x90 && sw2 == 0x40) || (sw1 == 0x94 && sw2 == 0x04) || sw1 == 0x98) {
    if (file) {
      // ActivePoll passes over an invalid file, so the card is not asked for it again until
      // Rebuild creates a new entry.
      file->Invalid = true;
      record_.Changed(file);
    }
    return;
  }
  // Other status words change nothing in the file, so its pending requests remain.
  if (sw1 != 0x90 || sw2 >= 16) return;
  const std::string data = items.size() > 2 ? items[2] : std::string();
  const int64_t p1 = arg(2), p2 = arg(3);
  if (command == ReadBinary && p1 >= 0 && p1 <= 255 && p2 >= 0 && p2 <= 255) {
    // The two parameters are the high and low byte of the offset: 1 and 44 give 300. A file not
    // yet in the tree is added here.
    if (VZelSIMfileE* e = id >= 0 ? record_.FindOrCreateEF(uint32_t(id)) : nullptr)
      e->UpdateContents(Now, size_t(p1 * 256 + p2), data);
  } else if (command == ReadRecord && p1 >= 0 && p1 <= 255 && p2 == 4) {
    auto* e = dynamic_cast<VZelSIMfileE*>(file);
    // Needs a file whose record length is known, because the offset depends on it: record 3 of 28
    // bytes goes to offset 56. Record number 0 is stored as the first.
    if (e && e->RecordLength() > 0) e->UpdateContents(Now, size_t((p1 == 0 ? 1 : p1) - 1) * e->RecordLength(), data);
  } else if (command == StatusCommand) {
    const std::string status = HexToBytes(data);
    int64_t statusId = id;
    // A status command may come without a file id; then bytes 4 and 5 of the status supply it, 7F
    // 20 giving 0x7F20.
    if (statusId < 0 || statusId > 0xFFFF)
      statusId = status.size() >= 6 ? (uint8_t(status[4]) << 8 | uint8_t(status[5])) : -1;
    if (statusId >= 0) record_.FindOrCreateFromStatus(uint16_t(statusId))->SetStatus(data);
  }
}

// Handles an answer line when Line is set and the final result when it is null. After Detach it
// only ends the wait, so the command claim is not left behind.
void VZelModemPerif_SIM::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  const int32_t code = Owner()->LastResult();
  if (detached_) {
    if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
    return;
  }
  if (Line) {
    if (code == -2 && waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing); // a joined line failed: asked again
    // Nine characters are the seven of the prefix plus the line end, which the substr below cuts
    // off.
    if (code != -1 || !HeadIs(*Line, 0, "+CRSM: ") || Line->size() < 9 ||
        Line->compare(Line->size() - 2, 2, "\r\n") != 0)
      return;
    if (waiting_ != Awaited::CRSMAccess) {
      Final = true;
      return;
    }
    Handled = true;
    // Set before the answer is applied, so an error result that follows the answer line no longer
    // counts as a refused access.
    SetWaiting(Awaited::FinalResult);
    Answer(Now, Line->substr(7, Line->size() - 9));
    return;
  }
  if (IsErrorResult(code) && waiting_ == Awaited::CRSMTest) {
    Handled = true;
    Fail(Now);
    return;
  }
  if (IsErrorResult(code) && waiting_ == Awaited::CRSMAccess && !args_.empty()) {
    // Only a command the card must have taken tells that the modem lacks restricted SIM access.
    const int64_t command = SimNumber(args_[0]);
    auto arg = [this](size_t i) { return i < args_.size() ? SimNumber(args_[i]) : -1; };
    bool refused = command == StatusCommand && args_.size() == 1;
    if (command == ReadBinary) {
      // The lower bound keeps a missing id from turning into a huge unsigned one; the check of
      // arg(1) below then rules that case out.
      auto* e = dynamic_cast<VZelSIMfileE*>(record_.FindFile(uint32_t(std::max<int64_t>(arg(1), 0))));
      const int64_t p1 = arg(2), p2 = arg(3), p3 = arg(4);
      // The read must lie wholly inside a transparent file of known size: for 9 bytes, offset 0
      // with length 9 counts, length 10 does not, since the card itself could reject that.
      refused = e && arg(1) >= 0 && e->Status.size() > 13 && e->GetStructure() == VZelSIMfileE::Transparent &&
                p1 >= 0 && p1 <= 255 && p2 >= 0 && p3 > 0 && p1 * 256 + p2 + p3 <= e->Size();
    }
    if (refused) {
      Handled = true;
      Fail(Now);
      return;
    }
  }
  if (IsBusyResult(code) && waiting_ != Awaited::Nothing) {
    SetBusy(true);
    // Starts the pause that ActivePoll waits out before it clears the busy state.
    SetStartTick(Now);
  }
  if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
}
