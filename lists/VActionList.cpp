/*
 * Keeps one event's list of actions and moves it between memory, the device's byte image and XML.
 * Two arrays run slot by slot: the working actions and the accepted ones; both hold plain pointers
 * into a separate owning store, and a null is a gap that keeps the slots aligned. Accept copies
 * the working side to the accepted side, Revert goes the other way, and both then squeeze out
 * slots empty on both sides. In the image, a short reference record carries the event code and the
 * address of a body with count, flags and entries. The body sets that address when written and
 * relies on it when measured or read, so the reference must be read first.
 */
#include "lists/VActionList.h"

#include "foundation/XmlUtils.h"
#include "model/XmlNodeElement.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "lists/VAction.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// Not owned here; null until a window state is set, and TakesPartInPass treats null as no picker
// shown.
IUserPickerWindowState* g_pickerState = nullptr;

// An entry's length is stored in a single byte, so 255 is the largest that can be written.
constexpr int kMaxEntryBytes = 255;

// Low byte first: bytes 0x34 0x12 give 0x1234. The shift binds tighter than the OR, so only the
// second byte is shifted.
int ShowingWord(VConfigByteArray& image, int position)
{
  return image.GetShowingByte(position) | image.GetShowingByte(position + 1) << 8;
}

std::string ListText(const char* key, const char* def) { return modelsvc::SuffixedText("EEPROM", key, def); }

void TooManyActionsBox()
{
  modelsvc::AppBox(FormatArgs(ListText("ActionListTooLong", "Seznam akcí může mít nejvýš %1 akcí."),
                              {VActionList::MaxActions}),
                   MB_ICONERROR);
}

bool Contains(const std::vector<VAction*>& v, const VAction* a) { return std::find(v.begin(), v.end(), a) != v.end(); }

// An action's users lie in a record of the user table, read before the lists: its word is 0 for none
// or that record's address. Anywhere else the device would take other bytes as the users, and the load
// would show none.
bool UsersWordHolds(VConfigByteArray& image, const VMostGlobalUserList& table, std::string_view record, int wordAt)
{
  if (record.size() < 2) return true;
  // The casts matter where char is signed: a byte such as 0x90 would otherwise widen to a negative
  // number and spoil the address.
  const int address = uint8_t(record[0]) | uint8_t(record[1]) << 8;
  if (address == 0 || table.HoldsRecordAt(address)) return true;
  image.RefuseWord(wordAt, address);
  return false;
}

} // namespace

// Hands back the previous state, so a caller can put it back afterwards.
IUserPickerWindowState* SetUserPickerWindowState(IUserPickerWindowState* state)
{
  return std::exchange(g_pickerState, state);
}

// ---------------------------------------------------------------------------------------------

bool VActionList2EepRef::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  // Whether a body follows comes from the list itself, not from the address the body sets later
  // in the pass: so the record's size is the same in every pass, and what lies behind it (the
  // user table with its subset records) keeps its place between the measuring and writing passes.
  if (!List.HasBody()) return true;
  if (!measureOnly) {
    // Code, address and two zero bytes, low bytes first: code 0x0102 with address 0x1234 is
    // written as 02 01 34 12 00 00.
    const uint8_t record[6] = {uint8_t(List.EventCode_ & 0xFF), uint8_t(List.EventCode_ >> 8), uint8_t(Address & 0xFF),
                               uint8_t((Address >> 8) & 0xFF), 0, 0};
    for (int k = 0; k < 6; ++k) image.setShowingByte(position + k, record[k]);
  }
  // Advances in the measuring pass too, so that what follows is laid out at the same place in both
  // passes.
  position += 6;
  return true;
}

int VActionList2EepRef::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  for (int k = 0; k < 6; ++k) {
    if (!image.HasByte(source, position + k)) {
      image.FlagFault(missing);
      return 2;
    }
  }
  const int code = image.GetByte(source, position) | image.GetByte(source, position + 1) << 8;
  // A record of another event takes no bytes here, and the address is cleared so that none from an
  // earlier measuring lingers.
  if (code != List.EventCode_) {
    Address = 0;
    return 0;
  }
  Address = image.GetByte(source, position + 2) | image.GetByte(source, position + 3) << 8;
  // Remembers where the address word itself lies, just behind the two bytes of the code.
  At = position + 2;
  return Address ? 6 : 0;
}

