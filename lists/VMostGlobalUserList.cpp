/*
 * Keeps the device's users and the subsets that name them, and carries both between memory, XML
 * and the byte image. Subset members are positions in the user vector, so whatever erases or
 * reorders users has to keep the member lists in step. Users and subsets hold accepted copies
 * beside the current values, and Accept, Revert and DiffersFromAccepted work between the two.
 * Users must be loaded from XML before the subsets, because the load leaves the id-to-position
 * order that subset loading looks up. Write lays out user records, then rights blocks, then subset
 * records, noting addresses as it goes; Read turns those addresses back into positions.
 */
#include "lists/VMostGlobalUserList.h"

#include "platform/CodePage.h"
#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelUtils.h"
#include "lists/MemberIndex.h"
#include "lists/UserPlaces.h"
#include "lists/VPhoneList.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/ValueCodings.h"
#include "model/XmlNodeElement.h"
#include "platform/Registry.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// Bytes of rights, by variant (row) and rights group (column). Variant 2, group 2 gives 13 bytes.
// GroupSize uses the last row for variant 4 and for higher ones.
constexpr int kGroupSizes[5][5] = {
    {0, 0, 0, 0, 0}, {11, 4, 3, 0, 3}, {11, 8, 13, 2, 3}, {0, 0, 0, 0, 0}, {11, 8, 20, 0, 3}};

// Used by FirstUserCode when the registry gives no code or one that fails its check.
const char* const kDefaultFirstCode = "9573";

std::string UserText(const std::string& key, const char* def)
{
  return modelsvc::SuffixedText("EEPROM", key, def);
}

std::string SubsetTooLongText()
{
  return FormatArgs(UserText("UserSubsetTooLong", "Jeden ze seznamů uživatelů má víc než %1 členů; zařízení jich "
                                                  "pojme nejvýš %1."),
                    {VMostGlobalUserList::MaxSubsetMembers});
}

std::string TableTooLongText()
{
  return FormatArgs(UserText("UserTableTooLong", "Tabulka uživatelů je delší než %1 bajtů nebo má víc než %1 "
                                                 "uživatelů."),
                    {VMostGlobalUserList::MaxWord});
}

// Stores bytes while laying out, or only checks them while measuring; remembers whether a value
// did not fit its byte or word, or the table outgrew what its length word can say (nothing is
// stored beyond that, so a runaway table cannot grow the image).
struct LayoutWriter {
  VConfigByteArray& image;
  bool measureOnly;
  // First position that may not be written. Positions at or beyond it set overflow, whether the
  // pass measures or stores.
  int limit;
  bool overflow = false;

  void Store(int pos, uint8_t value)
  {
    if (pos >= limit) overflow = true;
    else if (!measureOnly) image.setShowingByte(pos, value);
  }
  void Byte(int pos, int value)
  {
    // An out-of-range value still stores its low byte so that the layout keeps its shape; the
    // overflow flag then makes Write fail as a whole.
    if (value < 0 || value > 255) overflow = true;
    Store(pos, uint8_t(value));
  }
  void Word(int pos, int value)
  {
    if (value < 0 || value > VMostGlobalUserList::MaxWord) overflow = true;
    // Low byte first: 0x1234 is stored as 0x34, then 0x12. RegionReader::Word reads in the same
    // order.
    Store(pos, uint8_t(value & 0xFF));
    Store(pos + 1, uint8_t((value >> 8) & 0xFF));
  }
  // A length byte and the text; the caller has cut the text to what its format allows.
  void String(int& pos, const std::string& text)
  {
    // The length has one byte, so a text longer than 255 bytes sets overflow here.
    Byte(pos, int(text.size()));
    for (size_t i = 0; i < text.size(); ++i) Store(pos + 1 + int(i), uint8_t(text[i]));
    pos += 1 + int(text.size());
  }
};

// Reads from the showing image inside the table's region; anything reaching beyond it is an error.
struct RegionReader {
  VConfigByteArray& image;
  int end;
  bool error = false;

  int Byte(int pos)
  {
    // Past the region a zero is returned and the error flag stays set, so loops driven by read
    // values must test the flag as well as the value.
    if (pos >= end) {
      error = true;
      return 0;
    }
    return image.GetShowingByte(pos);
  }
  int Word(int pos) { return Byte(pos) | Byte(pos + 1) << 8; }
  std::string String(int& pos)
  {
    const int length = Byte(pos);
    std::string text;
    // A text may end exactly at the region's end. A longer one moves the position to the end, so
    // nothing after it is read as if it were a field.
    if (pos + 1 + length > end) {
      error = true;
      pos = end;
      return text;
    }
    for (int i = 0; i < length; ++i) text += char(image.GetShowingByte(pos + 1 + i));
    pos += 1 + length;
    return text;
  }
};

std::string Cut(const std::string& text, size_t length) { return text.substr(0, std::min(text.size(), length)); }

bool CopyMembers(std::vector<int32_t>& to, const std::vector<int32_t>& from)
{
  // The result says whether anything changed, which Accept and Revert add up for their callers.
  if (to == from) return false;
  to = from;
  return true;
}

template <class T> bool SetIfDiffers(T& target, const T& source)
{
  // Callers combine the result with |=, not ||, so the assignment still runs once an earlier field
  // has changed.
  if (target == source) return false;
  target = source;
  return true;
}

// User texts are device texts: in the device's code page, whatever the interface's language.
std::u16string ToWide(const std::string& ansi) { return CodePageToWide(ansi, kDeviceCodePage); }

// An attribute as the device will hold it (LoadedDeviceAttribute).
std::string LoadedUserText(const VZelXmlNode& e, const char* name) { return LoadedDeviceAttribute(e, name); }

} // namespace

