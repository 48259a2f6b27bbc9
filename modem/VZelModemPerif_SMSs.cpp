/*
 * Keeps a modem's short message settings and stored messages in step with what the program wants,
 * through AT commands in PDU format. ActivePoll compares the record's wanted and actual values and
 * the message list, and queues the commands still needed. TakeCommand notes in waitState_ which
 * answer each command calls for; LineReceived routes answer lines by that state, and the final
 * result goes to Done or Refused, which update the record for the next poll. A separate character
 * watcher follows the traffic in both directions and switches data mode while the modem waits at a
 * message prompt.
 */
#include "modem/VZelModemPerif_SMSs.h"

#include "foundation/PhoneNumberArg.h"
#include "foundation/RangeList.h"
#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModem.h"
#include "modem/VZelSMSList.h"
#include "modem/VZelSMSRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using attext::Upper;
using attext::kCtrlZ;
using attext::kEsc;

bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

std::string StripLineEnd(const std::string& s)
{
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == '\r' || s[n - 1] == '\n')) --n;
  return s.substr(0, n);
}

// A decimal integer with an optional sign; false for anything else or beyond a million.
bool SmsToInt(const std::string& s, int& v)
{
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  // Catches empty text and also a lone sign, as i has already moved past it.
  if (i == s.size()) return false;
  long r = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    r = r * 10 + (s[i] - '0');
    // Tested after each digit, so r stays below about ten million before the next test and cannot
    // overflow, however long the text is.
    if (r > 1000000) return false;
  }
  v = int(neg ? -r : r);
  return true;
}

int ToIntDef(const std::string& s, int def)
{
  // v stays unset when SmsToInt fails; it is read after a success alone.
  int v;
  return SmsToInt(s, v) ? v : def;
}

// The enumerators lie two above the modem's numbers, so that -2 and -1 fit in as well: number 2
// becomes enumerator 4, and ToNumber turns it back into 2. A number outside -2 to 3 leaves the old
// value.
template <class E> E FromNumber(int n, E old) { return n >= -2 && n <= 3 ? E(n + 2) : old; }
template <class E> int ToNumber(E e) { return int(e) - 2; }

bool Supported(const std::string& list, int n) { return n >= 0 && RangeListContains(list, n); }

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
  for (const std::string& n : names)
    if (SameText(n, name)) return true;
  return false;
}

// Head command: the text up to ";" (excluded), upper-cased for matching.
bool TakeHead(std::string& Commands, const std::string& prefix, std::string& args)
{
  // The prefix must be given in upper case, because the command's head is upper-cased before the
  // comparison.
  if (Commands.size() < prefix.size() || Upper(Commands.substr(0, prefix.size())) != prefix) return false;
  size_t end = Commands.find(';', prefix.size());
  if (end == std::string::npos) end = Commands.size();
  args = Commands.substr(prefix.size(), end - prefix.size());
  // The ";" stays at the front of the rest. From "+CMGD=3;+CMGD=5" the prefix "+CMGD=" takes the
  // argument "3" and leaves ";+CMGD=5".
  Commands.erase(0, end);
  return true;
}

} // namespace

// Splits at commas outside quotes and drops the quotes themselves: the answer "SM",3,20 gives the
// fields SM, 3 and 20.
std::vector<std::string> SplitAnswerFields(const std::string& answer)
{
  // Starting with one empty field means the result has at least one element even for empty text;
  // callers rely on it when they use [0] and back() without a test.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : StripLineEnd(answer)) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  // The quotes are gone by now, so outer spaces are trimmed from quoted fields too.
  for (std::string& f : out) {
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    while (!f.empty() && f.back() == ' ') f.pop_back();
  }
  return out;
}

// --- storages record ---

void VZelModemPerifRecord_SMSs_Storages::SetIgnored(const std::string& value)
{
  ignored_ = value;
  if (OnIgnoredChange) OnIgnoredChange();
}

// The index counts from 1. The name is kept in upper case, and the result is true when the value
// really changed; an empty name stands for a storage not known.
bool VZelModemPerifRecord_SMSs_Storages::SetActual(int index, const std::string& value)
{
  const std::string v = Upper(value);
  if (index < 1 || index > 3 || actual_[index - 1] == v) return false;
  actual_[index - 1] = v;
  if (OnActualChange) OnActualChange();
  return true;
}

// --- SMS record ---

VZelModemPerifRecord_SMSs::VZelModemPerifRecord_SMSs(VZelDECTModem* owner) : VZelDECTModemPerifRecord(owner)
{
  // Routes storage changes through the record's own Changed, so they take part in its BeginUpdate
  // and EndUpdate. The callback holds this, so the record must stay at its address.
  Storages.OnActualChange = [this] { Changed(); };
}

// The wanted setters do not compare with the old value: writing the same value again also calls
// Wanted.
void VZelModemPerifRecord_SMSs::SetWantedCSCA(const std::string& v) { wantedCSCA_ = v, Wanted(); }
void VZelModemPerifRecord_SMSs::SetWantedCNMImode(VZelModemPerifSMSs_CNMImode v) { wantedMode_ = v, Wanted(); }
void VZelModemPerifRecord_SMSs::SetWantedCNMImt(VZelModemPerifSMSs_CNMImt v) { wantedMt_ = v, Wanted(); }
void VZelModemPerifRecord_SMSs::SetWantedCNMIbt(VZelModemPerifSMSs_CNMImt v) { wantedBt_ = v, Wanted(); }
void VZelModemPerifRecord_SMSs::SetWantedCNMIds(int v) { wantedDs_ = v, Wanted(); }
void VZelModemPerifRecord_SMSs::SetWantedCNMIbfr(int v) { wantedBfr_ = v, Wanted(); }

void VZelModemPerifRecord_SMSs::SetActualCSCA(const std::string& v, bool known)
{
  // The flag is compared as well as the number: an empty number that is known means the modem
  // answered without a usable one, while an empty number that is not known still has to be asked
  // for.
  if (ActualCSCA == v && ActualCSCAKnown == known) return;
  ActualCSCA = v;
  ActualCSCAKnown = known;
  Changed();
}
void VZelModemPerifRecord_SMSs::SetActualCMGF(int v) { SetA(ActualCMGF, v); }
void VZelModemPerifRecord_SMSs::SetActualMode(VZelModemPerifSMSs_CNMImode v) { SetA(ActualMode, v); }
void VZelModemPerifRecord_SMSs::SetActualMt(VZelModemPerifSMSs_CNMImt v) { SetA(ActualMt, v); }
void VZelModemPerifRecord_SMSs::SetActualBt(VZelModemPerifSMSs_CNMImt v) { SetA(ActualBt, v); }
void VZelModemPerifRecord_SMSs::SetActualDs(int v) { SetA(ActualDs, v); }
void VZelModemPerifRecord_SMSs::SetActualBfr(int v) { SetA(ActualBfr, v); }

void VZelModemPerifRecord_SMSs::ResetActual()
{
  // The resets are bracketed as one update. Negative numbers and empty names mean "not known",
  // which is what the poll steps test for before they ask the modem.
  BeginUpdate();
  SetActualCSCA("", false);
  SetActualCMGF(-1);
  SetActualMode(vzmpSMSs_CNMImode_Unknown);
  SetActualMt(vzmpSMSs_CNMImt_Unknown);
  SetActualBt(vzmpSMSs_CNMImt_Unknown);
  SetActualDs(-100);
  SetActualBfr(-100);
  for (int i = 1; i <= 3; ++i) Storages.SetActual(i, "");
  EndUpdate();
}

void VZelModemPerifRecord_SMSs::EndUpdate()
{
  changes_.End([this](size_t) { Changed(); });
}

void VZelModemPerifRecord_SMSs::Changed()
{
  if (changes_.TellNow(0) && OnChange) OnChange();
}

// --- peripheral ---

VZelModemPerif_SMSs::VZelModemPerif_SMSs(VZelDECTModem* owner, VZelModemPerifRecord_SMSs& record,
                                         VZelModemPerif_SMSsLinks links)
    : VZelDECTModemPerif(owner), record_(record), links_(std::move(links))
{
  // The callbacks are set before the first reset, so a change made by ResetActual already reaches
  // ChangedSMSs.
  record_.OnWantedChange = [this] { RecomputeChosen(); };
  record_.OnChange = [this] {
    if (links_.ChangedSMSs) (*links_.ChangedSMSs)(Owner());
  };
  RecomputeChosen();
  record_.ResetActual();
}

VZelModemPerif_SMSs::~VZelModemPerif_SMSs()
{
  // The record is held by reference and may live on; its callbacks hold this and have to go first.
  record_.OnWantedChange = nullptr;
  record_.OnChange = nullptr;
  // The own list is withdrawn while it still exists, and just when the link still points to it, so
  // a list set by someone else stays in place.
  if (ownList_ && links_.GetList && links_.GetList() == ownList_.get() && links_.SetList) links_.SetList(nullptr);
}