bool VActionList2EepRef::Read(VConfigByteArray& image, int& position, int)
{
  // Another event's code is no error: position stays put, so the same bytes are still there to be
  // read by someone else.
  if (ShowingWord(image, position) != List.EventCode_) return false;
  Address = ShowingWord(image, position + 2);
  At = position + 2;
  if (Address) {
    position += 6;
    MarkChanged(LayoutChanged);
  }
  return false;
}

// Passes the body's place to the reference, then lays out count, flags and entries. Both passes
// run the same checks and move position alike; only the writing pass touches the image and shows
// message boxes, so a user is not told during measuring.
bool VActionList2EepBody::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  VActionList& l = List;
  const int count = l.ActionCount();
  if (!l.HasBody()) {
    // The reference is written earlier in the pass than the body, so a changed address has to be
    // marked: the record may still carry the old one.
    if (l.Ref->setClientAddress(0, measureOnly)) MarkChanged(true);
    return true;
  }
  if (count > VActionList::MaxActions) {
    if (!measureOnly) TooManyActionsBox();
    return false;
  }
  // The reference has two bytes for the address. 65535 still fits, while 65536 would be stored as
  // 0, which reads as no list.
  if (position > 0xFFFF) {
    if (!measureOnly)
      modelsvc::AppBox(ListText("ActionListBeyondWord", "Seznam akcí leží za adresou 65535, kam zařízení nedosáhne."),
                       MB_ICONERROR);
    return false;
  }
  if (l.Ref->setClientAddress(position, measureOnly)) MarkChanged(true);
  if (!measureOnly) {
    // The count leaves out gaps, just as the loop below skips them, so it matches the number of
    // entries written.
    image.setShowingByte(position, uint8_t(count));
    image.setShowingByte(position + 1, l.Flags);
  }
  position += 2;
  for (VAction* a : l.Actions_) {
    if (!a) continue;
    std::string bytes = a->ToBytes();
    if (int(bytes.size()) > kMaxEntryBytes) {
      DebugNote("moc dlouhy eepString");
      // Cut in the measuring pass as well, otherwise the two passes would disagree on where the
      // next entry starts.
      bytes.resize(kMaxEntryBytes);
    }
    if (!measureOnly) {
      image.setShowingByte(position, uint8_t(bytes.size()));
      for (size_t k = 0; k < bytes.size(); ++k) image.setShowingByte(position + 1 + int(k), uint8_t(bytes[k]));
    }
    // The stored length does not include its own byte: 5 bytes at position 100 move it to 106.
    position += int(bytes.size()) + 1;
  }
  return true;
}

// Returns the distance from position to the end of the body, including any gap before it. With
// position 100, address 110 and one entry of length 4 that is 10 + 2 + 1 + 4 = 17. Called with
// position equal to the address, as Read does, it gives the plain size of the body.
int VActionList2EepBody::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int address = List.Ref->GetAddress();
  if (!VESAddr::IsSet(address)) return 0;
  image.NoteMeasuredPlace(*List.Ref, address, position);
  int result = address - position;
  if (!image.HasByte(source, address) || !image.HasByte(source, address + 1)) {
    image.FlagFault(missing);
    return std::max(result, 0) + 2;
  }
  result += 2;
  const int entries = image.GetByte(source, address);
  int p = address + 2;
  for (int i = 0; i < entries; ++i) {
    // Each byte is checked before it is used, so a count or length that runs past the present
    // bytes ends the walk with a fault and the size reached so far.
    if (!image.HasByte(source, p)) {
      image.FlagFault(missing);
      return result;
    }
    const int length = image.GetByte(source, p);
    ++result;
    ++p;
    for (int k = 0; k < length; ++k, ++p) {
      if (!image.HasByte(source, p)) {
        image.FlagFault(missing);
        return result;
      }
      ++result;
    }
  }
  return result;
}

