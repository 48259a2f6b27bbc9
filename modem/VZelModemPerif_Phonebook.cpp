/*
 * Keeps a copy of the modem's phone books, storage by storage, by queuing "+CPBS", "+CPBR" and
 * "+CPBW" commands and reading their answers. ActivePoll queues the next missing step, TakeCommand
 * notes which answer is awaited and keeps the parameters, and LineReceived takes in the answer
 * lines until a null line leads to Done or Refused. These share waitState_ and params_, so a
 * command has to pass TakeCommand before its answer can be understood. The record owns the
 * storages and these own their entries; changes reach the listeners through OnChange and OnEntry.
 */
#include "modem/VZelModemPerif_Phonebook.h"

#include "foundation/PhoneNumberArg.h"
#include "foundation/RangeList.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelTokens.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"

#include <algorithm>

namespace {

using attext::Upper;

// Ignores case in Commands only: prefix must be given in capitals.
bool Head(const std::string& Commands, const char* prefix)
{
  const std::string p = prefix;
  return Commands.size() >= p.size() && Upper(Commands.substr(0, p.size())) == p;
}

bool ToInt(const std::string& s, int& v)
{
  // At most seven characters, so the sum below stays within 9999999 and cannot overflow; v is left
  // untouched on failure.
  if (s.empty() || s.size() > 7) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  int r = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    r = r * 10 + (s[i] - '0');
  }
  v = s[0] == '-' ? -r : r;
  return true;
}

// Cuts the next token off rest even when it is no number; def then stands in for it, so the
// following tokens keep their places.
int Token(std::string& rest, int def)
{
  std::string t;
  CutToken(rest, t);
  int v;
  return ToInt(t, v) ? v : def;
}

std::string Token(std::string& rest)
{
  std::string t;
  CutToken(rest, t);
  return t;
}

} // namespace

// --- entries and storages ---

void VZelModemPhonebookRecord::SetNumber(const std::string& v)
{
  if (number_ == v) return;
  number_ = v;
  if (Storage->Owner->OnEntry) Storage->Owner->OnEntry(vzioUpdate, this);
}

void VZelModemPhonebookRecord::SetText(const std::string& v)
{
  if (text_ == v) return;
  text_ = v;
  if (Storage->Owner->OnEntry) Storage->Owner->OnEntry(vzioUpdate, this);
}

// Subtracts what was read from what exists: with indexes 1 to 100 known and 1 to 20 read, the
// result is 21 to 100. With nothing unread both stay -1 and the result is false.
bool VZelModemPhonebookStorage::FirstUnreadRange(int& First, int& Last) const
{
  const std::string unread = RangeListSubtract(IndexList, ReadList);
  int pos = 1;
  First = Last = -1;
  NextRange(unread, pos, First, Last);
  return First >= 0 && Last >= First;
}

void VZelModemPhonebookStorage::MarkRead(int First, int Last)
{
  std::string item;
  AppendRange(item, First, Last);
  // The range joins both lists, so indexes read before a range test has named them count as
  // existing and are not offered as unread.
  IndexList = RangeListUnion(IndexList, item);
  ReadList = RangeListUnion(ReadList, item);
}

VZelModemPhonebookRecord* VZelModemPhonebookStorage::Find(int Index) const
{
  for (const auto& e : entries_)
    if (e->Index == Index) return e.get();
  return nullptr;
}

VZelModemPhonebookRecord* VZelModemPhonebookStorage::FindOrCreate(int Index)
{
  if (VZelModemPhonebookRecord* e = Find(Index)) return e;
  // Inserting before the first larger index keeps the entries in ascending order.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), Index,
                                   [](int i, const auto& e) { return i < e->Index; });
  VZelModemPhonebookRecord* e = entries_.insert(at, std::make_unique<VZelModemPhonebookRecord>(this, Index))->get();
  // Told once the entry is in the list but before its number and text are set; those follow as
  // updates.
  if (Owner->OnEntry) Owner->OnEntry(vzioAdd, e);
  return e;
}