// Overwrites the group's bytes from the front with comma-separated hex values: "0A,FF" gives 10
// and 255. A shorter text leaves the remaining bytes at their previous values and still counts as
// Whole; values beyond the group's size are checked but dropped, giving Cut. On Unreadable the
// first bytes may already be overwritten, so the caller should pass a copy.
TRightsRead ReadRightsText(const std::string& text, std::vector<uint8_t>& group)
{
  size_t next = 0;
  int pos = 0;
  bool cut = false;
  while (pos < int(text.size())) {
    const int start = pos;
    const int n = NextIntegerBase(pos, text, -1, 16);
    const bool separator = pos == int(text.size()) || text[size_t(pos)] == ',';
    if (pos == start || n < 0 || n > 255 || !separator) return TRightsRead::Unreadable;
    if (next < group.size()) group[next++] = uint8_t(n);
    else cut = true;
    ++pos;  // the separator
  }
  return cut ? TRightsRead::Cut : TRightsRead::Whole;
}

// Writes the form that ReadRightsText accepts; an empty group gives an empty text.
std::string RightsText(const std::vector<uint8_t>& group)
{
  std::string text;
  for (size_t i = 0; i < group.size(); ++i) {
    if (i) text += ',';
    text += BytesToHex(std::string(1, char(group[i])));
  }
  return text;
}

// While there is room a "1" is appended, so "9573" becomes "95731". At full length the code counts
// up like a decimal counter: a final 9 turns to 0 and carries left, so an ending of 199 becomes
// 200, and a code of nines only wraps to zeros.
std::string NextUserCode(const std::string& code)
{
  if (int(code.size()) < VMostGlobalUserList::MaxCodeLength) return code + "1";
  std::string next = code;
  for (int i = int(next.size()) - 1; i >= 0; --i) {
    if (next[i] >= '0' && next[i] <= '8') {
      ++next[i];
      break;
    }
    next[i] = '0';
  }
  return next;
}