// Gives the linked list when there is one, otherwise a list of its own, created once and offered
// through SetList. The result is never null, which is why callers do not test it.
VZelSMSList* VZelModemPerif_SMSs::List()
{
  if (VZelSMSList* l = links_.GetList ? links_.GetList() : nullptr) return l;
  if (!ownList_) {
    ownList_ = std::make_unique<VZelSMSList>();
    ownList_->IgnoredStorages = record_.Storages.GetIgnored();
    if (links_.SetList) links_.SetList(ownList_.get());
  }
  return ownList_.get();
}

void VZelModemPerif_SMSs::Detach()
{
  VZelDECTModemPerif::Detach();
  // The poll and the record's callback test these links before use, so both go on working with
  // them empty.
  links_.OnSendingSMS = nullptr;
  links_.ChangedSMSs = nullptr;
}

void VZelModemPerif_SMSs::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  // The reread period and the pause between messages both count from the restart.
  lastFullRead_ = lastSend_ = Now;
  for (auto& m : supMem_) m.clear();
  cpmsTested_ = cnmiTested_ = false;
  // A mode refused before the restart may be tried again.
  refusedModes_.clear();
  supCSCA_ = 0;
  for (auto& s : supCnmi_) s.clear();
  deleteFirstInLine_ = noScaInPdu_ = false;
  // Has to follow the clearing above, because the choices are derived from supCnmi_ and
  // refusedModes_.
  RecomputeChosen();
  record_.ResetActual();
}

void VZelModemPerif_SMSs::Stop(uint32_t Now)
{
  VZelDECTModemPerif::Stop(Now);
  SetWaitState(Awaited::Nothing);
  SetBusy(false);
}

// Changes of the awaited answer go through here so that the owner's command claim is released in
// step: when no answer is awaited any more, or just the final result. Going from a listed PDU back
// to the next list header keeps the claim.
void VZelModemPerif_SMSs::SetWaitState(Awaited v)
{
  if (v == waitState_) return;
  waitState_ = v;
  if (v == Awaited::Nothing || v == Awaited::FinalResult) Owner()->ClearCommandClaim();
}

void VZelModemPerif_SMSs::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  // Maker (empty: any) and a part of the model name, upper case.
  static const struct {
    const char* maker;
    const char* model;
    bool VZelModemPerif_SMSs::* quirk;
  } kQuirks[] = {{"", "T39", &VZelModemPerif_SMSs::deleteFirstInLine_},
                 {"", "T68", &VZelModemPerif_SMSs::deleteFirstInLine_},
                 {"SIEMENS", "M1", &VZelModemPerif_SMSs::noScaInPdu_}};
  const std::string maker = Upper(Maker), model = Upper(Model);
  // Cleared first, so that a second identification as another model drops the quirks of the first.
  deleteFirstInLine_ = noScaInPdu_ = false;
  for (const auto& q : kQuirks)
    if (model.find(q.model) != std::string::npos && maker.find(q.maker) != std::string::npos) this->*q.quirk = true;
}

// Derives the settings to use from the wishes and from what the modem supports. It has to run
// again whenever a wish, supCnmi_ or refusedModes_ changes.
void VZelModemPerif_SMSs::RecomputeChosen()
{
  // A wish equal to none stays none, and a supported wish is taken as it is. Anything else falls
  // back to the first supported number in order: wish 2 with a modem that has just 0 and 1, and
  // the order 1, 3, 2, 0, gives 1.
  auto pick = [](int wanted, const std::string& list, std::initializer_list<int> order, int none, int automatic) {
    if (wanted == none) return none;
    if (wanted != automatic && Supported(list, wanted)) return wanted;
    for (int n : order)
      if (Supported(list, n)) return n;
    return none;
  };
  // A mode the modem refused to set counts as not supported.
  std::string modes = supCnmi_[0];
  // With modes 0 to 2 listed and 2 refused, 0 and 1 remain, and the order 2, 3, 1, 0 then gives
  // mode 1.
  for (int refused : refusedModes_) modes = RangeListSubtract(modes, std::to_string(refused));
  // Chosen before the mode, because deliverMode below depends on it.
  chosenMt_ = FromNumber(pick(ToNumber(record_.GetWantedCNMImt()), supCnmi_[1], {1, 3, 2, 0}, -1, -2),
                         vzmpSMSs_CNMImt_Unknown);
  int wantedMode = ToNumber(record_.GetWantedCNMImode());
  // Indications wanted with no wish for the mode: a mode that delivers them (mode 0 keeps them in
  // the modem's buffer, 3 would put them into a data call).
  const bool deliverMode = wantedMode == -1 && ToNumber(chosenMt_) > 0;
  // In the first case modes 0 and 3 are not in the order: a modem that offers neither 2 nor 1
  // gives -1, and its own mode is kept.
  chosenMode_ = FromNumber(deliverMode ? pick(-2, modes, {2, 1}, -1, -2) : pick(wantedMode, modes, {2, 3, 1, 0}, -1, -2),
                           vzmpSMSs_CNMImode_Unknown);
  chosenBt_ = FromNumber(pick(ToNumber(record_.GetWantedCNMIbt()), supCnmi_[2], {2, 3, 1, 0}, -1, -2),
                         vzmpSMSs_CNMImt_Unknown);
  chosenDs_ = pick(record_.GetWantedCNMIds(), supCnmi_[3], {1, 2, 0}, -1, -2);
  chosenBfr_ = pick(record_.GetWantedCNMIbfr(), supCnmi_[4], {0, 1}, -1, -2);
  std::string number;
  int type = 0;
  // The wish is brought into the same form that CentreAnswer and Done give the actual number, so
  // PollServiceCentre can compare the two as plain text.
  if (record_.GetWantedCSCA().empty()) wantedCSCAArg_.clear();
  else if (ParsePhoneNumberArg(record_.GetWantedCSCA(), number, type)) FormatPhoneNumberArg(number, type, wantedCSCAArg_);
}

// The poll steps send through here. In a dry run the command is counted and remembered but not
// queued, and the result is true, so the walk goes on as if everything had fitted. A false result
// means the command was not accepted and the step must be tried in a later poll.
bool VZelModemPerif_SMSs::Queue(const std::string& Command, bool First, bool Last)
{
  if (dryRun_) {
    ++dryCount_;
    dryLast_ = Command;
    return true;
  }
  return AddCommand(Command, First, Last);
}

void VZelModemPerif_SMSs::ActivePoll(uint32_t Now)
{
  // Comes before the busy and waiting tests, since a modem left at a prompt needs the escape
  // first. The flag stays set until the escape has really been sent.
  if (escapeNeeded_ && !dryRun_ && Owner()->SendRawNow(Now, std::string(1, kEsc))) escapeNeeded_ = false;
  if (GetBusy()) {
    // After an error nothing is queued until the pause has passed; then polling resumes within
    // this same call.
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().ActualValue() || Owner()->MustWait(Now, this)) {
    // A modem that is absent or has to wait counts as one outstanding command, so IsReady gives
    // false although no step was walked.
    if (dryRun_) ++dryCount_;
    return;
  }
  Poll(Now);
}

void VZelModemPerif_SMSs::Poll(uint32_t Now)
{
  // Records how far the poll came, shown by GetHint in hexadecimal. A full walk gives FF, or FD
  // when the service centre is not supported. 80 alone means the work option is off or the SIM is
  // not ready, and 8F that the modem named no storage.
  progress_ = 0;
  if (!(record_.Options & vzmpSMSs_work) || !(links_.SimReady && links_.SimReady())) {
    progress_ = 0x80;
    return;
  }
  progress_ |= 1;
  // Each step queues what it needs; one whose command does not fit the queue ends this poll.
  if (!PollServiceCentre() || !PollFormat() || !PollIndications() || !PollStorages()) return;
  // Deleting and reading act on the first storage, so its name must be known. Deletions come
  // first, and reading and sending wait until all of them are queued.
  if (record_.Storages.Actual(1).empty() || !PollDeleting()) return;
  PollReading();
  PollSending(Now);
  PollReread(Now);
}

bool VZelModemPerif_SMSs::PollServiceCentre()
{
  // 2 means that the modem refused the query; 1 that it has answered.
  if (supCSCA_ == 2) return true;
  progress_ |= 2;
  // Without a wish the number is just read, once; ActualCSCAKnown stops the repetition.
  if (wantedCSCAArg_.empty()) return record_.ActualCSCAKnown || Queue("+CSCA?");
  if (wantedCSCAArg_ == record_.ActualCSCA && record_.ActualCSCAKnown) return true;
  std::string number;
  int type = 0;
  // A number that cannot be read or would break the quoted argument is skipped with true, so the
  // later steps still run.
  if (!ParsePhoneNumberArg(wantedCSCAArg_, number, type) || number.find('"') != std::string::npos) return true;
  // Type 145 is the international format: 12345 with type 145 is sent as "+12345",145. A number
  // with type 0 goes out with 129.
  if (type == 145 && number.rfind('+', 0) != 0) number = "+" + number;
  return Queue("+CSCA=\"" + number + "\"," + std::to_string(type == 0 ? 129 : type));
}