void VZelModemPhonebookStorage::Remove(VZelModemPhonebookRecord* entry)
{
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == entry; });
  if (it == entries_.end()) return;
  // Told before the erase, while the pointer is still valid; the erase destroys the entry, so
  // callers must not use it afterwards.
  if (Owner->OnEntry) Owner->OnEntry(vzioRemove, entry);
  entries_.erase(it);
}

// --- record ---

void VZelModemPerifRecord_Phonebook::Clear()
{
  // current_ points into storages_, so it is dropped before the storages are destroyed.
  current_ = nullptr;
  storages_.clear();
}

VZelModemPhonebookStorage* VZelModemPerifRecord_Phonebook::FindStorage(const std::string& Name) const
{
  for (const auto& s : storages_)
    if (s->Name == Name) return s.get();
  return nullptr;
}

VZelModemPhonebookStorage* VZelModemPerifRecord_Phonebook::FindOrAddStorage(const std::string& Name)
{
  if (VZelModemPhonebookStorage* s = FindStorage(Name)) return s;
  // Held by unique_ptr, so storage pointers such as current_ stay valid when the vector grows.
  storages_.push_back(std::make_unique<VZelModemPhonebookStorage>(this, Name));
  Changed();
  return storages_.back().get();
}

void VZelModemPerifRecord_Phonebook::SetCurrent(VZelModemPhonebookStorage* Storage)
{
  if (current_ == Storage) return;
  current_ = Storage;
  Changed();
}

void VZelModemPerifRecord_Phonebook::EndUpdate()
{
  changes_.End([this](size_t) { Changed(); });
}

void VZelModemPerifRecord_Phonebook::Changed()
{
  if (changes_.TellNow(0) && OnChange) OnChange();
}

// --- peripheral ---

VZelModemPerif_Phonebook::VZelModemPerif_Phonebook(VZelDECTModem* owner, TNotifyPhonebookEvent* changed,
                                                   TNotifyPhonebookRecordEvent* changedRecord,
                                                   VZelModemPerifRecord_Phonebook& record, std::function<bool()> simReady)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed), changedRecord_(changedRecord),
      simReady_(std::move(simReady))
{
  // Both callbacks capture this, so the record must not call them once the peripheral is gone. The
  // event pointers are tested at each call, which lets a handler be set or removed later.
  record_.OnChange = [this] {
    if (changed_ && *changed_) (*changed_)(Owner());
  };
  record_.OnEntry = [this](VZelItemOperation op, VZelModemPhonebookRecord* e) {
    if (changedRecord_ && *changedRecord_) (*changedRecord_)(Owner(), op, e);
  };
}

void VZelModemPerif_Phonebook::SetWaitState(Awaited v)
{
  if (v == waitState_) return;
  waitState_ = v;
  // In these two states no further answer line is expected, so the claim on the command is given
  // up.
  if (v == Awaited::Nothing || v == Awaited::FinalResult) Owner()->ClearCommandClaim();
}

void VZelModemPerif_Phonebook::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  listKnown_ = false;
  firstCurrent_.clear();
  record_.Clear();
  // Puts the start of the hold one full period back, so a fresh start does not have to wait it
  // out.
  hold_ = Now - kHold;
}

void VZelModemPerif_Phonebook::Stop(uint32_t Now)
{
  VZelDECTModemPerif::Stop(Now);
  SetWaitState(Awaited::Nothing);
  SetBusy(false);
}

void VZelModemPerif_Phonebook::AddResponseTime(uint32_t& Budget, std::string& Commands)
{
  if (Head(Commands, "+CPBR=")) {
    std::string rest = Commands.substr(6, Commands.find(';') == std::string::npos ? std::string::npos : Commands.find(';') - 6);
    int pos = 0;
    const int first = NextInteger(pos, rest, 0, true);
    if (pos < int(rest.size()) && rest[size_t(pos)] == ',') {
      ++pos;
      const int last = NextInteger(pos, rest, 1, true);
      // A read of 1,20 adds 20 times kPerEntry. The max keeps a reversed range from turning into a
      // huge unsigned number; a read without a comma adds nothing.
      Budget += kPerEntry * uint32_t(std::max(0, last - first + 1));
    }
  } else if (Head(Commands, "+CPBW=")) {
    Budget += kWrite;
  }
}