std::string FirstUserCode()
{
  std::string code = kDefaultFirstCode;
  // The current user's value is read second and so overrides the machine-wide one.
  for (platform::RootKey root : {platform::RootKey::HKEY_LOCAL_MACHINE, platform::RootKey::HKEY_CURRENT_USER}) {
    platform::Registry registry(root);
    if (!registry.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Project")) continue;
    if (auto value = registry.ReadString("FirstUserCode")) code = *value;
  }
  // Only the value that won is checked. If it fails, the built-in code is returned, even when the
  // other root held a usable one.
  const bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (code.empty() || int(code.size()) > VMostGlobalUserList::MaxCodeLength || !digits) {
    DebugNote("FirstUserCode: not 1 to 20 digits: " + code);
    return kDefaultFirstCode;
  }
  return code;
}

// ---------------------------------------------------------------------------------------------

VMostGlobalUserList::VMostGlobalUserList(uint8_t variant, VSetting* parent)
    : VSetting(parent), Variant_(variant), Eep(std::make_unique<VMostGlobalUserList2Eep>(*this))
{
}

VMostGlobalUserList::~VMostGlobalUserList()
{
  // Bindings go in reverse order of adding. Each is taken out of the vector before it is
  // destroyed, so its destructor cannot find itself there through RemoveBinding.
  while (!Bindings.empty()) {
    std::unique_ptr<VSetting> last = std::move(Bindings.back());
    Bindings.pop_back();
    last.reset();
  }
  // Owners may outlive the table. An index of -1 tells them they are no longer registered;
  // VKX6UserList, for one, then skips UnregisterSubset in its destructor.
  for (TMostGlobalSubset& s : Subsets_)
    if (s.Owner) s.Owner->SetSubsetIndex(-1);
}

int VMostGlobalUserList::GroupSize(uint8_t variant, int group)
{
  // A group out of range has size 0, so callers end up with an empty row.
  if (group < 0 || group >= TMostGlobalUser::GroupCount) return 0;
  return kGroupSizes[std::min<int>(variant, 4)][group];
}

// The word that points at a user's rights exists only in the code-first record, so both questions
// have one answer.
bool VMostGlobalUserList::HasRights() const { return CodeFirst(); }

void VMostGlobalUserList::SetXmlNode(VZelXmlNode* node)
{
  XmlNode = node;
  if (node) {
    node->SetKeyAttribute("id");
    node->SetRebuildOnLoad(true);
  }
}

// The pointer leads into a vector: RegisterSubset, CompactSubsets and Read can make it dangle, so
// fetch it anew after them. A bad index gives null and a debug note.
TMostGlobalSubset* VMostGlobalUserList::Subset(int index)
{
  if (index < 0 || index >= int(Subsets_.size())) {
    DebugNote("VMostGlobalUserList: no subset " + std::to_string(index));
    return nullptr;
  }
  return &Subsets_[size_t(index)];
}

// The returned index is not permanent. CompactSubsets may move the entry and then reports the new
// index through SetSubsetIndex.
int VMostGlobalUserList::RegisterSubset(IMostGlobalSubsetOwner* owner)
{
  TMostGlobalSubset s;
  s.Owner = owner;
  Subsets_.push_back(std::move(s));
  return int(Subsets_.size()) - 1;
}

void VMostGlobalUserList::UnregisterSubset(int index, IMostGlobalSubsetOwner* owner)
{
  TMostGlobalSubset* s = Subset(index);
  if (!s) return;
  if (s->Owner != owner) DebugNote("VMostGlobalUserList.UnregisterSubset: owner does not match");
  // The slot stays, now without an owner, so the other owners' indexes remain valid until
  // CompactSubsets closes the gap.
  s->Owner = nullptr;
}

// Read appends the image's records as entries without an owner, while an owned entry carries the
// address its own word pointed at. This matches the two by address and copies the members. Several
// owned subsets may share one address, because Write stores equal lists once.
void VMostGlobalUserList::TakeSubsetFromImage(int index)
{
  TMostGlobalSubset* s = Subset(index);
  if (!s || !s->Owner) return;
  // A record the image does not hold leaves the subset empty: the image is what the device has.
  std::vector<int32_t> members;
  for (const TMostGlobalSubset& r : Subsets_) {
    if (r.Owner || r.ImageAddress != s->ImageAddress || !VESAddr::IsSet(s->ImageAddress)) continue;
    for (int32_t m : r.Members)
      if (m != TMostGlobalSubset::Unresolved) members.push_back(m);
    break;
  }
  // Runs without a match too, which is how the subset becomes empty.
  s->Members = std::move(members);
}

bool VMostGlobalUserList::HoldsRecordAt(int address) const
{
  // Only entries without an owner count as records; an owned entry holds merely the address it
  // wants to find.
  return std::any_of(Subsets_.begin(), Subsets_.end(),
                     [&](const TMostGlobalSubset& r) { return !r.Owner && r.ImageAddress == address; });
}

void VMostGlobalUserList::AddBinding(std::unique_ptr<VSetting> binding)
{
  // The table owns the binding from here on and runs its passes and refreshes; null is ignored.
  if (binding) Bindings.push_back(std::move(binding));
}

// Hands ownership back to the caller, or returns null when the binding is not in the table.
std::unique_ptr<VSetting> VMostGlobalUserList::RemoveBinding(VSetting* binding)
{
  for (size_t i = 0; i < Bindings.size(); ++i) {
    if (Bindings[i].get() != binding) continue;
    std::unique_ptr<VSetting> owned = std::move(Bindings[i]);
    Bindings.erase(Bindings.begin() + long(i));
    return owned;
  }
  return nullptr;
}

// Marks the user instead of erasing the entry. Accept erases marked users without touching the
// member lists, so those are adjusted here already. Only the current lists change; the accepted
// and saved ones stay.
bool VMostGlobalUserList::DeleteUser(int index)
{
  // The id order kept from the last load describes the table as loaded and no longer fits after a
  // deletion.
  LoadedPlaces = {};
  bool anyChanged = false;
  for (TMostGlobalSubset& s : Subsets_) {
    anyChanged |= DropDeletedUser(s.Members, index);
  }
  // Owners are told only after every list has been adjusted, so a callback that looks at another
  // subset sees it up to date. Going by index, which NotifySubsetOwner checks again, leaves no
  // iterator to dangle if a callback alters the list.
  for (int i = 0; i < int(Subsets_.size()); ++i) NotifySubsetOwner(i);
  if (index >= 0 && index < int(Users_.size())) Users_[size_t(index)].Deleted = true;
  return anyChanged;
}

void VMostGlobalUserList::NotifySubsetOwner(int index)
{
  if (index < 0 || index >= int(Subsets_.size())) return;
  if (IMostGlobalSubsetOwner* owner = Subsets_[size_t(index)].Owner) owner->SubsetChanged();
}

// Sizes the rows for this variant and sets each byte to 255, in the current and the accepted copy
// alike. Read depends on the sizes, since it fills no more bytes than a row already has.
void VMostGlobalUserList::InitRights(int index)
{
  if (index < 0 || index >= int(Users_.size())) return;
  TMostGlobalUser& u = Users_[size_t(index)];
  for (int g = 0; g < TMostGlobalUser::GroupCount; ++g) {
    u.Rights[size_t(g)].assign(size_t(GroupSize(g)), 255);
    u.AcceptedRights[size_t(g)].assign(size_t(GroupSize(g)), 255);
  }
}

bool VMostGlobalUserList::SubsetDiffers(int index)
{
  TMostGlobalSubset* s = Subset(index);
  // The order of members counts: {1,2} differs from {2,1}. An unknown index reports no difference.
  return s && s->Members != s->AcceptedMembers;
}

bool VMostGlobalUserList::AcceptSubset(int index)
{
  TMostGlobalSubset* s = Subset(index);
  return s && CopyMembers(s->AcceptedMembers, s->Members);
}

bool VMostGlobalUserList::RevertSubset(int index)
{
  TMostGlobalSubset* s = Subset(index);
  return s && CopyMembers(s->Members, s->AcceptedMembers);
}

void VMostGlobalUserList::SaveSubset(int index)
{
  // The saved list is a third copy, independent of the accepted one; RestoreSubset brings it back
  // without accepting anything.
  if (TMostGlobalSubset* s = Subset(index)) s->SavedMembers = s->Members;
}

void VMostGlobalUserList::RestoreSubset(int index)
{
  if (TMostGlobalSubset* s = Subset(index)) s->Members = s->SavedMembers;
}

TMostGlobalTableState VMostGlobalUserList::TakeState() const
{
  TMostGlobalTableState state{Users_, {}};
  // The owner is stored with the lists so that PutBackState can tell whether a slot still belongs
  // to the same subset.
  for (const TMostGlobalSubset& s : Subsets_) state.Subsets.push_back({s.Owner, s.AcceptedMembers, s.Members, s.SavedMembers});
  return state;
}

void VMostGlobalUserList::PutBackState(const TMostGlobalTableState& state)
{
  // The user table is replaced as a whole, while a subset registered since the state was taken
  // keeps its present lists.
  Users_ = state.Users;
  for (size_t i = 0; i < std::min(state.Subsets.size(), Subsets_.size()); ++i) {
    const TMostGlobalTableState::SubsetLists& kept = state.Subsets[i];
    TMostGlobalSubset& s = Subsets_[i];
    // Slots can change hands when subsets are unregistered or compacted; lists are put back only
    // under the owner they were taken from.
    if (s.Owner != kept.Owner) continue;
    s.AcceptedMembers = kept.AcceptedMembers;
    s.Members = kept.Members;
    s.SavedMembers = kept.SavedMembers;
  }
  MarkForRefresh();
}

std::optional<int> VMostGlobalUserList::PlaceOfId(int64_t id) const
{
  // The order from the last load is used only while its size matches the table. Otherwise the id
  // is taken as a position: with three users, 0 to 2 are found and 3 is not.
  if (!LoadedPlaces.Order.empty() && LoadedPlaces.Order.size() == Users_.size()) return LoadedPlaces.PlaceOf(id);
  if (id >= 0 && id < int64_t(Users_.size())) return int(id);
  return std::nullopt;
}

bool VMostGlobalUserList::LoadSubsetFromXml(VZelXmlNode* node, int index)
{
  TMostGlobalSubset* s = Subset(index);
  if (!node || !s) return true;
  // The node replaces the list. Members are appended in file order, and Write later keeps that
  // order.
  s->Members.clear();
  bool cut = false;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    VZelXmlNode* child = node->GetChild(i);
    if (child->GetUpperName() != "USER") continue;
    ReportUnplaced(*child, {"id"}, {});
    const std::string where = child->GetPath() + "[id=" + child->GetAttribute("id") + "]";
    // A missing or unreadable id becomes -1, which lies outside the positions accepted by
    // PlaceOfId's fallback.
    const std::optional<int> place = PlaceOfId(WholeDecimalDef(child->GetAttribute("id", "-1"), -1));
    if (!place) {
      DebugNote("VMostGlobalUserList.LoadSubsetFromXml: no user " + child->GetAttribute("id"));
      ReportLoadProblem(TLoadProblem::lpElement, where, {});
      continue;
    }
    // A member given again would be written twice: the device would tell that user twice.
    if (std::find(s->Members.begin(), s->Members.end(), int32_t(*place)) != s->Members.end()) {
      ReportLoadProblem(TLoadProblem::lpTwice, where, {});
      continue;
    }
    // Duplicates were dropped above, so they use up no room. The flag lets a single message stand
    // for however many members are left out.
    if (int(s->Members.size()) >= MaxSubsetMembers) {
      cut = true;
      continue;
    }
    s->Members.push_back(int32_t(*place));
  }
  if (cut)
    modelsvc::AppBox(SubsetTooLongText(), MB_ICONWARNING);
  // Members left out are reported but do not fail the load.
  return true;
}