bool VZelModemPerif_SMSs::PollFormat()
{
  // 0 means not asked yet, 1 yes and 2 no; the test is repeated until none of the three is 0.
  if (supCMGFq_ == 0 || supFormat_[0] == 0 || supFormat_[1] == 0) {
    if (!Queue("+CMGF=?")) return false;
  }
  // Format 0 is PDU format, which the reading and sending below depend on. If the modem does not
  // offer it, the current format is merely read.
  if (supFormat_[0] == 1 && record_.ActualCMGF != 0) {
    if (!Queue("+CMGF=0")) return false;
  } else if (record_.ActualCMGF < 0 && supCMGFq_ != 2) {
    if (!Queue("+CMGF?")) return false;
  }
  progress_ |= 4;
  return true;
}

bool VZelModemPerif_SMSs::PollIndications()
{
  if (!cnmiTested_ && !Queue("+CNMI=?")) return false;
  // A refused test leaves the list empty, and then the indications are left as they are.
  if (!supCnmi_[0].empty()) {
    const int chosen[5] = {ToNumber(chosenMode_), ToNumber(chosenMt_), ToNumber(chosenBt_), chosenDs_, chosenBfr_};
    const int actual[5] = {ToNumber(record_.ActualMode), ToNumber(record_.ActualMt), ToNumber(record_.ActualBt),
                           record_.ActualDs, record_.ActualBfr};
    bool query = false;
    // A field with neither a chosen nor an actual value cannot be filled in, so the modem is asked
    // for its settings.
    for (int i = 0; i < 5; ++i)
      if (chosen[i] < 0 && actual[i] < 0) query = true;
    if (query && !Queue("+CNMI?")) return false;
    std::string fields[5];
    int lastWritten = -1;
    bool written = false;
    // A field without a chosen value repeats the modem's own; until that is known nothing is set.
    bool missing = false;
    // The arguments go by position, so everything before the last changed field must be sent too,
    // while fields after it can be left out. Walking backwards finds that last field first: actual
    // 1,1,0,0,0 and chosen 2,1,0,1,0 give "+CNMI=2,1,0,1".
    for (int i = 4; i >= 0; --i) {
      if (written || (chosen[i] >= 0 && chosen[i] != actual[i])) {
        const int v = chosen[i] >= 0 ? chosen[i] : actual[i];
        if (v >= 0) fields[i] = std::to_string(v);
        else missing = true;
        if (!written) lastWritten = i;
        written = true;
      }
    }
    if (written && !missing) {
      std::string args = fields[0];
      for (int i = 1; i <= lastWritten; ++i) args += "," + fields[i];
      if (!Queue("+CNMI=" + args)) return false;
    }
  }
  progress_ |= 8;
  return true;
}

bool VZelModemPerif_SMSs::PollStorages()
{
  if (!cpmsTested_ && !Queue("+CPMS=?")) return false;
  // No storage names, because the test is unanswered or was refused: nothing further can be done,
  // and the poll ends here.
  if (supMem_[0].empty()) {
    progress_ |= 0x80;
    return false;
  }
  VZelSMSList* list = List();
  auto& st = record_.Storages;
  std::string mem1 = st.Actual(1), mem2 = st.Actual(2), mem3 = st.Actual(3);
  mem3 = ChooseStorage(st.WantedReceiving, supMem_[2], st.Actual(3));
  VZelSMSRecord* wantRec = nullptr;
  std::string target = st.Actual(2);
  bool isWrite = false;
  // A wanted write or send decides the second storage; without one it follows the user's wish.
  if (list->NextWanted(wantRec, target, isWrite)) {
    mem1 = wantRec->GetStorage();
    mem2 = target;
  } else {
    mem2 = ChooseStorage(st.WantedSending, supMem_[1], st.Actual(2));
  }
  // For a send, target comes back as the address that PollSending uses, not as a storage. It is
  // then not among the supported names, and the current second storage stays.
  if (mem2.empty() || !Contains(supMem_[1], mem2)) mem2 = st.Actual(2);
  {
    // The first storage follows the work: messages to read come first, then messages to delete,
    // and the user's wish when there is neither.
    std::string s = mem1;
    int idx = 0;
    if (list->NextToRead(s, idx, true)) mem1 = s;
    else {
      s = mem1;
      idx = 0;
      if (list->NextToDelete(s, idx)) mem1 = s;
      else mem1 = ChooseStorage(Upper(st.WantedOperating), supMem_[0], st.Actual(1));
    }
  }
  if (mem1.empty() || !Contains(supMem_[0], mem1)) mem1 = st.Actual(1);
  const bool differs = !SameText(mem1, st.Actual(1)) || !SameText(mem2, st.Actual(2)) || !SameText(mem3, st.Actual(3));
  // All three names are sent together, so nothing is set while one of them is empty; the query
  // below finds them out first.
  if (differs && !mem1.empty() && !mem2.empty() && !mem3.empty()) {
    Queue("+CPMS=\"" + mem1 + "\",\"" + mem2 + "\",\"" + mem3 + "\"");
  } else {
    // Counts below zero are not known yet, and neither are those of a storage that is missing from
    // the list.
    auto countsUnknown = [&](const std::string& name) {
      VZelSMSStorage* s = name.empty() ? nullptr : list->FindStorage(name);
      return !s || s->Used() < 0 || s->Total() < 0;
    };
    if (st.Actual(1).empty() || st.Actual(2).empty() || countsUnknown(st.Actual(1)) || countsUnknown(st.Actual(2)))
      Queue("+CPMS?");
  }
  progress_ |= 0x10;
  return true;
}

bool VZelModemPerif_SMSs::PollDeleting()
{
  auto& st = record_.Storages;
  VZelSMSList* list = List();
  // Indices only grow, so the walk ends.
  int idx = 0;
  for (;;) {
    std::string s = st.Actual(1);
    const int from = idx;
    // "+CMGD" acts on the selected first storage, so the walk stops as soon as the list points to
    // another one.
    if (!list->NextToDelete(s, idx) || s != st.Actual(1) || idx <= from) break;
    if (!Queue("+CMGD=" + std::to_string(idx), true, !deleteFirstInLine_)) return false;
  }
  return true;
}

void VZelModemPerif_SMSs::PollReading()
{
  const std::string& storage = record_.Storages.Actual(1);
  std::string s = storage;
  int idx = 0;
  // When the list wants another storage read, nothing is queued here; PollStorages has to select
  // that storage first.
  if (List()->NextToRead(s, idx, true) && s == storage) {
    // Index 0 asks for the whole storage, and 4 lists messages of every status in PDU format. Any
    // other index reads that one message.
    if (idx == 0) Queue("+CMGL=4", false, true);
    else Queue("+CMGR=" + std::to_string(idx));
  }
  progress_ |= 0x20;
}

void VZelModemPerif_SMSs::PollSending(uint32_t Now)
{
  auto& st = record_.Storages;
  VZelSMSList* list = List();
  // Keeps a pause between messages. lastSend_ is renewed by a restart, by a send or write answer
  // and by a refusal.
  if (TimeoutElapsed(lastSend_, record_.TimeoutAfterMessage, Now) && !st.Actual(2).empty()) {
    VZelSMSRecord* r = nullptr;
    std::string t = st.Actual(2);
    bool write = false;
    if (list->NextWanted(r, t, write)) {
      // Writing needs the target storage to be the selected second one, sending needs the network.
      // Otherwise the wish stays in the list for a later poll.
      const bool take = write ? (t.empty() || SameText(t, st.Actual(2))) : (links_.NetworkReady && links_.NetworkReady());
      if (take) {
        if (dryRun_) {
          // A dry run must leave the record alone, so the PDU is not prepared and the text goes to
          // the hint without a length.
          Queue(write ? "+CMGW=" : "+CMGS=");
        } else if (write) {
          // The PDU is prepared first, because the command announces its length. The PDU itself
          // follows at the prompt, from PduPoll.
          r->preparePDUpart();
          sendingRecord_ = r;
          // A message already stored in the second storage for the same address is sent by its
          // index, without transferring the PDU again.
          Queue("+CMGW=" + std::to_string(r->GetTpduLength()), true, true);
        } else if (SameText(r->GetStorage(), st.Actual(2)) && r->GetIndex() > 0 && r->GetSendAddress() == t) {
          r->preparePDUpart();
          sendingRecord_ = r;
          Queue("+CMSS=" + std::to_string(r->GetIndex()), true, true);
        } else {
          if (!t.empty()) r->SetAddressArg(t);
          // Called before preparePDUpart, so that what the hook changes in the record still gets
          // into the PDU.
          if (links_.OnSendingSMS) links_.OnSendingSMS(r, t);
          // Holds for this attempt: SendResult and Refused clear it again.
          r->SetSendAddressOverride(t);
          r->preparePDUpart();
          sendingRecord_ = r;
          Queue("+CMGS=" + std::to_string(r->GetTpduLength()), true, true);
        }
      }
    }
  }
  progress_ |= 0x40;
}

