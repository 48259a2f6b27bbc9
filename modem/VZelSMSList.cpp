/*
 * Keeps the short messages known from a modem and picks which one to read, delete, write or send
 * next. AddRecord makes a record, shows it in the list view and tells the listeners; RemoveRecord
 * tells them again while the record is still in the list. Unread storages and waiting writes and
 * sends share one counter, and each raise needs its matching drop. Between BeginUpdate and
 * EndUpdate, notices of additions and updates are held on the records and sent at the end. The
 * remaining methods feed the list view and the drop-down of service-centre numbers, either of
 * which may be absent.
 */
#include "modem/VZelSMSList.h"

#include "foundation/ZelLanguage.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>

namespace {

std::string TrimmedLine(const std::string& s)
{
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The four-iterator form of std::equal also compares the lengths, so "SM" does not match "SMS" and
// neither text is read past its end.
bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y)); });
}

// The number at the start of a service-centre line, blanks and hyphens left out ("+12 345-678 Operator"
// gives "+12345678").
std::string ScaNumberPart(const std::string& line)
{
  const std::string t = TrimmedLine(line);
  std::string number;
  for (char c : t) {
    if (c == ' ' || c == '-') continue;
    if (c != '+' && !std::isdigit(uint8_t(c))) break;
    number += c;
  }
  return number;
}

// StateText indexes this by the numeric value of VZelSMSState, so the order must follow that enum;
// entry 0 also serves values beyond VZelSMSState_Deleting.
const char* const kStateDefaults[] = {"Zjišťuji...",  "Chyba čtení PDU", "Přijatá",        "Přečtená",  "Neodeslaná",
                                      "Posílá se...", "Ukládá se...",    "Chyba odeslání", "Odeslána", "Maže se..."};

constexpr int kStateColumnWidth = 60;
constexpr int kIdentColumnWidth = 60;

} // namespace

// --- Storages ---

VZelSMSStorage::VZelSMSStorage(VZelSMSList* list, const std::string& name)
    : List_(list), Name_(name), FirstRead_(list->IsIgnoredStorage(name))
{
  // An ignored storage starts as read and counts nothing. Any other holds one pending operation
  // until SetFirstRead(true) or the destructor gives it back.
  if (!FirstRead_) List_->IncPendingSomeOperations("storage.create(...," + Name_ + ")");
}

VZelSMSStorage::~VZelSMSStorage()
{
  if (!FirstRead_) List_->DecPendingSomeOperations("storage.destroy");
}

void VZelSMSStorage::SetFirstRead(bool value)
{
  // IgnoredStorages may have changed since the storage was made, so the list is asked again; a
  // storage ignored by now ends as read even if a reread is wanted.
  if (!value && List_->IsIgnoredStorage(Name_)) value = true;
  // Leaving on an unchanged value keeps the counter balanced: a second SetFirstRead(true) would
  // otherwise give back an operation that belongs to something else.
  if (value == FirstRead_) return;
  FirstRead_ = value;
  const std::string text = "storage(\"" + Name_ + "\").SetFirstRead(" + (value ? "True" : "False") + ")";
  if (value) List_->DecPendingSomeOperations(text);
  else List_->IncPendingSomeOperations(text);
}

bool VZelSMSStorage::SetTotal(int value)
{
  if (value == Total_) return false;
  Total_ = value;
  return true;
}

bool VZelSMSStorage::SetUsed(int value)
{
  if (value == Used_) return false;
  Used_ = value;
  return true;
}

// --- Breakers ---

VZelSMS_BreakerDispatcher::VZelSMS_BreakerDispatcher()
{
  Texts_[FmtBeginFirst] = "%N/%T:";
  Texts_[FmtBeginNotFirst] = "%N/%T:";
  Texts_[FmtEndNotLast] = " >%M";
}

std::string VZelSMS_BreakerDispatcher::Get(int index) const
{
  return index >= 0 && index < Count ? Texts_[index] : std::string();
}

void VZelSMS_BreakerDispatcher::Set(int index, const std::string& text)
{
  if (index >= 0 && index < Count) Texts_[index] = text;
}