bool VMostGlobalUserList::SaveSubsetToXml(VZelXmlNode* node, int index)
{
  TMostGlobalSubset* s = Subset(index);
  if (!node || !s) return true;
  ClearUnplaced(*node, {});
  for (int32_t m : s->Members) {
    VZelXmlNode* child = node->AddChild("User");
    child->SetAttribute("id", std::to_string(m), true);
    // A member that points outside the table keeps its id in the file but has no name or phone to
    // go with it.
    if (m < 0 || m >= int(Users_.size())) continue;
    const TMostGlobalUser& u = Users_[size_t(m)];
    // These attributes only accompany the id; LoadSubsetFromXml finds the user by id alone.
    if (!u.Name.empty()) child->SetAttributeW("x-name", ToWide(u.Name), true);
    else if (!u.Phone.empty()) child->SetAttributeW("x-phone", ToWide(u.Phone), true);
  }
  return true;
}

// Starts from the first code and steps on until no accepted code equals it. With "95731" and
// "9573" accepted and "9573" as the first code, the second user forces "95731", the first then
// forces "957311", and that is returned.
std::string VMostGlobalUserList::NewUserCode() const
{
  std::string code = FirstUserCode();
  for (size_t i = 0; i < Users_.size();) {
    if (Users_[i].AcceptedCode == code) {
      code = NextUserCode(code);
      // The new candidate may equal the code of a user already passed, so the search starts over.
      i = 0;
    } else {
      ++i;
    }
  }
  return code;
}

// False only for a whole number outside 0 to 255, such as "300". Empty text or text with a rest
// that does not read gives 255, meaning no output, and true, so LoadUser scans the text itself to
// report that case.
bool VMostGlobalUserList::PulseFromXml(const std::string& text, int& value)
{
  int pos = 0;
  const int n = NextIntegerBase(pos, text, 256, 0);
  if (text.empty() || pos != int(text.size())) {
    value = 255;
    return true;
  }
  value = n;
  return n >= 0 && n <= 255;
}

std::string VMostGlobalUserList::PulseOutputToText(uint8_t value)
{
  // Outputs are shown counting from 1: value 0 gives "DOut 1", and 255 stands for none.
  return value == 255 ? std::string("-") : "DOut " + std::to_string(int(value) + 1);
}

uint8_t VMostGlobalUserList::TextToPulseOutput(const std::string& text)
{
  std::string rest = text;
  CutPrefix(rest, "DOut ");
  // The default of 256 turns text that is no number, including the "-" of PulseOutputToText, into
  // 255, meaning none. "DOut 1" gives 0; a number outside 1 to 256 throws.
  const int64_t n = WholeDecimalDef(rest, 256);
  if (n < 1 || n > 256) throw std::out_of_range("TextToPulseOutput: " + text);
  return uint8_t(n - 1);
}

bool VMostGlobalUserList::DoPass(int pass)
{
  // The table's own pass comes before its bindings. The binding's pass is called on the right of
  // |=, so it runs even when something has already changed.
  bool changed = DoOwnPass(pass);
  for (size_t i = 0; i < Bindings.size(); ++i)
    if (Bindings[i]->TakesPartInPass(pass)) changed |= Bindings[i]->DoPass(pass);
  return changed;
}

void VMostGlobalUserList::Refresh()
{
  // Bindings refresh before the table itself, the reverse of the order in DoPass.
  for (size_t i = 0; i < Bindings.size(); ++i) Bindings[i]->Refresh();
  VSetting::Refresh();
}

bool VMostGlobalUserList::DiffersFromAccepted()
{
  for (const TMostGlobalUser& u : Users_) {
    // A user never accepted counts as a difference even when the fields happen to equal their
    // accepted copies.
    if (!u.EverAccepted || u.Deleted != u.AcceptedDeleted || u.Phone != u.AcceptedPhone ||
        u.Prefix != u.AcceptedPrefix || u.Code != u.AcceptedCode || u.Name != u.AcceptedName ||
        u.CallPulse != u.AcceptedCallPulse || u.Rights != u.AcceptedRights)
      return true;
  }
  // Subsets whose owner commits them are left to that owner, here as in Accept and Revert.
  for (const TMostGlobalSubset& s : Subsets_)
    if (!(s.Owner && s.Owner->CommitsOwnSubset()) && s.Members != s.AcceptedMembers) return true;
  return false;
}