bool VActionList2EepBody::Read(VConfigByteArray& image, int& position, int)
{
  VActionList& l = List;
  const int address = l.Ref->GetAddress();
  // No address stands for the default list, enabled and without actions, which is exactly the
  // state for which HasBody lets Write leave the body out.
  if (!VESAddr::IsSet(address)) {
    l.Flags = VActionList::FlagEnabled;
    l.FreeAll();
    MarkChanged(true);
    return false;
  }
  // Events whose lists are alike may point at one body in the device's memory.
  static const std::string kShared = "actionList";
  bool missing = false;
  // A refused place returns true, the error result, before flags or actions are touched.
  if (!image.MayPlace(*l.Ref, kShared, address, Measure(image, address, eeSourceShowing, missing), position)) return true;
  position = address;
  const int entries = image.GetShowingByte(position);
  l.Flags = image.GetShowingByte(position + 1);
  position += 2;
  // Resizing keeps the actions already in the slots, so one of the right type is refilled below
  // rather than replaced. Both arrays must get the same length, as other methods index them
  // together.
  l.Actions_.resize(size_t(entries), nullptr);
  l.AcceptedActions_.resize(size_t(entries), nullptr);
  l.FreeUnreferenced();
  bool error = false;
  for (int i = 0; i < entries; ++i) {
    const int length = image.GetShowingByte(position);
    const int type = image.GetShowingByte(position + 1);
    VAction*& slot = l.Actions_[size_t(i)];
    if (type >= 1 && type <= 3) {
      auto* kind = dynamic_cast<VActionWithUsers*>(slot);
      // A replaced action stays in the owning store for now; it may still be the accepted one of
      // this or another slot.
      if (!kind || kind->TypeByte() != type) slot = l.Adopt(l.NewAction(type));
    } else if (type != 0) {
      DebugNote("neznamy typ");
      error = true;
      break;
    }
    if (length == 0) {
      error = true;  // not even a type byte
    } else if (slot) {
      std::string record;
      // Offset 0 is the length and 1 the type, so the record starts at 2. Length 5 gives offsets 2
      // to 5, four bytes, of which the first two are the users' address checked below.
      for (int k = 2; k <= length; ++k) record += char(image.GetShowingByte(position + k));
      if (!slot->FromBytes(record)) error = true;
      else if (dynamic_cast<VActionWithUsers*>(slot) && !UsersWordHolds(image, l.Table(), record, position + 2))
        error = true;
    } else {
      error = true;  // type 0 on an empty slot
    }
    position += length + 1;
  }
  // Drops the actions replaced in the loop, except those the accepted array still needs for a
  // Revert.
  l.FreeUnreferenced();
  l.Accepted = false;
  l.MarkForRefresh();
  return error;
}

// ---------------------------------------------------------------------------------------------

VActionList::VActionList(VSetting* parent, uint16_t eventCode, VMostGlobalUserList& table, std::string captionKey,
                         int number, std::string namePattern)
    : VActionListP(parent), EventCode_(eventCode), Table_(table), CaptionKey(std::move(captionKey)), Number(number),
      NamePattern(std::move(namePattern)), Ref(std::make_unique<VActionList2EepRef>(*this)),
      Body(std::make_unique<VActionList2EepBody>(*this))
{
  const std::string name = FormatArgs(NamePattern, {Number});
  Ref->Name = "actionList-ref: " + name;
  Body->Name = "actionList-body: " + name;
}

VActionList::~VActionList()
{
  // The body reaches the reference through the list, so it goes first. Each dependant is taken out
  // of the vector before it is destroyed, so a call back into the list from its destructor no
  // longer finds it there. The actions go last, after the dependants that are told about them.
  Body.reset();
  Ref.reset();
  while (!Dependants.empty()) {
    std::unique_ptr<VActionListDependant> last = std::move(Dependants.back());
    Dependants.pop_back();
    last.reset();
  }
  FreeAll();
}

void VActionList::SetXmlNode(VZelXmlNode* node)
{
  // With a null node, LoadFromXml and SaveToXml do nothing and report success.
  XmlNode = node;
  if (node) node->SetRebuildOnLoad(true);
}