// Works in a fixed order: storage list, current storage, tests and unread entries of the current
// storage, then the other storages, and last the return to the wanted one. Later steps rely on
// what earlier answers stored.
void VZelModemPerif_Phonebook::ActivePoll(uint32_t Now)
{
  if (!Owner()->Present().ActualValue() || Owner()->MustWait(Now, this)) return;
  if (!(record_.Options & VZelModemPerifRecord_Phonebook::vzmpPh_work) || !(simReady_ && simReady_())) return;
  if (!listKnown_ && !AddCommand("+CPBS=?", false, false)) return;
  VZelModemPhonebookStorage* cur = record_.Current();
  if (!cur) {
    AddCommand("+CPBS?", false, false);
    return;
  }
  if (!TimeoutElapsed(hold_, kHold, Now)) return;
  bool asked = false;
  int first, last;
  if (!cur->ReadTested) asked = true, AddCommand("+CPBR=?", false, false);
  if (!cur->WriteTested) asked = true, AddCommand("+CPBW=?", false, true);
  // A new storage has no known indexes, so reading normally starts in a poll after a range test
  // was answered.
  if (cur->FirstUnreadRange(first, last))
    asked = true, AddCommand("+CPBR=" + std::to_string(first) + "," + std::to_string(last), false, true);
  if (asked) return;
  for (int i = 0; i < record_.StorageCount(); ++i) {
    VZelModemPhonebookStorage* s = record_.Storage(i);
    // A storage refused kMaxFailures times is passed over; otherwise it would be selected again
    // and again and block those after it.
    if (s == cur || s->Failures >= kMaxFailures) continue;
    // Selecting is enough here: Done makes the storage current, and a later poll tests and reads
    // it.
    if (!s->ReadTested || !s->WriteTested || s->FirstUnreadRange(first, last)) {
      AddCommand("+CPBS=\"" + s->Name + "\"", false, false);
      return;
    }
  }
  const std::string& wanted = record_.WantedStorage;
  if (!wanted.empty()) {
    // A wanted name that is not among the storages leaves the current one selected; the fallback
    // below applies only when no name is wanted.
    if (wanted != cur->Name && record_.FindStorage(wanted)) AddCommand("+CPBS=\"" + wanted + "\"", false, false);
  } else if (!firstCurrent_.empty() && firstCurrent_ != cur->Name) {
    AddCommand("+CPBS=\"" + firstCurrent_ + "\"", false, false);
  }
}

void VZelModemPerif_Phonebook::TakeCommand(uint32_t Now, std::string& Commands)
{
  // The test forms stand before the set forms, since "+CPBS=?" also begins with "+CPBS=" and the
  // first match wins.
  static const struct {
    const char* head;
    Awaited state;
    bool params;
  } kHeads[] = {{"+CPBS?", Awaited::CurrentStorage, false}, {"+CPBS=?", Awaited::StorageList, false},
                {"+CPBR=?", Awaited::ReadRange, false},     {"+CPBW=?", Awaited::WriteRange, false},
                {"+CPBS=", Awaited::SelectResult, true},    {"+CPBR=", Awaited::Entries, true},
                {"+CPBW=", Awaited::WriteResult, true}};
  for (const auto& h : kHeads) {
    if (!Head(Commands, h.head)) continue;
    const size_t n = std::string(h.head).size();
    const size_t end = Commands.find(';') == std::string::npos ? Commands.size() : Commands.find(';');
    if (h.params) {
      if (end <= n) return;
      // From "+CPBR=1,20;+CPBS?" this keeps "1,20", which Done needs later because the final
      // result does not repeat it. The erase below leaves ";+CPBS?" for the next round.
      params_ = Commands.substr(n, end - n);
    }
    SetWaitState(h.state);
    Commands.erase(0, end);
    return;
  }
}