void VZelModemPerif_SMSs::PollReread(uint32_t Now)
{
  VZelSMSList* list = List();
  // In these modes, or with no delivery of new messages, nothing announces what arrives.
  const bool noIndications = record_.ActualMode == vzmpSMSs_CNMImodeNo || record_.ActualMode == vzmpSMSs_CNMImodeSendRej ||
                             record_.ActualMt == vzmpSMSs_CNMImtNo;
  // Without a period of its own a modem that announces nothing is read again now and then, so
  // that new messages are not left unseen.
  const int period = record_.FullRereadPeriod != 0 ? record_.FullRereadPeriod : int(kFallbackReread);
  // A negative period rereads in any case, a positive one just when there are no indications: -600
  // and 600 have the same length but differ in this. lastFullRead_ moves on when a full listing
  // ends well, not here. A dry run must not mark the storages.
  if ((period < 0 || (period > 0 && noIndications)) && TimeoutElapsed(lastFullRead_, uint32_t(std::abs(period)), Now) &&
      !dryRun_)
    list->RereadStorages();
  progress_ |= 0x80;
}

std::string VZelModemPerif_SMSs::ChooseStorage(const std::string& wanted, const std::vector<std::string>& supported,
                                               const std::string& actual)
{
  // The wish counts if the modem supports it, otherwise the current storage stays. If the result
  // is to be ignored, the first supported storage that is not ignored replaces it; when all are
  // ignored, the current one remains.
  std::string m = !wanted.empty() && Contains(supported, wanted) ? Upper(wanted) : actual;
  if (!m.empty() && List()->IsIgnoredStorage(m)) {
    m = actual;
    for (const std::string& s : supported)
      if (!List()->IsIgnoredStorage(s)) {
        m = Upper(s);
        break;
      }
  }
  return m;
}

// Finds out what a poll would queue by running the real one with Queue merely counting. progress_
// is written as in a real poll, and an error pause that has passed is ended.
void VZelModemPerif_SMSs::DryRun()
{
  dryRun_ = true;
  dryCount_ = 0;
  dryLast_.clear();
  try {
    ActivePoll(platform::TickCount());
  } catch (...) {
    // The flag has to be cleared here too: left set, it would make Queue swallow all later
    // commands.
    dryRun_ = false;
    throw;
  }
  dryRun_ = false;
}

std::string VZelModemPerif_SMSs::GetHint()
{
  DryRun();
  std::string text = Owner()->GetLanguageText("HintSMSs", u"SMSs");
  if (dryCount_ > 0) text += " scc>0, " + dryLast_;
  if (List()->PendingSomeOperations()) text += " pso";
  if (IsBusy()) text += " w";
  // At most FF is shown, and " h=FF" needs six characters with its end mark.
  char hex[8];
  std::snprintf(hex, sizeof hex, " h=%02X", progress_);
  return text + hex;
}

bool VZelModemPerif_SMSs::IsReady()
{
  // Runs first, because it fills dryCount_ and may end a passed error pause that IsBusy would
  // still report.
  DryRun();
  return dryCount_ == 0 && !List()->PendingSomeOperations() && !IsBusy();
}

void VZelModemPerif_SMSs::TakeCommand(uint32_t Now, std::string& Commands)
{
  std::string a;
  // Recognises the test form "=?". Such a command is taken off the line, but no answer is awaited
  // for it.
  auto arg = [&](const std::string& s) { return !s.empty() && s[0] == '?'; };
  // The "=?" forms must be tried before the "=" forms, which are prefixes of them and would match
  // as well.
  if (TakeHead(Commands, "+CSCA?", a)) SetWaitState(Awaited::CentreRead);
  else if (TakeHead(Commands, "+CSCA=?", a)) SetWaitState(Awaited::CentreTest);
  else if (TakeHead(Commands, "+CSCA=", a)) {
    // The confirmation of a setting does not repeat its value, so the value sent is kept here and
    // Done enters it in the record.
    sentCSCA_ = a;
    SetWaitState(Awaited::CentreSetResult);
  } else if (TakeHead(Commands, "+CMGF?", a)) SetWaitState(Awaited::FormatRead);
  else if (TakeHead(Commands, "+CMGF=?", a)) SetWaitState(Awaited::FormatTest);
  else if (TakeHead(Commands, "+CMGF=", a)) {
    sentCMGF_ = ToIntDef(a, -1);
    SetWaitState(Awaited::FormatSetResult);
  } else if (TakeHead(Commands, "+CNMI?", a)) SetWaitState(Awaited::IndicationsRead);
  else if (TakeHead(Commands, "+CNMI=?", a)) SetWaitState(Awaited::IndicationsTest);
  else if (TakeHead(Commands, "+CNMI=", a)) {
    const auto f = SplitAnswerFields(a);
    // Fields left out become -1, which Done skips: "2,1" gives 2, 1, -1, -1, -1.
    for (int i = 0; i < 5; ++i) sentCnmi_[i] = i < int(f.size()) ? ToIntDef(f[size_t(i)], -1) : -1;
    SetWaitState(Awaited::IndicationsSetResult);
  } else if (TakeHead(Commands, "+CPMS?", a)) SetWaitState(Awaited::StorageGroup1);
  else if (TakeHead(Commands, "+CPMS=?", a)) SetWaitState(Awaited::StoragesTest);
  else if (TakeHead(Commands, "+CPMS=", a)) {
    const auto f = SplitAnswerFields(a);
    for (int i = 0; i < 3; ++i) sentMem_[i] = i < int(f.size()) ? f[size_t(i)] : "";
    SetWaitState(Awaited::StoragesSetAnswer);
  } else if (TakeHead(Commands, "+CMGL=", a)) {
    // A full listing is told apart because its end marks the storage as read and restarts the
    // reread period. The quotes of "ALL" are removed by SplitAnswerFields.
    if (!arg(a)) SetWaitState(a == "4" || Upper(SplitAnswerFields(a)[0]) == "ALL" ? Awaited::ListAllHeader : Awaited::ListHeader);
  } else if (TakeHead(Commands, "+CMGR=", a)) {
    // The answer to "+CMGR" does not name the index, so it is remembered from the command.
    if (!arg(a)) curIndex_ = ToIntDef(a, -1), SetWaitState(Awaited::ReadHeader);
  } else if (TakeHead(Commands, "+CMGD=", a)) {
    if (!arg(a)) curIndex_ = ToIntDef(SplitAnswerFields(a)[0], -1), SetWaitState(Awaited::DeleteResult);
  } else if (TakeHead(Commands, "+CMSS=", a)) {
    if (!arg(a)) curIndex_ = ToIntDef(SplitAnswerFields(a)[0], -1), SetWaitState(Awaited::SendStoredAnswer);
  } else if (TakeHead(Commands, "+CMGS=", a)) {
    if (!arg(a)) curLength_ = ToIntDef(a, 0), SetWaitState(Awaited::SendAnswer);
  } else if (TakeHead(Commands, "+CMGW=", a)) {
    if (!arg(a)) curLength_ = ToIntDef(SplitAnswerFields(a)[0], 0), SetWaitState(Awaited::WriteAnswer);
  }
}

void VZelModemPerif_SMSs::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  if (Line && Owner()->LastResult() == -2) {
    // A joined line failed: the commands are asked again.
    SetWaitState(Awaited::Nothing);
    return;
  }
  // A line is information; a null pointer announces the final result of the command.
  if (Line) {
    if (HandleLine(Now, *Line, Final)) SetStartTick(Now);
    return;
  }
  // With nothing awaited, the result belongs to somebody else's command.
  if (waitState_ != Awaited::Nothing) FinalResult(Now, Handled);
}

namespace {

// The three groups of a "+CPMS?" answer in turn, then the end.
constexpr VZelModemPerif_SMSs::Awaited kStorageGroups[] = {
    VZelModemPerif_SMSs::Awaited::StorageGroup1, VZelModemPerif_SMSs::Awaited::StorageGroup2,
    VZelModemPerif_SMSs::Awaited::StorageGroup3, VZelModemPerif_SMSs::Awaited::StorageGroupsRead};

// 1 .. 3 while a group of "+CPMS?" is awaited, else 0.
int StorageGroupAwaited(VZelModemPerif_SMSs::Awaited a)
{
  for (int n = 0; n < 3; ++n)
    if (kStorageGroups[n] == a) return n + 1;
  return 0;
}

bool AwaitsSendOrWrite(VZelModemPerif_SMSs::Awaited a)
{
  using A = VZelModemPerif_SMSs::Awaited;
  return a == A::SendAnswer || a == A::SendStoredAnswer || a == A::WriteAnswer;
}

} // namespace