// --- The list ---

VZelSMSList::VZelSMSList(QObject* owner) : QObject(owner)
{
  RecordClass = [] { return std::make_unique<VZelSMSRecord>(); };
}

// Records go first, because detaching them notifies listeners and lowers the pending counter. Each
// storage is then announced while it can still be found by name, and its destructor gives back its
// own pending operation.
VZelSMSList::~VZelSMSList()
{
  while (!Records_.empty()) RemoveRecord(Records_.back().get());
  while (!Storages_.empty()) {
    const std::string name = Storages_.back()->Name();
    OnStorageChange(this, name, vzioRemove);
    Storages_.pop_back();
  }
}

VZelSMSRecord* VZelSMSList::GetRecord(int position) const
{
  return position >= 0 && position < Count() ? Records_[size_t(position)].get() : nullptr;
}

VZelSMSStorage* VZelSMSList::GetStorage(int position) const
{
  return position >= 0 && position < StorageCount() ? Storages_[size_t(position)].get() : nullptr;
}

VZelSMSRecord* VZelSMSList::FindRecord(const std::string& storage, int index) const
{
  for (const auto& r : Records_)
    if (r->GetIndex() == index && r->GetStorage() == storage) return r.get();
  return nullptr;
}

// Returns the existing record when storage and index are already known, without a second notice.
// Index 0 in "PC" asks for a fresh number from Counter_, so repeated calls with ("PC", 0) count
// upwards.
VZelSMSRecord* VZelSMSList::AddRecord(std::string storage, int index)
{
  if (storage == "PC" && index == 0) index = ++Counter_;
  if (storage.empty()) storage = "PC";
  if (VZelSMSRecord* r = FindRecord(storage, index)) return r;
  std::unique_ptr<VZelSMSRecord> made = RecordClass();
  VZelSMSRecord* r = made.get();
  r->Init(this, VZelSMSState_Unknown);
  // The fields are set directly because SetIndex and SetStorage would refresh a line that the view
  // does not have yet.
  r->Index_ = index;
  r->Storage_ = storage;
  Records_.push_back(std::move(made));
  if (ListView_) ListView_->AddLine(r);
  Notify(vzioAdd, r);
  return r;
}

// A known record is put back to the unknown state too, which makes NextToRead offer it again.
VZelSMSRecord* VZelSMSList::AddUnknownRecord(const std::string& storage, int index)
{
  VZelSMSRecord* r = AddRecord(storage, index);
  r->SetState(VZelSMSState_Unknown);
  return r;
}

void VZelSMSList::RemoveRecords(const std::string& storage, int index)
{
  while (VZelSMSRecord* r = FindRecord(storage, index)) RemoveRecord(r);
}

// The record says goodbye while it is still in the list, then leaves it.
void VZelSMSList::RemoveRecord(VZelSMSRecord* record)
{
  if (ListView_) ListView_->RemoveLine(record);
  record->Detach();
  // The position is looked up after Detach, since listeners run inside it and may have changed the
  // vector.
  const auto it = std::find_if(Records_.begin(), Records_.end(), [&](const auto& r) { return r.get() == record; });
  if (it == Records_.end()) return;
  // Taking ownership first lets the record leave the vector before it is destroyed at the end of
  // the method.
  std::unique_ptr<VZelSMSRecord> gone = std::move(*it);
  Records_.erase(it);
}

VZelSMSStorage* VZelSMSList::FindStorage(const std::string& name) const
{
  for (const auto& s : Storages_)
    if (s->Name() == name) return s.get();
  return nullptr;
}

VZelSMSStorage* VZelSMSList::AddStorage(const std::string& name)
{
  if (VZelSMSStorage* s = FindStorage(name)) return s;
  Storages_.push_back(std::make_unique<VZelSMSStorage>(this, name));
  VZelSMSStorage* s = Storages_.back().get();
  OnStorageChange(this, name, vzioAdd);
  return s;
}