bool VMostGlobalUserList::Accept()
{
  // Erasing marked users shifts positions, so the loaded id order is dropped first.
  LoadedPlaces = {};
  bool changed = false;
  // Going backwards keeps the indexes still to be visited valid after an erase.
  for (int i = int(Users_.size()) - 1; i >= 0; --i) {
    if (!Users_[size_t(i)].Deleted) continue;
    Users_.erase(Users_.begin() + i);
    changed = true;
  }
  for (TMostGlobalUser& u : Users_) {
    changed |= SetIfDiffers(u.AcceptedDeleted, u.Deleted);
    changed |= SetIfDiffers(u.AcceptedPhone, u.Phone);
    changed |= SetIfDiffers(u.AcceptedPrefix, u.Prefix);
    changed |= SetIfDiffers(u.AcceptedCode, u.Code);
    changed |= SetIfDiffers(u.AcceptedName, u.Name);
    changed |= SetIfDiffers(u.AcceptedCallPulse, u.CallPulse);
    changed |= SetIfDiffers(u.AcceptedRights, u.Rights);
    changed |= SetIfDiffers(u.EverAccepted, true);
  }
  for (int i = 0; i < int(Subsets_.size()); ++i) {
    const TMostGlobalSubset& s = Subsets_[size_t(i)];
    if (!(s.Owner && s.Owner->CommitsOwnSubset())) changed |= AcceptSubset(i);
  }
  return changed;
}

// Unlike DeleteUser, this adjusts all three lists, because Revert erases the user at once and the
// accepted and saved lists would otherwise hold stale positions.
void VMostGlobalUserList::ForgetUserInSubsets(int index)
{
  for (TMostGlobalSubset& s : Subsets_)
    for (std::vector<int32_t>* members : {&s.Members, &s.SavedMembers, &s.AcceptedMembers})
      DropDeletedUser(*members, index);
}

bool VMostGlobalUserList::RevertAndShow()
{
  // Only a revert the user asks for takes back a refused number; the rounds that put an unchanged
  // table back leave it red for Write to name.
  bool changed = false;
  for (TMostGlobalUser& u : Users_) changed |= SetIfDiffers(u.RefusedPhone, std::string());
  // The base call stands on the left of || so that it runs even if a refused number has already
  // set the flag.
  return VSetting::RevertAndShow() || changed;
}

bool VMostGlobalUserList::Revert()
{
  bool changed = false;
  // A user never accepted has no accepted values to return to and is removed. The lists are
  // adjusted before each erase, and going backwards keeps the lower indexes valid.
  for (int i = int(Users_.size()) - 1; i >= 0; --i) {
    if (Users_[size_t(i)].EverAccepted) continue;
    ForgetUserInSubsets(i);
    Users_.erase(Users_.begin() + i);
    changed = true;
  }
  for (TMostGlobalUser& u : Users_) {
    changed |= SetIfDiffers(u.Deleted, u.AcceptedDeleted);
    changed |= SetIfDiffers(u.Phone, u.AcceptedPhone);
    changed |= SetIfDiffers(u.Prefix, u.AcceptedPrefix);
    changed |= SetIfDiffers(u.Code, u.AcceptedCode);
    changed |= SetIfDiffers(u.Name, u.AcceptedName);
    changed |= SetIfDiffers(u.CallPulse, u.AcceptedCallPulse);
    changed |= SetIfDiffers(u.Rights, u.AcceptedRights);
  }
  // Comes after the removals, so the accepted lists copied back already match the shortened table.
  for (int i = 0; i < int(Subsets_.size()); ++i) {
    const TMostGlobalSubset& s = Subsets_[size_t(i)];
    if (!(s.Owner && s.Owner->CommitsOwnSubset())) changed |= RevertSubset(i);
  }
  return changed;
}

bool VMostGlobalUserList::LoadUser(VZelXmlNode& e, int ordinal, TMostGlobalUser& u) const
{
  // Rights the file does not mention stay at 255, with the accepted copy made equal.
  for (int g = 0; g < TMostGlobalUser::GroupCount; ++g) {
    u.Rights[size_t(g)].assign(size_t(GroupSize(g)), 255);
    u.AcceptedRights[size_t(g)] = u.Rights[size_t(g)];
  }
  u.Name = LoadedUserText(e, "name");
  u.Phone = LoadedPhoneText(e.GetAttributeUtf8("phone"), e.GetPath() + "/@phone");
  u.Prefix = LoadedUserText(e, "prefix");
  u.Code = LoadedDigitCode(LoadedUserText(e, "code"), e.GetPath() + "/@code", MaxCodeLength);
  // A missing attribute reads as "$FF", that is 255 or no output, and raises no report.
  const std::string pulseText = e.GetAttribute("prozvoneni", "$FF");
  int pulse = 255;
  // Not a number at all: told, not read as "none".
  int end = 0;
  NextIntegerBase(end, pulseText, 256, 0);
  if (pulseText.empty() || end != int(pulseText.size()))
    ReportLoadProblem(TLoadProblem::lpValue, e.GetPath() + "/@prozvoneni", e.GetAttributeUtf8("prozvoneni"));
  if (!PulseFromXml(pulseText, pulse)) {
    modelsvc::AppBox(FormatArgs(UserText("UserXmlBadPulse", "Uživatel č. %1 má neplatný výstup pro prozvonění "
                                                            "('prozvoneni' = %2), povoleno je 0 až 255."),
                                {ordinal, pulseText}),
                     MB_ICONERROR);
    // One bad pulse makes LoadFromXml give up the whole load with the table untouched.
    return false;
  }
  // A table without call pulses gives none to the device: the file's is told, not kept unseen.
  if (pulse != 255 && !HasCallPulse()) {
    ReportLoadProblem(TLoadProblem::lpElement, e.GetPath() + "/@prozvoneni", pulseText);
    pulse = 255;
  }
  u.CallPulse = uint8_t(pulse);
  std::array<bool, TMostGlobalUser::GroupCount> given{};
  for (int k = 0; k < e.GetChildCount(); ++k) {
    VZelXmlNode* r = e.GetChild(k);
    if (r->GetUpperName() != "RIGHTS") continue;
    const int64_t group = WholeDecimalDef(r->GetAttribute("group", "-1"), -1);
    const std::string where = r->GetPath() + "[group=" + r->GetAttribute("group") + "]";
    if (group < 0 || group >= TMostGlobalUser::GroupCount) {
      ReportLoadProblem(TLoadProblem::lpElement, where, {});
      continue;
    }
    ReportUnplaced(*r, {"group"}, {});
    // A row given again does not overrule the first, as no other item of a file does.
    if (std::exchange(given[size_t(group)], true)) {
      ReportLoadProblem(TLoadProblem::lpTwice, where, {});
      continue;
    }
    // Works on a copy, since ReadRightsText may change some bytes before it meets one it cannot
    // read.
    std::vector<uint8_t> row = u.Rights[size_t(group)];
    switch (ReadRightsText(r->GetText(), row)) {
    case TRightsRead::Whole: u.Rights[size_t(group)] = row; break;
    case TRightsRead::Cut:
      u.Rights[size_t(group)] = row;
      ReportLoadProblem(TLoadProblem::lpCut, where, r->GetTextUtf8());
      break;
    // A byte that does not read would shift every later right onto another: the row keeps its default.
    case TRightsRead::Unreadable: ReportLoadProblem(TLoadProblem::lpValue, where, r->GetTextUtf8()); break;
    }
  }
  return true;
}