void VZelModemPerif_SMSs::PromptLine(const std::string& Text)
{
  if (waitState_ != Awaited::SendAnswer && waitState_ != Awaited::SendStoredAnswer) return;
  if (sendingRecord_) {
    // With a message in hand a blank line or the prompt is expected. Any other text cancels the
    // attempt: the message is let go, and the escape leaves a prompt that may be open.
    if (!Text.empty() && Text != "> ") {
      Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, "SMSs.poll_recvLineRN cancel1");
      escapeNeeded_ = true;
      sendingRecord_ = nullptr;
    }
  } else if (Text == "> ") {
    Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, "SMSs.poll_recvLineRN cancel2");
    // The modem waits for a PDU although none is in hand; the escape takes it out of the prompt.
    escapeNeeded_ = true;
  }
}

bool VZelModemPerif_SMSs::HandleLine(uint32_t Now, const std::string& Line, bool& Final)
{
  const std::string text = StripLineEnd(Line);
  PromptLine(text);
  // Some modems frame every information line with blank lines.
  if (text.empty()) return false;
  // After a header the next line that is not blank is the PDU, whatever it looks like, so these
  // states come before the search for prefixes.
  switch (waitState_) {
  case Awaited::DirectPdu:
    DirectPdu(text, curLayout_, true, false);
    SetWaitState(Awaited::Nothing);
    return true;
  case Awaited::ListedPdu:
  case Awaited::ListedAllPdu:
    PduLine(text, true);
    // Back to awaiting a header, since a listing brings several pairs of header and PDU. A single
    // "+CMGR" also ends up in ListHeader, where its final result needs no further work.
    SetWaitState(waitState_ == Awaited::ListedAllPdu ? Awaited::ListAllHeader : Awaited::ListHeader);
    return true;
  default: break;
  }
  static const attext::AnswerRow<AnswerLine> kAnswers[] = {
      {"+CSCA: ", &VZelModemPerif_SMSs::CentreAnswer},      {"+CMGF: ", &VZelModemPerif_SMSs::FormatAnswer},
      {"+CNMI: ", &VZelModemPerif_SMSs::IndicationsAnswer}, {"+CMTI:", &VZelModemPerif_SMSs::StoredIndication},
      {"+CBMI: ", &VZelModemPerif_SMSs::StoredIndication},  {"+CDSI: ", &VZelModemPerif_SMSs::StoredIndication},
      {"+CMT: ", &VZelModemPerif_SMSs::DirectIndication},   {"+CBM: ", &VZelModemPerif_SMSs::DirectIndication},
      {"+CDS: ", &VZelModemPerif_SMSs::DirectIndication},   {"+CPMS: ", &VZelModemPerif_SMSs::StoragesAnswer},
      {"+CMGL: ", &VZelModemPerif_SMSs::ListAnswer},        {"+CMGR: ", &VZelModemPerif_SMSs::ReadAnswer},
      {"+CMGS: ", &VZelModemPerif_SMSs::SendAnswer},        {"+CMSS: ", &VZelModemPerif_SMSs::SendAnswer},
      {"+CMGW: ", &VZelModemPerif_SMSs::SendAnswer},
  };
  // Prefixes are compared in upper case, but the rest is cut from the original text so its letters
  // stay as received.
  const std::string up = Upper(text);
  for (const auto& a : kAnswers) {
    const size_t n = std::strlen(a.prefix);
    if (up.compare(0, n, a.prefix) == 0) return (this->*a.read)(Now, up, text.substr(n), Final);
  }
  return false;
}

// Like the other answer readers it acts just in the states that expect the answer; otherwise it
// sets Final and returns false, leaving the line unhandled.
bool VZelModemPerif_SMSs::CentreAnswer(uint32_t, const std::string&, const std::string& Rest, bool& Final)
{
  if (waitState_ == Awaited::CentreRead) {
    supCSCA_ = 1;
    std::string number, arg;
    int type = 0;
    if (ParsePhoneNumberArg(Rest, number, type) && FormatPhoneNumberArg(number, type, arg))
      record_.SetActualCSCA(arg, true);
    else record_.SetActualCSCA("", true);
  } else if (waitState_ == Awaited::CentreTest) {
    supCSCA_ = 1;
  } else return Final = true, false;
  SetWaitState(Awaited::FinalResult);
  return true;
}

bool VZelModemPerif_SMSs::FormatAnswer(uint32_t, const std::string&, const std::string& Rest, bool& Final)
{
  if (waitState_ == Awaited::FormatRead) {
    supCMGFq_ = 1;
    const int v = ToIntDef(SplitAnswerFields(Rest)[0], -1);
    record_.SetActualCMGF(v < 0 ? -1 : v);
  } else if (waitState_ == Awaited::FormatTest) {
    supCMGFq_ = 1;
    // Both formats start as "no", and the listed ones are then set to "yes". No 0 remains, so
    // PollFormat does not ask again: "(0,1)" gives 1 and 1, "(0)" gives 1 and 2.
    supFormat_[0] = supFormat_[1] = 2;
    std::string r = Rest;
    // The outer parentheses are taken off and put back below, so that lists with and without them
    // are parsed alike.
    if (!r.empty() && r.front() == '(') r.erase(0, 1);
    if (!r.empty() && r.back() == ')') r.pop_back();
    bool bad = false;
    std::string l;
    ParseRangeList("(" + r + ")", bad, l);
    for (int f = 0; f < 2; ++f)
      if (RangeListContains(l, f)) supFormat_[f] = 1;
  } else return Final = true, false;
  SetWaitState(Awaited::FinalResult);
  return true;
}

bool VZelModemPerif_SMSs::IndicationsAnswer(uint32_t, const std::string&, const std::string& Rest, bool& Final)
{
  const auto f = SplitAnswerFields(Rest);
  if (waitState_ == Awaited::IndicationsRead) {
    int v[5];
    // -1000 marks a field that is absent or not a number; such a field leaves the record's value
    // as it is. The answer 2,1,0 changes the first three values and not the last two.
    for (int i = 0; i < 5; ++i) v[i] = i < int(f.size()) ? ToIntDef(f[size_t(i)], -1000) : -1000;
    record_.BeginUpdate();
    if (v[0] != -1000) record_.SetActualMode(FromNumber(v[0], record_.ActualMode));
    if (v[1] != -1000) record_.SetActualMt(FromNumber(v[1], record_.ActualMt));
    if (v[2] != -1000) record_.SetActualBt(FromNumber(v[2], record_.ActualBt));
    if (v[3] != -1000) record_.SetActualDs(v[3]);
    if (v[4] != -1000) record_.SetActualBfr(v[4]);
    record_.EndUpdate();
  } else if (waitState_ == Awaited::IndicationsTest) {
    // Groups in parentheses; commas inside a group belong to it.
    std::string groups[5];
    int g = 0, depth = 0;
    for (char c : Rest) {
      if (c == '(') ++depth;
      // Only a comma outside parentheses starts the next group: in (0-2),(0,1) the second group is
      // (0,1). Groups after the fifth are ignored.
      if (c == ',' && depth == 0) {
        if (++g >= 5) break;
        continue;
      }
      if (c == ')') --depth;
      groups[g] += c;
    }
    for (int i = 0; i < 5; ++i) {
      bool bad = false;
      supCnmi_[i].clear();
      if (!groups[i].empty()) ParseRangeList(groups[i], bad, supCnmi_[i]);
    }
    cnmiTested_ = true;
    // The earlier choices were made without these lists, so they are made again now.
    RecomputeChosen();
  } else return Final = true, false;
  SetWaitState(Awaited::FinalResult);
  return true;
}

bool VZelModemPerif_SMSs::StoredIndication(uint32_t, const std::string& Up, const std::string& Rest, bool&)
{
  const auto f = SplitAnswerFields(Rest);
  int idx = 0;
  if (f.size() >= 2 && !f[0].empty() && SmsToInt(f[1], idx)) {
    // The line names just the place of the message. The record is entered as unknown, and the poll
    // reads the message later. The awaited state is not touched, as this can arrive in the middle
    // of another answer.
    VZelSMSRecord* r = List()->AddUnknownRecord(Upper(f[0]), idx);
    // A cell broadcast page has no service centre address in front.
    if (Up.rfind("+CBMI", 0) == 0) r->SetScaMode(0);
  }
  return true;
}