bool VZelSMSList::IsIgnoredStorage(const std::string& name) const
{
  if (name == "PC") return true;
  std::string word;
  for (size_t i = 0; i <= IgnoredStorages.size(); ++i) {
    // The loop runs one step past the end and sees a blank there, which closes the last word:
    // "ME,SR" yields "ME" at the comma and "SR" at the added blank.
    const char c = i < IgnoredStorages.size() ? IgnoredStorages[i] : ' ';
    if (c == ' ' || c == ',' || c == ';' || c == '\t') {
      if (!word.empty() && SameTextIgnoringCase(word, name)) return true;
      word.clear();
    } else {
      word += c;
    }
  }
  return false;
}

void VZelSMSList::RereadStorages()
{
  for (const auto& s : Storages_)
    if (s->Name() != "PC") s->SetFirstRead(false);
}

// On entry storage names the current storage; on success storage and index say what to read, with
// index 0 meaning the whole storage. Unread storages come before single unknown records, and false
// means nothing is left to read.
bool VZelSMSList::NextToRead(std::string& storage, int& index, bool allowOther)
{
  if (!storage.empty() && !AddStorage(storage)->FirstRead()) {
    index = 0;
    return true;
  }
  if (allowOther) {
    for (const auto& s : Storages_) {
      if (s->Name() == "PC" || s->FirstRead()) continue;
      storage = s->Name();
      index = 0;
      return true;
    }
  }
  std::vector<VZelSMSRecord*> unknown;
  for (const auto& r : Records_)
    if (r->State_ == VZelSMSState_Unknown && r->GetStorage() != "PC") unknown.push_back(r.get());
  auto countIn = [&](const std::string& name) {
    return std::count_if(unknown.begin(), unknown.end(), [&](VZelSMSRecord* r) { return r->GetStorage() == name; });
  };
  const auto inStorage = countIn(storage);
  if (inStorage >= 2) {
    index = 0;
    return true;
  }
  if (inStorage == long(unknown.size())) {
    if (inStorage == 0) return false;
    for (VZelSMSRecord* r : unknown)
      if (r->GetStorage() == storage) index = r->GetIndex();
    return true;
  }
  storage = unknown.front()->GetStorage();
  // With ME 5, ME 7 and SM 3 unknown in this order and "SM" current, the first unknown record
  // selects "ME", and its two records make the index 0. If ME 7 were known, the index would be 5.
  index = countIn(storage) >= 2 ? 0 : unknown.front()->GetIndex();
  return true;
}

// Pass the last index back in to move on within a storage; records up to that index are skipped.
// Other storages are tried only when the call starts from 0 or below, and the -1 left at the end
// makes the next call such a start.
bool VZelSMSList::NextToDelete(std::string& storage, int& index)
{
  if (!storage.empty()) AddStorage(storage);
  const int from = index;
  bool elsewhere = false;
  for (const auto& r : Records_) {
    if (r->State_ != VZelSMSState_Deleting || r->GetIndex() <= from) continue;
    if (r->GetStorage() == storage) {
      index = r->GetIndex();
      return true;
    }
    elsewhere = true;
  }
  if (elsewhere && from <= 0) {
    for (const auto& r : Records_) {
      if (r->State_ != VZelSMSState_Deleting) continue;
      storage = r->GetStorage();
      index = r->GetIndex();
      return true;
    }
  }
  index = -1;
  return false;
}

// The first pass prefers records in the given storage, the second takes any. On success storage no
// longer names where the record lies but holds the operation's text: the target storage of a write
// or the address of a send.
bool VZelSMSList::NextWanted(VZelSMSRecord*& record, std::string& storage, bool& isWrite)
{
  if (!storage.empty()) AddStorage(storage);
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& r : Records_) {
      if (pass == 0 && r->GetStorage() != storage) continue;
      for (const auto& w : r->WantedOperations_) {
        if (w.Operation != VZelSMSOperation_Write && w.Operation != VZelSMSOperation_Send) continue;
        record = r.get();
        storage = w.Text;
        isWrite = w.Operation == VZelSMSOperation_Write;
        return true;
      }
    }
  }
  return false;
}