int VActionList::ActionCount() const
{
  return int(std::count_if(Actions_.begin(), Actions_.end(), [](VAction* a) { return a != nullptr; }));
}

// An empty but disabled list still needs a body, since otherwise it would be read back as enabled.
bool VActionList::HasBody() const { return Flags != FlagEnabled || ActionCount() > 0; }

// Not the opposite of HasBody: a disabled list with actions is empty here, yet its body is
// written.
bool VActionList::isEmpty() { return !(Flags & FlagEnabled) || ActionCount() == 0; }

std::string VActionList::GetCaption() const
{
  const std::string pattern = modelsvc::SuffixedText("EEPROM", CaptionKey, NamePattern);
  return CaptionText.empty() ? FormatArgs(pattern, {Number}) : FormatArgs(pattern, {CaptionText});
}

// Turns a visible row into a slot. With slots A, gap, B, row 1 gives slot 2, because a gap does
// not count n down. A negative or too large row gives -1.
int VActionList::ActionIndex(int n) const
{
  for (size_t i = 0; i < Actions_.size(); ++i)
    if (Actions_[i] && n-- == 0) return int(i);
  return -1;
}

void VActionList::AddDependant(std::unique_ptr<VActionListDependant> dependant)
{
  if (dependant) Dependants.push_back(std::move(dependant));
}

std::unique_ptr<VActionListDependant> VActionList::RemoveDependant(VActionListDependant* dependant)
{
  for (size_t i = 0; i < Dependants.size(); ++i) {
    if (Dependants[i].get() != dependant) continue;
    std::unique_ptr<VActionListDependant> owned = std::move(Dependants[i]);
    // The last dependant fills the hole, so the order of the rest may change. The caller receives
    // ownership, or null if the dependant was not found.
    Dependants[i] = std::move(Dependants.back());
    Dependants.pop_back();
    return owned;
  }
  return nullptr;
}

void VActionList::ActionRemoved(VAction* action)
{
  for (size_t i = 0; i < Dependants.size(); ++i) Dependants[i]->ActionRemoved(action);
}

// The index counts slots, gaps included, and is clamped to the array. The list takes ownership
// even on refusal: the action is then destroyed and null returned.
VAction* VActionList::InsertAction(int index, std::unique_ptr<VAction> action)
{
  if (!action) return nullptr;
  if (ActionCount() >= MaxActions) {
    TooManyActionsBox();
    return nullptr;
  }
  index = std::clamp(index, 0, int(Actions_.size()));
  VAction* a = Adopt(std::move(action));
  Actions_.insert(Actions_.begin() + index, a);
  // A null on the accepted side keeps the arrays aligned and marks the action as new, so that
  // Revert frees it.
  AcceptedActions_.insert(AcceptedActions_.begin() + index, nullptr);
  return a;
}

void VActionList::RemoveAction(VAction* action)
{
  auto it = std::find(Actions_.begin(), Actions_.end(), action);
  // The null test is needed because a search for null would find a gap.
  if (!action || it == Actions_.end()) return;
  *it = nullptr;
  // An action committed before must survive its removal, since the accepted array may still hold
  // it and Revert puts it back.
  if (!action->CommittedOnce()) Free(action);
}

// order[k] names the old row that moves to row k; gaps stay where they are. Slots A, gap, B, C
// with order 2, 0, 1 become C, gap, A, B.
void VActionList::ReorderRows(const std::vector<int>& order)
{
  std::vector<size_t> slots;
  for (size_t i = 0; i < Actions_.size(); ++i)
    if (Actions_[i]) slots.push_back(i);
  std::vector<int> sorted(order);
  std::sort(sorted.begin(), sorted.end());
  for (size_t k = 0; k < sorted.size(); ++k)
    if (sorted.size() != slots.size() || sorted[k] != int(k))
      throw std::logic_error("VActionList::ReorderRows: not a permutation of the rows");
  // The rows are copied first, as writing directly into the slots would overwrite actions still to
  // be moved.
  std::vector<VAction*> rows;
  for (size_t s : slots) rows.push_back(Actions_[s]);
  for (size_t k = 0; k < slots.size(); ++k) Actions_[slots[k]] = rows[size_t(order[k])];
}