bool VZelModemPerif_SMSs::DirectIndication(uint32_t, const std::string& Up, const std::string& Rest, bool&)
{
  const auto f = SplitAnswerFields(Rest);
  const bool broadcast = Up.rfind("+CBM:", 0) == 0;
  // Several fields, or one short field, are a header with the length last and the PDU on the next
  // line: ",23" gives 23, and "25" alone gives 25. A single long field is the PDU itself.
  if (f.size() > 1 || f[0].size() < 5) {
    curIndex_ = 0;
    curStatus_ = 1;
    curLength_ = ToIntDef(f.back(), 0);
    curLayout_ = 0;
    SetWaitState(Awaited::DirectPdu);
    directBroadcast_ = broadcast;
  } else {
    DirectPdu(f[0], 1, false, broadcast);
    SetWaitState(Awaited::Nothing);
  }
  return true;
}

bool VZelModemPerif_SMSs::StoragesAnswer(uint32_t, const std::string&, const std::string& Rest, bool& Final)
{
  VZelSMSList* list = List();
  if (StorageGroupAwaited(waitState_) > 0) {
    StorageGroups(Rest);
  } else if (waitState_ == Awaited::StoragesTest) {
    StoragesTested(Rest);
  } else if (waitState_ == Awaited::StoragesSetAnswer) {
    SetWaitState(Awaited::FinalResult);
    auto& st = record_.Storages;
    // This answer carries counts without names, so the names come from the command that was sent.
    for (int i = 0; i < 3; ++i)
      if (!sentMem_[i].empty()) {
        st.SetActual(i + 1, sentMem_[i]);
        list->AddStorage(Upper(sentMem_[i]));
      }
  } else if (waitState_ != Awaited::StorageGroupsRead) {
    return Final = true, false;
  }
  return true;
}

void VZelModemPerif_SMSs::StorageGroups(const std::string& Rest)
{
  VZelSMSList* list = List();
  auto& st = record_.Storages;
  const auto f = SplitAnswerFields(Rest);
  record_.BeginUpdate();
  size_t pos = 0;
  bool third = false;
  // The groups may come in one line or spread over several; the awaited state remembers which is
  // next. "SM",3,20,"ME",5,99 fills the first two storages and leaves the third awaited.
  for (int n = StorageGroupAwaited(waitState_); n > 0 && pos < f.size(); n = StorageGroupAwaited(waitState_)) {
    int dummy;
    if (f[pos].empty() || SmsToInt(f[pos], dummy)) break;
    const std::string name = Upper(f[pos]);
    VZelSMSStorage* s = list->AddStorage(name);
    int used = 0, total = 0;
    // The counts are kept in the list, not in the record, so the record's change has to be
    // announced by hand.
    if (pos + 1 < f.size() && SmsToInt(f[pos + 1], used) && s->SetUsed(used)) record_.Changed();
    if (pos + 2 < f.size() && SmsToInt(f[pos + 2], total) && s->SetTotal(total)) record_.Changed();
    st.SetActual(n, name);
    if (n == 3) third = true;
    pos += 3;
    // n counts from 1 and the table from 0, so entry n is the next group: 1 leads to StorageGroup2
    // and 3 to StorageGroupsRead.
    SetWaitState(kStorageGroups[n]);
  }
  // Until a third group arrives, the receiving storage is taken to be the first one; a later line
  // can still replace it.
  if (!third) st.SetActual(3, st.Actual(1));
  record_.EndUpdate();
}

void VZelModemPerif_SMSs::StoragesTested(const std::string& Rest)
{
  VZelSMSList* list = List();
  std::string r = Rest;
  // An outer pair of parentheses around the three groups.
  if (r.size() >= 2 && r.rfind("((", 0) == 0 && r.back() == ')') r = r.substr(1, r.size() - 2);
  int g = 0, depth = 0;
  std::string name;
  bool quoted = false;
  for (auto& m : supMem_) m.clear();
  auto flush = [&] {
    // Empty names are skipped, so the comma after a closing parenthesis adds nothing, and groups
    // after the third are dropped.
    if (!name.empty() && g < 3) {
      supMem_[g].push_back(Upper(name));
      list->AddStorage(Upper(name));
    }
    name.clear();
  };
  // A comma inside parentheses separates names, one outside starts the next group:
  // ("SM","ME"),("SM") gives SM and ME to the first list and SM to the second.
  for (char c : r) {
    if (c == '"') quoted = !quoted;
    else if (quoted) name += c;
    else if (c == '(') ++depth;
    else if (c == ')') --depth, flush();
    else if (c == ',') {
      flush();
      if (depth <= 0) ++g;
    } else if (c != ' ') name += c;
  }
  flush();
  cpmsTested_ = true;
  SetWaitState(Awaited::FinalResult);
}

bool VZelModemPerif_SMSs::ListAnswer(uint32_t, const std::string&, const std::string& Rest, bool& Final)
{
  if (waitState_ != Awaited::ListAllHeader && waitState_ != Awaited::ListHeader) return Final = true, false;
  // Each listed message lengthens the time allowed for the answer, since the length of the listing
  // is not known beforehand.
  if (links_.ReadSMSTime) Owner()->Timeouts().ExtraResponseTime += links_.ReadSMSTime();
  const auto f = SplitAnswerFields(Rest);
  // The header 3,1,,23 means index 3, status 1 and 23 octets; the length is the last field,
  // whatever stands between.
  curIndex_ = ToIntDef(f[0], -1);
  curStatus_ = f.size() > 1 ? ToIntDef(f[1], -1) : -1;
  curLength_ = ToIntDef(f.back(), 0);
  SetWaitState(waitState_ == Awaited::ListAllHeader ? Awaited::ListedAllPdu : Awaited::ListedPdu);
  return true;
}

bool VZelModemPerif_SMSs::ReadAnswer(uint32_t, const std::string&, const std::string& Rest, bool& Final)
{
  if (waitState_ != Awaited::ReadHeader) return Final = true, false;
  const auto f = SplitAnswerFields(Rest);
  curStatus_ = ToIntDef(f[0], -1);
  curLength_ = std::max(0, ToIntDef(f.back(), 0));
  // Status 0 with length 0 is an empty place: no PDU is awaited, and the list drops its record of
  // that place.
  if (curLength_ != 0 || curStatus_ != 0) {
    SetWaitState(Awaited::ListedPdu);
  } else {
    List()->RemoveRecords(record_.Storages.Actual(1), curIndex_);
    SetWaitState(Awaited::FinalResult);
  }
  return true;
}

bool VZelModemPerif_SMSs::SendAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final)
{
  // The prefix table admits just "+CMGS", "+CMSS" and "+CMGW" here, so the characters at 3 and 4
  // exist and tell the three apart.
  const Awaited want = Up[3] == 'G' && Up[4] == 'S' ? Awaited::SendAnswer
                       : Up[3] == 'S'               ? Awaited::SendStoredAnswer
                                                    : Awaited::WriteAnswer;
  if (waitState_ != want) return Final = true, false;
  SendResult(Now, Rest, false);
  return true;
}

void VZelModemPerif_SMSs::SendResult(uint32_t Now, const std::string& rest, bool)
{
  VZelSMSList* list = List();
  const std::string mem2 = record_.Storages.Actual(2);
  int number = -1;
  const bool hasNumber = SmsToInt(SplitAnswerFields(rest)[0], number);
  list->BeginUpdate();
  if (waitState_ == Awaited::SendAnswer) {
    // The sent message is recognised by its PDU text, as the answer holds nothing but a reference
    // number. When no prepared record matches, for example after a command from elsewhere, a
    // record is found or added by storage and index.
    VZelSMSRecord* r = list->FindPrepared(lastPdu_, mem2, false, true);
    if (!r) {
      r = list->FindRecord(mem2, curIndex_);
      if (!r) r = list->AddRecord(mem2, curIndex_);
      r->SetState(VZelSMSState_Sent);
      if (!lastPdu_.empty()) r->SetPDUText(lastPdu_);
    }
    if (hasNumber) r->SetMessageReference(uint8_t(number));
    r->SetState(VZelSMSState_Sent);
    r->doneWantedOperationByText(r->GetSendAddress(), VZelSMSOperation_Send, false, VZelSMSOperation_Sent);
    r->SetSendAddressOverride("");
  } else if (waitState_ == Awaited::SendStoredAnswer) {
    VZelSMSRecord* r = list->FindRecord(mem2, curIndex_);
    if (!r) r = list->AddRecord(mem2, curIndex_);
    r->SetState(VZelSMSState_Sent);
    if (hasNumber) r->SetMessageReference(uint8_t(number));
  } else {
    // After a write the number is the index the modem gave the message, not a message reference.
    if (hasNumber) curIndex_ = number;
    // The prepared record has its wish fulfilled; the stored copy gets a record under its own
    // index below.
    if (VZelSMSRecord* p = list->FindPrepared(lastPdu_, mem2, true, true)) {
      p->doneWantedOperationByText(mem2, VZelSMSOperation_Write, false, VZelSMSOperation_NoOp);
      p->SetSendAddressOverride("");
    }
    VZelSMSRecord* r = list->FindRecord(mem2, curIndex_);
    if (!r) r = list->AddRecord(mem2, curIndex_);
    r->SetState(VZelSMSState_Unsent);
    r->SetKind(VZelSMSKind_Submit);
    if (!lastPdu_.empty()) r->SetPDUText(lastPdu_);
  }
  list->EndUpdate();
  SetWaitState(Awaited::FinalResult);
  lastSend_ = Now;
}