VZelSMSRecord* VZelSMSList::FindPrepared(const std::string& pduText, const std::string& storage, bool isWrite,
                                         bool withOperations) const
{
  VZelSMSRecord* last = nullptr;
  for (const auto& r : Records_) {
    // The dirty test must come first, because GetPDUText throws for a record whose PDU has not
    // been prepared.
    if (r->Dirty() || r->GetPDUText() != pduText) continue;
    if (withOperations && isWrite) {
      if (r->HasWantedOperation(storage, VZelSMSOperation_Write)) return r.get();
      continue;
    }
    if (withOperations && !r->HasPendingWriteOrSend()) continue;
    if (r->GetStorage() == storage) return r.get();
    // Without a match in the wanted storage, the last record with the same PDU elsewhere is the
    // answer.
    last = r.get();
  }
  return withOperations && isWrite ? nullptr : last;
}

void VZelSMSList::BeginUpdate() { ++UpdateCount_; }

void VZelSMSList::EndUpdate()
{
  // A surplus EndUpdate is ignored, and in nested updates the outermost one sends the notices.
  if (UpdateCount_ == 0 || --UpdateCount_ > 0) return;
  for (size_t i = 0; i < Records_.size(); ++i) {
    VZelSMSRecord* r = Records_[i].get();
    if (r->DeferredNotification_ != vzioNone) Notify(r->DeferredNotification_, r);
  }
}

void VZelSMSList::Notify(VZelItemOperation operation, VZelSMSRecord* record)
{
  ++NotifyDepth_;
  if (operation == vzioRemove || UpdateCount_ == 0) {
    // Handlers may add or remove listeners, so the loop walks a copy; the latest registered is
    // called first.
    const std::vector<TNotifySMSEvent*> listeners = Notifications_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
      if (**it) (**it)(this, operation, record);
    record->DeferredNotification_ = vzioNone;
  } else if (record->DeferredNotification_ == vzioNone || record->DeferredNotification_ == vzioUpdate) {
    // A held update can be replaced by a later operation, but a held addition stays: a record
    // added and then updated is announced once, as added. Removals skip this branch because the
    // record will be gone by EndUpdate.
    record->DeferredNotification_ = operation;
  }
  --NotifyDepth_;
}

void VZelSMSList::AddNotification(TNotifySMSEvent* eventField)
{
  if (std::find(Notifications_.begin(), Notifications_.end(), eventField) == Notifications_.end())
    Notifications_.push_back(eventField);
}

void VZelSMSList::RemoveNotification(TNotifySMSEvent* eventField)
{
  Notifications_.erase(std::remove(Notifications_.begin(), Notifications_.end(), eventField), Notifications_.end());
}

void VZelSMSList::IncPendingSomeOperations(const std::string& text)
{
  ++PendingCount_;
  OnDebug(this, 1, "VZelSMSList.IncPendingSomeOperations: " + text);
}

void VZelSMSList::DecPendingSomeOperations(const std::string& text)
{
  // The count stays at zero on a surplus drop, so a later raise still shows as pending.
  if (PendingCount_ <= 0) {
    DebugNote("VZelSMSList.DecPendingSomeOperations below zero");
    OnDebug(this, 1, "VZelSMSList.DecPendingSomeOperations error: " + text);
    return;
  }
  --PendingCount_;
  OnDebug(this, 1, "VZelSMSList.DecPendingSomeOperations: " + text);
}

// --- Texts and the list view ---

std::string VZelSMSList::GetLangText(const std::string& key, const std::string& defaultText, int index) const
{
  if (!Language_) return defaultText;
  return Language_->GetStoredItemText(LangSection, key, defaultText, index);
}

std::string VZelSMSList::StateText(VZelSMSState state) const
{
  const int s = state <= VZelSMSState_Deleting ? int(state) : 0;
  const std::string text = GetLangText("SMSState", kStateDefaults[s], s);
  return text.empty() ? "???" : text;
}

std::vector<std::string> VZelSMSList::LineTexts(VZelSMSRecord* record) const
{
  const std::string caption =
      record->GetStorage() + ": " + (record->GetIndex() > 0 ? std::to_string(record->GetIndex()) : "?");
  return {caption, StateText(record->State_), record->GetText()};
}