// Expects rest to begin at the number, with the index already cut off; the order is number, type,
// text. Serves both lines read from the modem and the parameters of a write command.
void VZelModemPerif_Phonebook::SetEntry(VZelModemPhonebookRecord* e, std::string& rest)
{
  const std::string number = Token(rest);
  const int type = Token(rest, 0);
  std::string arg;
  FormatPhoneNumberArg(number, type & 0xFF, arg);
  e->SetNumber(arg);
  e->SetText(Token(rest));
}

void VZelModemPerif_Phonebook::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  if (!Line) {
    if (waitState_ != Awaited::Nothing) FinalResult(Now, Handled);
    return;
  }
  if (Owner()->LastResult() == -2) {
    JoinedLineFailed(Now, *Line, Handled);
    return;
  }
  // Nine is the seven-character prefix plus CR LF, so the length taken for rest below cannot go
  // under zero.
  if (Line->size() < 9 || Line->compare(Line->size() - 2, 2, "\r\n") != 0) return;
  const std::string prefix = Upper(Line->substr(0, 7));
  std::string rest = Line->substr(7, Line->size() - 9);
  bool answered;
  if (prefix == "+CPBS: ") answered = StorageLine(rest);
  else if (prefix == "+CPBR: ") answered = ReadLine(Now, rest);
  else if (prefix == "+CPBW: ") answered = WriteLine(rest);
  else return;
  if (!answered) {
    // The prefix is known but this answer was not awaited, so Handled stays as it was.
    Final = true;
    return;
  }
  Handled = true;
  SetStartTick(Now);
  // Entries keep coming up to the final result.
  if (waitState_ != Awaited::Entries) SetWaitState(Awaited::FinalResult);
}

// Judges a failure by its text. Busy during a range test starts the hold and leaves the test open
// for a later poll; "not allowed" on the write test settles it, so a read-only storage is not
// asked forever.
void VZelModemPerif_Phonebook::JoinedLineFailed(uint32_t Now, const std::string& Line, bool& Handled)
{
  const std::string up = Upper(Line);
  const bool rangeTest = waitState_ == Awaited::ReadRange || waitState_ == Awaited::WriteRange;
  if (rangeTest && up.find("BUSY") != std::string::npos) {
    hold_ = Now;
    Handled = true;
  } else if (waitState_ == Awaited::WriteRange && up.find("NOT ALLOWED") != std::string::npos && record_.Current()) {
    record_.Current()->WriteTested = true;
    Handled = true;
  }
  SetWaitState(Awaited::Nothing);
}

bool VZelModemPerif_Phonebook::StorageLine(std::string& rest)
{
  switch (waitState_) {
  case Awaited::StorageList:
    listKnown_ = true;
    // Drops the first and last character, so ("ME","SM") becomes "ME","SM".
    if (!rest.empty() && rest[0] == '(') rest = rest.substr(1, rest.size() >= 2 ? rest.size() - 2 : 0);
    // Groups the storages added by the loop into one update.
    record_.BeginUpdate();
    for (int guard = 0; !rest.empty() && guard < 1000; ++guard) {
      const std::string before = rest;
      const std::string name = Token(rest);
      if (!name.empty()) record_.FindOrAddStorage(name);
      // Stops when a cut takes nothing off, which would otherwise repeat the same token.
      if (rest == before) break;
    }
    record_.EndUpdate();
    return true;
  case Awaited::CurrentStorage:
    if (const std::string name = Token(rest); !name.empty()) {
      record_.SetCurrent(record_.FindOrAddStorage(name));
      // Kept from the first selection after a restart; ActivePoll goes back to it when no storage
      // is wanted.
      if (firstCurrent_.empty()) firstCurrent_ = name;
    }
    return true;
  default: return false;
  }
}