void VZelModemPerif_SMSs::PduLine(const std::string& pdu, bool)
{
  VZelSMSList* list = List();
  const std::string mem1 = record_.Storages.Actual(1);
  list->BeginUpdate();
  VZelSMSRecord* r = list->FindRecord(mem1, curIndex_);
  if (!r) r = list->AddRecord(mem1, curIndex_);
  // Set before the text, so that the PDU is taken in with the right idea of whether a centre field
  // leads it.
  r->SetScaMode(ScaModeOf(pdu));
  switch (curStatus_) {
  case 0: r->SetState(VZelSMSState_Received); break;
  case 1: r->SetState(VZelSMSState_Read); break;
  case 2: r->SetState(VZelSMSState_Unsent); break;
  case 3: r->SetState(VZelSMSState_Sent); break;
  // A status that is absent or not known leaves the record's state unchanged.
  default: break;
  }
  r->SetPDUText(pdu);
  list->EndUpdate();
}

// With a listed length of 23, a PDU of 46 hexadecimal digits has no centre field and gives 0; with
// 8 more octets in front it has 62 digits and gives 1, unless the model is known to leave the
// field out.
uint8_t VZelModemPerif_SMSs::ScaModeOf(const std::string& pdu) const
{
  // The listed length counts the TPDU alone: a PDU of just that many octets has no centre field.
  if (curLength_ > 0 && pdu.size() == 2 * size_t(curLength_)) return 0;
  return noScaInPdu_ ? 0 : 1;
}

void VZelModemPerif_SMSs::DirectPdu(const std::string& pdu, uint8_t layout, bool fromPduLine, bool broadcast)
{
  VZelSMSList* list = List();
  list->BeginUpdate();
  // The message has no place in the modem's storages, so it is filed under "PC" with index 0.
  VZelSMSRecord* r = list->AddRecord("PC", 0);
  // The length check in ScaModeOf needs a header line; a PDU within the indication has none, and
  // there the model's quirk alone decides.
  if (fromPduLine) r->SetScaMode(ScaModeOf(pdu));
  else if (noScaInPdu_) r->SetScaMode(0);
  if (fromPduLine) {
    r->SetState(VZelSMSState_Received);
    r->SetPduLayout(layout);
  } else {
    r->SetState(VZelSMSState_Read);
    r->SetPduLayout(1);
    r->SetKind(VZelSMSKind_Deliver);
    r->SetPduLayout(1);
  }
  r->SetPDUText(pdu);
  // Tested after SetPDUText, because the record's kind is consulted.
  if (fromPduLine ? directBroadcast_ || r->GetKind() == VZelSMSKind_CellBroadcast : broadcast) DropBroadcastDuplicate(r);
  list->EndUpdate();
}

void VZelModemPerif_SMSs::DropBroadcastDuplicate(VZelSMSRecord* r)
{
  if (r->GetKind() != VZelSMSKind_CellBroadcast) return;
  VZelSMSList* list = List();
  for (int i = 0; i < list->Count(); ++i) {
    VZelSMSRecord* o = list->GetRecord(i);
    if (o == r || o->GetKind() != VZelSMSKind_CellBroadcast) continue;
    // A broadcast page is sent again and again; equal message id and page mean a repetition, and
    // the earlier record gives way to the new one.
    if (o->GetCbsMessageId() == r->GetCbsMessageId() && o->GetCbsPage() == r->GetCbsPage()) {
      list->RemoveRecords(o->GetStorage(), o->GetIndex());
      // Removing changes the list under the loop, so the walk ends here.
      return;
    }
  }
}

void VZelModemPerif_SMSs::FinalResult(uint32_t Now, bool& Handled)
{
  const int32_t code = Owner()->LastResult();
  // A busy result keeps the awaited state, so the answer can still come.
  if (IsBusyResult(code)) return;
  // Other codes count neither as success nor as refusal: the wait ends without Done or Refused,
  // and the start tick stays.
  const bool answered = code == 0 || IsErrorResult(code);
  if (code == 0) Done(Now);
  else if (answered) {
    // Handled is shared: whether this peripheral expected the error is its own to say.
    bool expected = false;
    Refused(Now, expected);
    Handled = Handled || expected;
  }
  SetWaitState(Awaited::Nothing);
  if (answered) SetStartTick(Now);
}

void VZelModemPerif_SMSs::Done(uint32_t Now)
{
  auto& st = record_.Storages;
  switch (waitState_) {
  case Awaited::CentreSetResult: {
    std::string number, arg;
    int type = 0;
    // Brought into the same form as the wish, so that the next poll finds both equal and does not
    // send the number again.
    if (ParsePhoneNumberArg(sentCSCA_, number, type) && FormatPhoneNumberArg(number, type, arg)) {
      record_.SetActualCSCA(arg, true);
      List()->SetSCA(number);
    }
    break;
  }
  case Awaited::FormatSetResult: record_.SetActualCMGF(sentCMGF_); break;
  case Awaited::IndicationsSetResult:
    record_.BeginUpdate();
    if (sentCnmi_[0] >= 0) record_.SetActualMode(FromNumber(sentCnmi_[0], record_.ActualMode));
    if (sentCnmi_[1] >= 0) record_.SetActualMt(FromNumber(sentCnmi_[1], record_.ActualMt));
    if (sentCnmi_[2] >= 0) record_.SetActualBt(FromNumber(sentCnmi_[2], record_.ActualBt));
    if (sentCnmi_[3] >= 0) record_.SetActualDs(sentCnmi_[3]);
    if (sentCnmi_[4] >= 0) record_.SetActualBfr(sentCnmi_[4]);
    record_.EndUpdate();
    break;
  // The result came while the third group was still awaited: the modem knows two storages, and the
  // first one stands in for the third.
  case Awaited::StorageGroup3: st.SetActual(3, st.Actual(1)); break;
  case Awaited::ListAllHeader:
    // HandleLine returns to ListAllHeader after each PDU, so the successful end of a full listing
    // arrives here, also for an empty storage.
    if (!st.Actual(1).empty()) List()->AddStorage(st.Actual(1))->SetFirstRead(true);
    curIndex_ = curStatus_ = -1;
    lastFullRead_ = Now;
    break;
  case Awaited::ReadHeader: curIndex_ = curStatus_ = -1; break;
  case Awaited::DeleteResult:
    // An index that could not be read is -1 and removes nothing.
    if (curIndex_ >= 1) List()->RemoveRecords(st.Actual(1), curIndex_);
    break;
  default: break;
  }
}

void VZelModemPerif_SMSs::Refused(uint32_t Now, bool& Handled)
{
  auto& st = record_.Storages;
  switch (waitState_) {
  // Not supported: PollServiceCentre skips its step until the next restart.
  case Awaited::CentreRead: supCSCA_ = 2, Handled = true; break;
  case Awaited::FormatSetResult:
    if (sentCMGF_ == 0 || sentCMGF_ == 1) supFormat_[sentCMGF_] = 2;
    break;
  case Awaited::FormatRead:
  case Awaited::FormatTest: supCMGFq_ = supFormat_[0] = supFormat_[1] = 2, Handled = true; break;
  // Counts as tested although the lists stay empty, so the test is not repeated and
  // PollIndications sets nothing.
  case Awaited::IndicationsTest: cnmiTested_ = true, Handled = true; break;
  case Awaited::IndicationsSetResult:
    // A mode the modem lists but refuses to set (mode 2 while 1 would do) is not tried again.
    if (sentCnmi_[0] > 0 && std::find(refusedModes_.begin(), refusedModes_.end(), sentCnmi_[0]) == refusedModes_.end()) {
      refusedModes_.push_back(sentCnmi_[0]);
      RecomputeChosen();
      Handled = true;
    }
    break;
  // The refusal is expected, but the storages are still needed: the pause after an error runs
  // first, then the poll asks again.
  case Awaited::StorageGroup1: Handled = true, SetBusy(true); break;
  case Awaited::StoragesTest: cpmsTested_ = true, Handled = true; break;
  case Awaited::SendAnswer:
  case Awaited::WriteAnswer: {
    const bool write = waitState_ == Awaited::WriteAnswer;
    // Only the address override is withdrawn. The wish is not marked as done.
    if (VZelSMSRecord* r = List()->FindPrepared(lastPdu_, write ? st.Actual(2) : st.Actual(1), write, true))
      r->SetSendAddressOverride("");
    break;
  }
  default: break;
  }
  // A refused message starts the pause too, so that the next attempt does not follow at once.
  if (AwaitsSendOrWrite(waitState_)) lastSend_ = Now;
  // An own command refused unexpectedly: the pause after an error.
  if (!Handled && waitState_ != Awaited::Nothing && waitState_ != Awaited::FinalResult) SetBusy(true);
}