void VZelSMSList::RecordChanged(VZelSMSRecord* record)
{
  if (!ListView_) return;
  ListView_->UpdateLine(record);
  if (UpdateOften) ListView_->Repaint();
}

void VZelSMSList::SetupColumns()
{
  if (!ListView_) return;
  const int state = ShowSMSStateAsText_ ? kStateColumnWidth : 0;
  // The text column takes what is left: a client width of 400 gives 400 - 60 - 60 - 20 = 260, or
  // 320 when the state column is hidden with width 0.
  ListView_->SetColumns({GetLangText("Ident", "Id"), GetLangText("State", "Stav"), GetLangText("Text", "Text")},
                        {kIdentColumnWidth, state, ListView_->ClientWidth() - kIdentColumnWidth - state - 20});
}

void VZelSMSList::SetListView(VZelSMSListDisplay* view)
{
  if (view == ListView_) return;
  if (ListView_) ListView_->RemoveAllLines();
  ListView_ = view;
  SetupColumns();
}

void VZelSMSList::SetShowSMSStateAsText(bool value)
{
  if (value == ShowSMSStateAsText_) return;
  ShowSMSStateAsText_ = value;
  if (!ListView_) return;
  const int state = value ? kStateColumnWidth : 0;
  ListView_->SetColumnWidth(1, state);
  ListView_->SetColumnWidth(2, ListView_->ClientWidth() - 20 - kIdentColumnWidth - state);
}

void VZelSMSList::SetLanguage(VZelLanguage* language)
{
  Language_ = language;
}

// --- Service centres ---

void VZelSMSList::SetSCACombo(VZelSCAChoice* combo)
{
  if (combo == SCACombo_) return;
  if (SCACombo_) {
    SCACombo_->SetItems({});
    SCACombo_->Select(-1);
    SCACombo_->SetEditText({});
  }
  SCACombo_ = combo;
  LoadSCAFile();
}

void VZelSMSList::SetSCAFile(const std::string& file)
{
  if (file == SCAFile_) return;
  SCAFile_ = file;
  LoadSCAFile();
}

void VZelSMSList::LoadSCAFile()
{
  if (!SCACombo_) return;
  // Must be read before the edit text and the items are replaced, as it comes from them.
  const std::string kept = GetSelectedSCA();
  SCACombo_->SetEditText({});
  std::vector<std::string> items;
  // A name without a folder is taken from the current folder, which QFile does by itself.
  QFile file(QString::fromLocal8Bit(SCAFile_.c_str()));
  if (!SCAFile_.empty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    while (!file.atEnd()) {
      QByteArray line = file.readLine();
      while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
      items.emplace_back(line.constData(), size_t(line.size()));
    }
  }
  SCACombo_->SetItems(items);
  SelectSCA(kept, false);
}

std::string VZelSMSList::GetSelectedSCA() const
{
  if (!SCACombo_) return {};
  const int selected = SCACombo_->Selected();
  return ScaNumberPart(selected >= 0 ? SCACombo_->Item(selected) : SCACombo_->EditText());
}

void VZelSMSList::SelectSCA(const std::string& number, bool setText)
{
  if (!SCACombo_) return;
  // Both sides are reduced to their number, so "+12 345-678" finds the item "+12345678 Operator".
  // An empty number matches nothing, or it would select the first item without digits.
  const std::string wanted = ScaNumberPart(number);
  for (int i = 0; i < SCACombo_->ItemCount(); ++i) {
    if (!wanted.empty() && ScaNumberPart(SCACombo_->Item(i)) == wanted) {
      SCACombo_->Select(i);
      return;
    }
  }
  if (setText) {
    SCACombo_->Select(-1);
    SCACombo_->SetEditText(number);
  } else if (!SCACombo_->EditText().empty() && SCACombo_->ItemCount() > 0) {
    SCACombo_->Select(0);
  }
}

#include "moc_VZelSMSList.cpp"