bool VMostGlobalUserList::LoadFromXml()
{
  if (!XmlNode) return true;
  // Read everything first, so that a faulty file leaves the table as it was.
  std::vector<TMostGlobalUser> loaded;
  std::vector<std::optional<int64_t>> ids;
  std::vector<std::string> idPaths, idTexts;
  ReportUnplaced(*XmlNode, {}, {"User"});
  for (int i = 0; i < XmlNode->GetChildCount(); ++i) {
    VZelXmlNode* e = XmlNode->GetChild(i);
    if (e->GetUpperName() != "USER") continue;
    ReportUnplaced(*e, {"id", "name", "phone", "prefix", "code", "prozvoneni"}, {"rights"});
    // The user count goes into a two-byte word of the image, so more users than that are refused.
    if (int(loaded.size()) >= MaxWord) {
      modelsvc::AppBox(TableTooLongText(), MB_ICONERROR);
      return false;
    }
    TMostGlobalUser u;
    if (!LoadUser(*e, int(loaded.size()), u)) return false;
    loaded.push_back(std::move(u));
    idPaths.push_back(e->GetPath() + "/@id");
    idTexts.push_back(e->GetAttributeUtf8("id"));
    // The lookup tells an absent id from an empty one, which the attribute's text alone would not
    // show.
    int at = 0, length = 0, offset = 0;
    ids.push_back(LoadedUserId(e->LocateAttribute("id", at, length, offset) != VZelXmlNode::AttrAbsent,
                               e->GetAttribute("id"), idPaths.back(), idTexts.back()));
  }
  TUserPlaces places = PlaceUsersById(ids, MaxWord);
  ReportUserPlaces(places, idPaths, idTexts);
  // Passing each old user through DeleteUser takes it out of the subsets and notifies their
  // owners; the old positions would otherwise point at unrelated new users.
  for (int i = int(Users_.size()) - 1; i >= 0; --i) DeleteUser(i);
  Users_.clear();
  for (int k : places.Order) Users_.push_back(std::move(loaded[size_t(k)]));
  // Set only now, because DeleteUser above clears it. Subsets loaded afterwards use it to find
  // users by the ids in the file.
  LoadedPlaces = std::move(places);
  ChildChanged(this, false);
  Accepted = false;
  MarkForRefresh();
  return true;
}

bool VMostGlobalUserList::SaveToXml()
{
  if (!XmlNode) return true;
  ClearUnplaced(*XmlNode, {});
  for (size_t i = 0; i < Users_.size(); ++i) {
    const TMostGlobalUser& u = Users_[i];
    VZelXmlNode* e = XmlNode->AddChild("User");
    // The id is the position, the same number that SaveSubsetToXml writes for a member, so the two
    // sections agree when saved from the same table.
    e->SetAttribute("id", std::to_string(i), true);
    e->SetAttributeW("name", ToWide(u.Name), true);
    e->SetAttributeW("phone", ToWide(u.Phone), true);
    e->SetAttributeW("prefix", ToWide(u.Prefix), true);
    e->SetAttributeW("code", ToWide(u.Code), true);
    e->SetAttribute("prozvoneni", "$" + BytesToHex(std::string(1, char(u.CallPulse))), true);
    for (int g = 0; g < TMostGlobalUser::GroupCount; ++g) {
      // Groups that have no bytes in this variant get no element.
      if (u.Rights[size_t(g)].empty()) continue;
      VZelXmlNode* r = e->AddChild("rights");
      r->SetAttribute("group", std::to_string(g), true);
      r->SetText(RightsText(u.Rights[size_t(g)]));
    }
  }
  return true;
}

// Drops entries without an owner, whether unregistered or left by an earlier Read, and closes the
// gaps. With owners A, none, B, the entry of B moves from 2 to 1 and B is told. Pointers obtained
// from Subset are invalid afterwards.
void VMostGlobalUserList::CompactSubsets()
{
  std::vector<TMostGlobalSubset> kept;
  kept.reserve(Subsets_.size());
  for (size_t i = 0; i < Subsets_.size(); ++i) {
    if (!Subsets_[i].Owner) continue;
    const int newIndex = int(kept.size());
    kept.push_back(std::move(Subsets_[i]));
    if (newIndex != int(i)) kept.back().Owner->SetSubsetIndex(newIndex);
  }
  Subsets_ = std::move(kept);
}

// ---------------------------------------------------------------------------------------------