void VZelModemPerif_SMSs::PduPoll(uint32_t Now)
{
  if (sendingRecord_) {
    // Ctrl-Z ends the PDU at the prompt. The record is released once the text is accepted;
    // otherwise the next call tries again.
    if (SendRaw(Now, sendingRecord_->GetPDUText() + kCtrlZ)) sendingRecord_ = nullptr;
    return;
  }
  Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, "SMSs.poll_RegulPDU");
  if (escapeNeeded_ && !dryRun_ && Owner()->SendRawNow(Now, std::string(1, kEsc))) escapeNeeded_ = false;
}

void VZelModemPerif_SMSs::PduSent(uint32_t Now, const std::string& Text)
{
  // Keeps the PDU without its Ctrl-Z, for SendResult and Refused to find the matching record. Text
  // that ends otherwise, such as an escaped prompt, leaves nothing to match.
  lastPdu_ = !Text.empty() && Text.back() == kCtrlZ ? Text.substr(0, Text.size() - 1) : std::string();
}

// --- prompt watcher ---

void VZelModemModeSwitcher_ATCMXS::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int32_t mode = Record.GetActual();
  // A known data mode other than 0 and 2 belongs to someone else, and its characters are not
  // followed.
  if (Record.Known() && mode != 0 && mode != 2) return;
  last_ = Now;
  const char c = char(Ch >= 'a' && Ch <= 'z' ? Ch - 'a' + 'A' : Ch);
  const bool sep = c == ' ' || c == ';';
  const bool digit = c >= '0' && c <= '9';
  const int p = ExprPointer();
  // A separator, a "+" or an "A" may start another command.
  auto common = [&](int otherwise) {
    if (sep) return int(psCommand);
    if (c == '+') return int(psPlus);
    if (c == 'A') return int(psA);
    return otherwise;
  };
  // The sent text is followed as a state machine: "AT+CMGS=23" with its carriage return goes
  // letter by letter through psPlusCMG, psVerb, psEquals and psNumber to psSent, where the prompt
  // is expected.
  int next = p;
  switch (p) {
  case psIdle: next = c == 'A' ? psA : psIdle; break;
  case psA: next = c == 'A' ? psA : c == 'T' ? psCommand : psIdle; break;
  case psCommand: next = common(psIdle); break;
  case psPlus: next = c == 'C' ? psPlusC : common(psIdle); break;
  case psPlusC: next = c == 'M' ? psPlusCM : common(psOtherCommand); break;
  case psPlusCM: next = c == 'G' ? psPlusCMG : c == 'S' ? psPlusCMS : common(psOtherCommand); break;
  case psPlusCMG: next = c == 'S' || c == 'W' ? psVerb : common(psOtherCommand); break;
  case psPlusCMS: next = c == 'S' ? psVerb : common(psOtherCommand); break;
  case psVerb: next = c == '=' ? psEquals : common(psOtherCommand); break;
  case psEquals: next = digit ? psNumber : common(psOtherCommand); break;
  case psNumber: next = c == '\r' ? psSent : digit ? psNumber : common(psOtherCommand); break;
  // Inside another command an "A" is not taken as a new start, since it may be part of an
  // argument; a separator or "+" is.
  case psOtherCommand: next = c == '\r' ? psIdle : sep ? psCommand : c == '+' ? psPlus : psOtherCommand; break;
  case psAtPrompt:
    if (mode != 2) break;
    if (Ch == 26 || Ch == 27) {
      // The end of the prompt drops the unit in hand: its text is reported first.
      std::string text;
      // Swapping also empties text_ for the next prompt.
      text.swap(text_);
      text.push_back(char(Ch));
      if (auto* modem = dynamic_cast<VZelModem*>(Owner)) modem->PduTextReported(Now, text);
      SetDataMode(Record, 0, "ATCMxS.sentChar");
    } else if (Ch == '\r' || Ch >= 128) {
      text_.clear();
    } else if (text_.size() < kMaxPromptText) {
      text_.push_back(char(Ch));
    }
    break;
  default: next = c == 'A' ? psA : psIdle; break;
  }
  SetExprPointer(next);
}

void VZelModemModeSwitcher_ATCMXS::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int32_t mode = Record.GetActual();
  if (Record.Known() && mode != 0 && mode != 2) return;
  last_ = Now;
  // An echoed end character closes the prompt as well; the expression pointer stays where it is.
  if (mode == 2 && (Ch == 26 || Ch == 27)) {
    SetDataMode(Record, 0, "ATCMxS.recvChar");
    return;
  }
  const char c = char(Ch >= 'a' && Ch <= 'z' ? Ch - 'a' + 'A' : Ch);
  const bool digit = c >= '0' && c <= '9';
  const int p = ExprPointer();
  int next = p;
  // An "A" may start the echo again.
  auto orA = [&](int otherwise) { return c == 'A' ? int(psEchoA) : otherwise; };
  switch (p) {
  // A modem may echo the command, answer at once or show the prompt directly; all three are
  // followed from here.
  case psSent: next = c == 'A' ? psEchoA : c == '+' ? psAnswerPlus : c == '>' ? psPromptMark : psSent; break;
  case psEchoA: next = c == 'T' ? psEchoAT : orA(psSent); break;
  case psEchoAT: next = c == '+' ? psEchoPlus : orA(psSent); break;
  case psEchoPlus: next = c == 'C' ? psEchoPlusC : orA(psIdle); break;
  case psEchoPlusC: next = c == 'M' ? psEchoPlusCM : orA(psIdle); break;
  case psEchoPlusCM: next = c == 'S' ? psEchoPlusCMS : c == 'G' ? psEchoPlusCMG : orA(psIdle); break;
  case psEchoPlusCMG: next = c == 'W' || c == 'S' ? psEchoVerb : orA(psIdle); break;
  case psEchoPlusCMS: next = c == 'S' ? psEchoVerb : orA(psSent); break;
  case psEchoVerb: next = c == '=' ? psEchoEquals : orA(psSent); break;
  case psEchoEquals: next = digit ? psEchoNumber : orA(psSent); break;
  case psEchoNumber: next = digit ? psEchoNumber : c == '\r' ? psEchoCr : orA(psSent); break;
  // The echoed carriage return is followed by the modem's own carriage return and line feed, so
  // the echo ends with "\r\r\n".
  case psEchoCr: next = c == '\r' ? psEchoCrCr : orA(psSent); break;
  case psEchoCrCr: next = c == '\n' ? psEchoEnd : orA(psSent); break;
  case psEchoEnd: next = c == '>' ? psPromptMark : orA(psSent); break;
  case psPromptMark:
    // The mark counts as a prompt with its space. Data mode 2 starts here, with no text left over
    // from an earlier prompt.
    if (c == ' ') {
      text_.clear();
      SetDataMode(Record, 2, "ATCMxS.recvChar");
      next = psAtPrompt;
    } else next = orA(psSent);
    break;
  case psAtPrompt: next = c == '+' ? psAnswerPlus : psAtPrompt; break;
  case psAnswerPlus: next = c == 'C' ? psAnswerC : c == '+' ? psAnswerPlus : psAnswerName; break;
  case psAnswerC: next = c == 'M' ? psAnswerCM : c == '+' ? psAnswerPlus : psAnswerName; break;
  // Other names starting with "+CM" do not end the prompt: "+CMTI:" falls back to psAtPrompt at
  // its "T", while "+CMGS:" goes on to the colon and ends data mode.
  case psAnswerCM: next = c == 'G' ? psAnswerCMG : c == 'S' ? psAnswerCMS : c == '+' ? psAnswerPlus : psAtPrompt; break;
  case psAnswerCMG:
  case psAnswerCMS: next = c == '+' ? psAnswerPlus : psAnswerName; break;
  case psAnswerName:
    if (c == ':') {
      next = psIdle;
      SetDataMode(Record, 0, "ATCMxS.recvChar");
    } else next = c == '+' ? psAnswerPlus : psAnswerName;
    break;
  default: break;
  }
  SetExprPointer(next);
}

void VZelModemModeSwitcher_ATCMXS::Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now,
                                       const VZelDECTModemTimeouts&)
{
  const int p = ExprPointer();
  // When no prompt has followed the command within kPromptWait of the last character, data mode is
  // set to 0, so that a missing prompt does not hold things up.
  if ((p == psSent || p == psEchoEnd) && TimeoutElapsed(last_, kPromptWait, Now))
    SetDataMode(Record, 0, "ATCMxS.poll_Timer");
}