// The returned pointer has to be put into one of the two arrays before the next FreeUnreferenced,
// which would otherwise destroy the action.
VAction* VActionList::Adopt(std::unique_ptr<VAction> action)
{
  Owned.push_back(std::move(action));
  return Owned.back().get();
}

void VActionList::Free(VAction* action)
{
  if (!action) return;
  // Slots are set to null, not erased, so the two arrays keep their lengths and callers can go on
  // looping over them.
  std::replace(Actions_.begin(), Actions_.end(), action, static_cast<VAction*>(nullptr));
  std::replace(AcceptedActions_.begin(), AcceptedActions_.end(), action, static_cast<VAction*>(nullptr));
  for (size_t i = 0; i < Owned.size(); ++i) {
    if (Owned[i].get() != action) continue;
    std::unique_ptr<VAction> gone = std::move(Owned[i]);
    Owned.erase(Owned.begin() + long(i));
    return;  // freed here, after the arrays no longer hold it
  }
}

void VActionList::FreeAll()
{
  Actions_.clear();
  AcceptedActions_.clear();
  FreeUnreferenced();
}

void VActionList::FreeUnreferenced()
{
  // Going backwards, an erased entry does not shift those still to be visited. The size is checked
  // again in case destroying one action removed others too.
  for (size_t i = Owned.size(); i-- > 0;) {
    if (i >= Owned.size()) continue;
    VAction* a = Owned[i].get();
    if (!Contains(Actions_, a) && !Contains(AcceptedActions_, a)) Free(a);
  }
}

void VActionList::Compact()
{
  size_t out = 0;
  for (size_t i = 0; i < Actions_.size(); ++i) {
    // A slot goes only when both sides are empty; a removed action awaiting Accept or Revert keeps
    // its slot. Both arrays must already have the same length.
    if (!Actions_[i] && !AcceptedActions_[i]) continue;
    Actions_[out] = Actions_[i];
    AcceptedActions_[out] = AcceptedActions_[i];
    ++out;
  }
  Actions_.resize(out);
  AcceptedActions_.resize(out);
}

// The numbers are the type bytes of the image entries. Any other type gives null, so callers check
// the type before adopting the result.
std::unique_ptr<VAction> VActionList::NewAction(int type)
{
  switch (type) {
  case 1: return std::make_unique<VActionSMS>(*this, Table_);
  case 2: return std::make_unique<VActionDTMF>(*this, Table_);
  case 3: return std::make_unique<VActionDomino>(*this, Table_);
  default: return nullptr;
  }
}

bool VActionList::TakesPartInPass(int pass)
{
  // Both passes would change the working or accepted actions while the picker is open on screen,
  // so the list sits them out.
  if ((pass == spRevertAndShow || pass == spAcceptAndShow) && g_pickerState && g_pickerState->PickerShown())
    return false;
  return VActionListP::TakesPartInPass(pass);
}

bool VActionList::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  // The compound OR does not short-circuit, so a dependant runs its pass even when a change is
  // already known.
  for (size_t i = 0; i < Dependants.size(); ++i)
    if (Dependants[i]->TakesPartInPass(pass)) changed |= Dependants[i]->DoPass(pass);
  return changed;
}

void VActionList::Refresh()
{
  for (size_t i = 0; i < Dependants.size(); ++i) Dependants[i]->Refresh();
  VActionListP::Refresh();
}