bool VMostGlobalUserList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  VMostGlobalUserList& t = Table;
  // The table starts with its total length, known only at the end; two bytes are skipped here and
  // filled last.
  const int start = position;
  LayoutWriter w{image, measureOnly, start + VMostGlobalUserList::MaxWord + 1};
  position += 2;
  w.Word(position, int(t.Users_.size()));
  position += 2;

  for (TMostGlobalUser& u : t.Users_) {
    // Remembered because the subset records further on refer to users by this address.
    u.ImageAddress = position;
    bool phoneError = false;
    const std::string phone = EncodePhonePdu(u.Phone, phoneError);
    if (t.CodeFirst()) {
      w.String(position, Cut(u.Code, VMostGlobalUserList::MaxCodeLength));
      // For now this is where the rights word lies; the pass over the rights below fills the word
      // and replaces this value with the block's address.
      u.RightsAddress = position;
      position += 2;
      w.String(position, phone);
      w.String(position, Cut(u.Prefix, VMostGlobalUserList::MaxTextLength));
      w.String(position, Cut(u.Name, VMostGlobalUserList::MaxTextLength));
    } else {
      w.String(position, phone);
      w.String(position, Cut(u.Prefix, VMostGlobalUserList::MaxTextLength));
      w.String(position, Cut(u.Code, VMostGlobalUserList::MaxCodeLength));
      w.String(position, Cut(u.Name, VMostGlobalUserList::MaxTextLength));
    }
    if (t.HasCallPulse()) w.Byte(position++, u.CallPulse);
  }

  // Needs a second pass, because the blocks follow the last user record and their addresses are
  // unknown until all records are laid out.
  if (t.HasRights()) {
    for (size_t i = 0; i < t.Users_.size(); ++i) {
      TMostGlobalUser& u = t.Users_[i];
      const int wordAt = u.RightsAddress;
      size_t j = 0;
      while (j < i && t.Users_[j].Rights != u.Rights) ++j;
      // Equal rights share the block of the first user that has them. That user's address is
      // already final, since it comes earlier in the loop.
      if (j < i) {
        u.RightsAddress = t.Users_[j].RightsAddress;
        w.Word(wordAt, u.RightsAddress);
        continue;
      }
      u.RightsAddress = position;
      w.Word(wordAt, position);
      // A block holds the number, length and bytes of each group and ends with 255. With groups of
      // 11, 4, 3, 0 and 3 bytes it takes 21 bytes of rights, 10 of headers and the end byte, 32 in
      // all.
      for (int g = 0; g < TMostGlobalUser::GroupCount; ++g) {
        const std::vector<uint8_t>& group = u.Rights[size_t(g)];
        w.Byte(position++, g);
        w.Byte(position++, int(group.size()));
        for (uint8_t b : group) w.Byte(position++, b);
      }
      w.Byte(position++, 255);
    }
  }

  // Comes before any subset address is set, so that records without an owner are not written out
  // again.
  t.CompactSubsets();
  std::vector<TMostGlobalSubset>& subsets = t.Subsets_;
  bool subsetTooLong = false;
  // An entry that is its own target gets a record; any other borrows the record of an earlier
  // entry with the same members in the same order. Lists {1,2}, {3}, {1,2} give targets 0, 1, 0,
  // and all empty subsets share one record.
  for (size_t d = 0; d < subsets.size(); ++d) subsets[d].MergeTarget = int32_t(d);
  for (size_t d = 0; d < subsets.size(); ++d) {
    if (subsets[d].MergeTarget != int32_t(d)) continue;
    for (size_t e = d + 1; e < subsets.size(); ++e)
      if (subsets[e].MergeTarget == int32_t(e) && subsets[e].Members == subsets[d].Members)
        subsets[e].MergeTarget = int32_t(d);
  }
  for (size_t d = 0; d < subsets.size(); ++d) {
    TMostGlobalSubset& s = subsets[d];
    if (s.MergeTarget != int32_t(d)) {
      // The target always has a lower index, so its address was set earlier in this loop.
      s.ImageAddress = subsets[size_t(s.MergeTarget)].ImageAddress;
      continue;
    }
    s.ImageAddress = position;
    const int count = int(s.Members.size());
    if (count > VMostGlobalUserList::MaxSubsetMembers) subsetTooLong = true;
    w.Byte(position, std::min(count, VMostGlobalUserList::MaxSubsetMembers));
    for (int k = 0; k < count; ++k) {
      const int32_t m = s.Members[size_t(k)];
      // A member outside the table gets address 0. No user record can start there, as the length
      // and count words come first, so Read would find it unresolved.
      const int address = m >= 0 && m < int(t.Users_.size()) ? t.Users_[size_t(m)].ImageAddress : 0;
      w.Word(position + 1 + 2 * k, address);
    }
    // One count byte and a two-byte address per member: three members take 7 bytes.
    position += 1 + 2 * count;
  }
  // The length covers the whole table, including this word and the user count.
  w.Word(start, position - start);

  if (subsetTooLong) {
    // Measuring passes fail silently, so the message appears only when the layout is really
    // written.
    if (!measureOnly)
      modelsvc::AppBox(SubsetTooLongText(), MB_ICONERROR);
    return false;
  }
  if (w.overflow) {
    if (!measureOnly)
      modelsvc::AppBox(TableTooLongText(), MB_ICONERROR);
    return false;
  }
  return true;
}

int VMostGlobalUserList2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  // The size comes from the table's own length word, so both of its bytes must be present in the
  // source. Otherwise the fault is flagged and just the word's two bytes are claimed.
  if (image.HasByte(source, position) && image.HasByte(source, position + 1))
    return image.GetByte(source, position) | image.GetByte(source, position + 1) << 8;
  image.FlagFault(missing);
  return 2;
}