bool VZelModemPerif_Phonebook::ReadLine(uint32_t Now, std::string& rest)
{
  VZelModemPhonebookStorage* cur = record_.Current();
  switch (waitState_) {
  case Awaited::ReadRange:
    if (cur) {
      cur->ReadTested = true;
      bool bad = false;
      // For "+CPBR: (1-250),20,14" the indexes are 1 to 250, the longest number has 20 digits and
      // the longest text 14 characters.
      ParseRangeList(Token(rest), bad, cur->IndexList);
      cur->MaxNumber = Token(rest, 0);
      cur->MaxText = Token(rest, 0);
    }
    return true;
  case Awaited::Entries:
    if (cur) {
      const int index = Token(rest, -1);
      SetEntry(cur->FindOrCreate(index), rest);
    }
    return true;
  default: return false;
  }
}

bool VZelModemPerif_Phonebook::WriteLine(std::string& rest)
{
  if (waitState_ != Awaited::WriteRange) return false;
  if (VZelModemPhonebookStorage* cur = record_.Current()) {
    cur->WriteTested = true;
    bool bad = false;
    std::string list;
    ParseRangeList(Token(rest), bad, list);
    // Replaces the indexes from the read test. ReadList is kept, so entries already read are not
    // fetched again.
    cur->IndexList = list;
    cur->MaxNumber = Token(rest, 0);
    // Skips the list of number types, which stands between the two lengths.
    Token(rest);
    cur->MaxText = Token(rest, 0);
  }
  return true;
}

void VZelModemPerif_Phonebook::FinalResult(uint32_t Now, bool& Handled)
{
  const int32_t code = Owner()->LastResult();
  if (code == 0) {
    Done();
  } else if (IsErrorResult(code)) {
    Refused(Now, Handled);
  } else if (IsBusyResult(code) && (waitState_ == Awaited::ReadRange || waitState_ == Awaited::WriteRange)) {
    hold_ = Now;
    Handled = true;
  }
  // Has to come last, as Done and Refused choose their case by waitState_.
  SetWaitState(Awaited::Nothing);
}

void VZelModemPerif_Phonebook::Done()
{
  VZelModemPhonebookStorage* cur = record_.Current();
  // A copy, because cutting tokens consumes it.
  std::string p = params_;
  switch (waitState_) {
  case Awaited::SelectResult:
    if (const std::string name = Token(p); !name.empty()) {
      VZelModemPhonebookStorage* s = record_.FindOrAddStorage(name);
      record_.SetCurrent(s);
      s->Failures = 0;
      if (firstCurrent_.empty()) firstCurrent_ = name;
    }
    break;
  case Awaited::Entries:
    if (cur) {
      const int first = Token(p, -1), last = Token(p, -1);
      // Marked only on success, so a broken-off read is asked for again. Indexes that brought no
      // entry count as read too.
      if (last >= first && first >= 0) cur->MarkRead(first, last);
    }
    break;
  case Awaited::WriteResult:
    if (cur) {
      const int index = Token(p, -1);
      // Parameters "5" alone delete entry 5, while further parameters after the index store it.
      // The copy changes only now that the modem has accepted the write.
      if (!p.empty()) SetEntry(cur->FindOrCreate(index), p);
      else if (VZelModemPhonebookRecord* e = cur->Find(index)) cur->Remove(e);
    }
    break;
  default: break;
  }
}

void VZelModemPerif_Phonebook::Refused(uint32_t Now, bool& Handled)
{
  VZelModemPhonebookStorage* cur = record_.Current();
  switch (waitState_) {
  case Awaited::SelectResult: {
    std::string p = params_;
    const std::string name = Token(p);
    // Counts a refusal only when the name was the sole parameter.
    if (p.empty())
      if (VZelModemPhonebookStorage* s = record_.FindStorage(name)) ++s->Failures;
    break;
  }
  case Awaited::ReadRange: hold_ = Now; break;
  // Without a good read test the refusal may be temporary, so the test is repeated after the hold.
  case Awaited::WriteRange:
    // Refused after a good read test: writing counts as tested, so the test is not repeated.
    if (cur && cur->ReadTested) cur->WriteTested = true, Handled = true;
    else hold_ = Now;
    break;
  default: break;
  }
}