bool VActionList::Accept()
{
  bool changed = false;
  if (Flags != AcceptedFlags) {
    AcceptedFlags = Flags;
    changed = true;
  }
  if (Actions_.size() != AcceptedActions_.size()) {
    DebugNote("mezery maji byt vyplnene nily");
    AcceptedActions_.resize(Actions_.size(), nullptr);
    FreeUnreferenced();
    changed = true;
  }
  for (size_t i = 0; i < AcceptedActions_.size(); ++i) {
    // Searches the whole array instead of comparing the same slot, because a reordered action sits
    // elsewhere and must not be freed.
    if (AcceptedActions_[i] && !Contains(Actions_, AcceptedActions_[i])) {
      Free(AcceptedActions_[i]);
      changed = true;
    }
  }
  for (size_t i = 0; i < Actions_.size(); ++i) {
    // Compared before copying, so a mere change of order counts as a change too.
    if (AcceptedActions_[i] != Actions_[i]) changed = true;
    AcceptedActions_[i] = Actions_[i];
    if (Actions_[i]) changed |= Actions_[i]->Accept();
  }
  Compact();
  return changed;
}

bool VActionList::Revert()
{
  bool changed = false;
  if (Flags != AcceptedFlags) {
    Flags = AcceptedFlags;
    changed = true;
  }
  if (Actions_.size() != AcceptedActions_.size()) {
    DebugNote("mezery maji byt vyplnene nily");
    Actions_.resize(AcceptedActions_.size(), nullptr);
    FreeUnreferenced();
    changed = true;
  }
  for (size_t i = 0; i < Actions_.size(); ++i) {
    // Actions added since the last Accept are freed here, before the copy below overwrites the
    // only array slot that holds them.
    if (Actions_[i] && !Contains(AcceptedActions_, Actions_[i])) {
      Free(Actions_[i]);
      changed = true;
    }
  }
  for (size_t i = 0; i < Actions_.size(); ++i) {
    if (Actions_[i] != AcceptedActions_[i]) changed = true;
    // Brings back removed actions and the old order together; each action then restores its own
    // content.
    Actions_[i] = AcceptedActions_[i];
    if (Actions_[i]) changed |= Actions_[i]->Revert();
  }
  Compact();
  return changed;
}

bool VActionList::LoadFromXml()
{
  if (!XmlNode) return true;
  ReportUnplaced(*XmlNode, {"id", "Enabled"}, {"SMS", "DTMF", "DOMINO"});
  // The writer writes "1" or "0"; any other value is told and the list keeps its default, never a guess.
  const std::string enabled = XmlNode->GetAttribute("Enabled", "1");
  if (enabled == "1" || enabled == "0")
    Flags = uint8_t(enabled == "1" ? (Flags | FlagEnabled) : (Flags & ~FlagEnabled));
  else
    ReportLoadProblem(TLoadProblem::lpValue, XmlNode->GetPath() + "/@Enabled", XmlNode->GetAttributeUtf8("Enabled"));
  FreeAll();
  bool allLoaded = true;
  bool cut = false;
  for (int i = 0; i < XmlNode->GetChildCount(); ++i) {
    VZelXmlNode* child = XmlNode->GetChild(i);
    const std::string name = child->GetUpperName();
    const int type = name == "SMS" ? 1 : name == "DTMF" ? 2 : name == "DOMINO" ? 3 : 0;
    if (!type) continue;
    // Surplus actions are skipped and noted, so the box appears once after the loop, however many
    // were left out.
    if (int(Actions_.size()) >= MaxActions) {
      cut = true;
      continue;
    }
    VAction* a = Adopt(NewAction(type));
    Actions_.push_back(a);
    // An action that fails to load stays in the list, and the rest are still loaded; the failure
    // only holds back the change notice at the end.
    allLoaded &= a->LoadFromXml(*child);
  }
  // With nothing on the accepted side, the loaded actions count as new until Accept.
  AcceptedActions_.assign(Actions_.size(), nullptr);
  if (cut) TooManyActionsBox();
  if (allLoaded) BaseChildChanged(false);
  return true;
}

bool VActionList::SaveToXml()
{
  if (!XmlNode) return true;
  ClearUnplaced(*XmlNode, {"id", "Enabled"});
  // Only the enabled bit goes to XML; loading leaves the other bits of the flags as they are.
  XmlNode->SetAttribute("Enabled", (Flags & FlagEnabled) ? "1" : "0", true);
  for (VAction* a : Actions_)
    if (a) a->SaveToXml(*XmlNode);
  return true;
}