bool VMostGlobalUserList2Eep::Read(VConfigByteArray& image, int& position, int)
{
  VMostGlobalUserList& t = Table;
  // Records of an earlier reading must not answer for this image.
  t.CompactSubsets();
  const int start = position;
  // The stored length counts from the length word itself, and everything below is read against
  // this end.
  const int end = start + (image.GetShowingByte(start) | image.GetShowingByte(start + 1) << 8);
  RegionReader r{image, end};
  position += 2;
  const int count = r.Word(position);
  position += 2;
  // Every record takes at least its length bytes: a count the region cannot hold is refused
  // before anything is allocated for it.
  const int smallestRecord = (t.CodeFirst() ? 6 : 4) + (t.HasCallPulse() ? 1 : 0);
  t.LoadedPlaces = {};
  // A code-first record needs four length bytes and the two-byte rights word, 6 in all, or 7 with
  // a call pulse; ten such users need at least 70 bytes before the end. When refused, the table is
  // left empty.
  if (position + count * smallestRecord > end) r.error = true;
  t.Users_.assign(size_t(r.error ? 0 : count), TMostGlobalUser{});
  std::vector<int> rightsWordAt(t.Users_.size(), -1);

  for (size_t i = 0; i < t.Users_.size() && !r.error; ++i) {
    TMostGlobalUser& u = t.Users_[i];
    u.ImageAddress = position;
    if (t.CodeFirst()) {
      u.Code = r.String(position);
      // The word's position is kept so that a bad rights address can later be blamed on that word.
      rightsWordAt[i] = position;
      u.RightsAddress = r.Word(position);
      position += 2;
      u.Phone = DecodePhonePdu(r.String(position));
      u.Prefix = r.String(position);
      u.Name = r.String(position);
      // Gives the rows their sizes for this variant; the block read below fills them.
      t.InitRights(int(i));
    } else {
      u.Phone = DecodePhonePdu(r.String(position));
      u.Prefix = r.String(position);
      u.Code = r.String(position);
      u.Name = r.String(position);
    }
    // Without call pulses the record has no such byte, and the user gets 255, meaning none.
    u.CallPulse = t.HasCallPulse() ? uint8_t(r.Byte(position++)) : 255;
  }

  if (t.HasRights() && !r.error) {
    const int recordsEnd = position;
    int furthest = position;
    std::map<int, TMostGlobalUser::TRights> blocks;  // users sharing a block read it once
    std::map<int, int> blockEnds;
    for (size_t i = 0; i < t.Users_.size(); ++i) {
      TMostGlobalUser& u = t.Users_[i];
      if (auto known = blocks.find(u.RightsAddress); known != blocks.end()) {
        u.Rights = known->second;
        continue;
      }
      // A block lies after the user records; one read over them or past the table is the word's fault.
      if (u.RightsAddress < recordsEnd) r.error = true;
      if (r.error) {
        image.RefuseWord(rightsWordAt[i], u.RightsAddress);
        break;
      }
      // Once a block is read, bytes it does not mention count as 0, not as the 255 a new user
      // starts with.
      for (auto& group : u.Rights) std::fill(group.begin(), group.end(), 0);
      int p = u.RightsAddress;
      while (!r.error) {
        const int group = r.Byte(p);
        if (group == 255) break;
        const int length = r.Byte(p + 1);
        // An unknown group number is skipped by its length, and bytes beyond the row's size are
        // passed over, so the groups after them are still found.
        if (group < TMostGlobalUser::GroupCount) {
          std::vector<uint8_t>& bytes = u.Rights[size_t(group)];
          for (int k = 0; k < std::min(length, int(bytes.size())); ++k) bytes[size_t(k)] = uint8_t(r.Byte(p + 2 + k));
        }
        p += length + 2;
      }
      if (r.error) {
        image.RefuseWord(rightsWordAt[i], u.RightsAddress);
        break;
      }
      // The end byte belongs to the block, hence the one added. The subset records start after the
      // furthest block.
      furthest = std::max(furthest, p + 1);
      blocks[u.RightsAddress] = u.Rights;
      blockEnds[u.RightsAddress] = p + 1;
    }
    // The blocks follow the records one after another: a word that points inside a block, or past a gap,
    // makes the device read rights from bytes that are none.
    int expected = recordsEnd;
    // The map runs in address order, so each block must start where the one before ended. With
    // records ending at 100, blocks 100 to 132 and 132 to 164 pass; a second one starting at 133
    // is refused.
    for (const auto& [from, to] : blockEnds) {
      if (r.error) break;
      if (from != expected) {
        // Several users may share the faulty address; the word of the first one is refused, and
        // one is enough to fail the reading.
        for (size_t i = 0; i < t.Users_.size(); ++i)
          if (t.Users_[i].RightsAddress == from) {
            image.RefuseWord(rightsWordAt[i], from);
            break;
          }
        r.error = true;
      }
      expected = to;
    }
    position = furthest;
  }

  // Subset records name users by record address; this turns the addresses back into positions.
  std::map<int, int32_t> userAt;
  for (size_t i = 0; i < t.Users_.size(); ++i) userAt[t.Users_[i].ImageAddress] = int32_t(i);
  bool unresolved = false;
  // No count of subsets is stored: records follow one another until the region ends.
  while (position < end && !r.error) {
    TMostGlobalSubset s;
    s.ImageAddress = position;
    const int c = r.Byte(position);
    for (int k = 0; k < c && !r.error; ++k) {
      auto it = userAt.find(r.Word(position + 1 + 2 * k));
      // An address that matches no user keeps its place as Unresolved. TakeSubsetFromImage leaves
      // it out of the owner's list, and the reading reports an error.
      s.Members.push_back(it == userAt.end() ? TMostGlobalSubset::Unresolved : it->second);
      unresolved |= it == userAt.end();
    }
    // Appended without an owner, behind the owned entries, where TakeSubsetFromImage and
    // HoldsRecordAt look for it.
    t.Subsets_.push_back(std::move(s));
    position += 1 + 2 * c;
  }
  // A subset's word that points at no record read here would leave its users out in silence.
  bool astray = false;
  // The addresses compared here come from the owners' own words, so those must be read before the
  // table. Owners without a word, or with an unset one, are passed over.
  for (const TMostGlobalSubset& s : t.Subsets_) {
    const VESAddr* word = s.Owner ? s.Owner->ImageWord() : nullptr;
    if (!word || s.ImageAddress == VESAddr::NotSet || r.error) continue;
    if (!t.HoldsRecordAt(s.ImageAddress)) {
      image.RefuseWord(*word, s.ImageAddress);
      astray = true;
    }
  }
  // A last record that runs past the end also counts as an error, since the position then no
  // longer meets the end exactly.
  const bool error = r.error || position != end || unresolved || astray;
  // Runs after an error too, so the subsets then hold what could be read instead of members that
  // belonged to the replaced users.
  for (int i = 0; i < int(t.Subsets_.size()); ++i)
    if (t.Subsets_[size_t(i)].Owner) t.TakeSubsetFromImage(i);
  // The next reader continues behind the declared length, whatever went wrong inside the table.
  position = end;
  t.Accepted = false;
  t.MarkForRefresh();
  return error;
}
