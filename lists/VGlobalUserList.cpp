/*
 * Keeps a table of users whose four texts are stored in the device image as one-byte indexes into
 * per-kind pools of distinct texts. The record node must be read before the pool nodes: it
 * rebuilds the users with indexes alone, and each pool then hands its texts to the users carrying
 * the matching index. Loading from the image or from XML fills only the accepted texts; Revert
 * copies them to the current ones and renumbers. Edits go the other way, changing the current text
 * and renumbering at once, because the pool writer relies on the order Reindex gives. Per-event
 * lists register here with a count, so that deleting a user can renumber their members.
 */
#include "lists/VGlobalUserList.h"

#include "platform/CodePage.h"
#include "foundation/ZelUtils.h"
#include "lists/UserPlaces.h"
#include "lists/VPhoneList.h"
#include "lists/VUserList.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/ValueCodings.h"
#include "model/XmlElement.h"
#include "model/XmlNodeElement.h"

#include <QString>

#include <map>

namespace {

constexpr int AbsentAddress = 0xFFFF;

// Bytes of code page 1250 cannot be case-folded one by one with plain rules, so the text goes
// through UTF-16. The result serves only as a comparison key and is not stored in the table.
std::u16string Folded(const std::string& text)
{
  return QString::fromStdU16String(CodePageToWide(text, 1250)).toCaseFolded().toStdU16String();
}

void LimitBox(const char* key, const char* defaultUtf8)
{
  modelsvc::AppBox(modelsvc::SuffixedText("GlobalUserList", key, defaultUtf8), MB_ICONWARNING);
}

// Both name arrays are indexed by kind, so their order must stay that of TGlobalUserKind.
const char* const KindNames[GlobalUserKinds] = {"Name", "Phone", "Prefix", "Code"};
constexpr size_t PhoneKind = 1, CodeKind = 3;
const char* const KindUpperNames[GlobalUserKinds] = {"NAME", "PHONE", "PREFIX", "CODE"};

} // namespace

// Counts bytes, not characters: 254 bytes pass whole, 300 are cut to 254. The flag is overwritten
// on each call, so a caller that fits several texts has to gather it itself, as LoadUser does.
std::string FitPoolText(const std::string& text, bool& tooLong)
{
  tooLong = int(text.size()) > VGlobalUserList::MaxTextLength;
  return tooLong ? text.substr(0, size_t(VGlobalUserList::MaxTextLength)) : text;
}

// ---------------------------------------------------------------------------------------------

VGlobalUserPart2Eep::VGlobalUserPart2Eep(VGlobalUserList& table)
    : Table(table), AddrWord(std::make_unique<VESAddrWordLH>())
{
}

void VGlobalUserPart2Eep::SetAddress(int address)
{
  if (AddrWord->setClientAddress(address, true)) MarkChanged(true);
}

bool VGlobalUserPart2Eep::OutOfPlace(VConfigByteArray& image, int position)
{
  // Each part once: a word into the address table or another part would give this kind the
  // bytes of another.
  const int address = AddrWord->GetAddress();
  bool missing = false;
  // Measure gets the part's own address as its position, so it returns the length of the body
  // alone and not the distance from where the reader stands.
  return !image.MayPlace(*AddrWord, {}, address, Measure(image, address, eeSourceShowing, missing), position);
}

// An absent part takes no room: Measure gives 0 and Read leaves position and the table untouched.
bool VGlobalUserPart2Eep::Absent() const
{
  const int a = AddrWord->GetAddress();
  return a == AbsentAddress || a == VESAddr::NotSet;
}

bool VGlobalUserList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // The start has to be published before the loop moves position on.
  if (AddrWord->setClientAddress(position, measureOnly)) MarkChanged(true);
  for (const TGlobalUser& u : Table.Users) {
    if (!measureOnly)
      for (int k = 0; k < GlobalUserKinds; ++k) image.setShowingByte(position + k, u.Index[size_t(k)]);
    // Position advances in the measuring pass just as in the writing one, so both give the same
    // layout: three users take 3 * 4 + 1 = 13 bytes.
    position += 4;
  }
  if (!measureOnly) image.setShowingByte(position, 0xFF);
  ++position;
  LayoutChanged = false;
  return true;
}

// Returns the distance from position to the end of the body, including a gap before it. With
// position 90, address 100 and two users, the walk ends at 109 and the result is 19.
int VGlobalUserList2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (Absent()) return 0;
  const int address = AddrWord->GetAddress();
  image.NoteMeasuredPlace(*AddrWord, address, position);
  // Once a byte is known to be missing, a part lying behind position adds nothing instead of
  // pulling the total back.
  if (missing && address < position) return 0;
  int p = address;
  for (;;) {
    if (!image.HasByte(source, p)) {
      // The walk must stop here, as without the end mark nothing else would end it; what was
      // covered so far is still counted.
      image.FlagFault(missing);
      break;
    }
    if (image.GetByte(source, p) == 0xFF) {
      ++p;
      break;
    }
    p += 4;
  }
  return p - position;
}

bool VGlobalUserList2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  if (Absent()) return false;
  if (OutOfPlace(image, position)) return true;
  // Cleared only after the place check, so a part out of place leaves the old table standing. The
  // ids of an earlier XML load no longer fit the new users.
  Table.Users.clear();
  Table.LoadedPlaces = {};
  const int end = image.GetImageLength();
  bool tooMany = false;
  while (position < end) {
    const uint8_t first = image.GetShowingByte(position);
    if (first == 0xFF) {
      ++position;
      break;
    }
    if (Table.UserCount() < VGlobalUserList::MaxUsers) {
      TGlobalUser u;
      for (int k = 0; k < GlobalUserKinds; ++k) u.Index[size_t(k)] = image.GetShowingByte(position + k);
      Table.Users.push_back(std::move(u));
    } else {
      // Surplus records are dropped but still stepped over, so that position ends behind the end
      // mark.
      tooMany = true;
    }
    position += 4;
  }
  if (tooMany) DebugNote("VGlobalUserList2Eep.Read: more than 254 users");
  position = std::max(position, AddrWord->GetAddress());
  return false;
}

// Writes a text only where its index exceeds the last one written. Indexes 0, 1, 0, 2 write the
// texts of the first, second and fourth user. This needs the first-occurrence numbering of
// Reindex; of texts differing only in letter case, the first user's spelling is the one stored.
bool VGlobalUserXXX2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (AddrWord->setClientAddress(position, measureOnly)) MarkChanged(true);
  int last = -1;
  for (const TGlobalUser& u : Table.Users) {
    const int index = u.Index[size_t(Kind)];
    if (index <= last) continue;
    bool cut = false;
    // The limit applies to the stored bytes, so the cut comes after the encoding.
    const std::string bytes = FitPoolText(ToPool(u.Text[size_t(Kind)]), cut);
    if (!measureOnly) {
      image.setShowingByte(position, uint8_t(bytes.size()));
      for (size_t i = 0; i < bytes.size(); ++i) image.setShowingByte(position + 1 + int(i), uint8_t(bytes[i]));
    }
    position += int(bytes.size()) + 1;
    last = index;
  }
  if (!measureOnly) image.setShowingByte(position, 0xFF);
  ++position;
  LayoutChanged = false;
  return true;
}

int VGlobalUserXXX2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (Absent()) return 0;
  const int address = AddrWord->GetAddress();
  image.NoteMeasuredPlace(*AddrWord, address, position);
  if (missing && address < position) return 0;
  int p = address;
  for (;;) {
    if (!image.HasByte(source, p)) {
      image.FlagFault(missing);
      break;
    }
    const uint8_t length = image.GetByte(source, p);
    ++p;
    // Only 0xFF ends the pool; a length of 0 is an ordinary entry, an empty text that takes one
    // byte.
    if (length == 0xFF) break;
    p += length;
  }
  return p - position;
}

bool VGlobalUserXXX2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  if (Absent()) return false;
  if (OutOfPlace(image, position)) return true;
  int p = AddrWord->GetAddress();
  const int end = image.GetImageLength();
  for (int i = 0; p < end; ++i) {
    const uint8_t n = image.GetShowingByte(p++);
    if (n == 0xFF) break;
    std::string bytes;
    for (int j = 0; j < n && p < end; ++j) bytes += char(image.GetShowingByte(p++));
    const std::string text = FromPool(bytes);
    // The entry's place in the pool is its index, so one entry may serve several users, and an
    // entry no user refers to is dropped.
    for (TGlobalUser& u : Table.Users)
      if (u.Index[size_t(Kind)] == i) u.Accepted[size_t(Kind)] = text;
  }
  position = std::max(position, p);
  return false;
}

std::string VGlobalUserPhones2Eep::ToPool(const std::string& text)
{
  bool error = false;
  return EncodePhoneListEntry(text, error);
}

std::string VGlobalUserPhones2Eep::FromPool(const std::string& bytes) { return DecodeInvertedPhonePdu(bytes); }

// ---------------------------------------------------------------------------------------------

VGlobalUserList::VGlobalUserList(VSetting* parent)
    : VSetting(parent), Records(std::make_unique<VGlobalUserList2Eep>(*this)),
      Names(std::make_unique<VGlobalUserNames2Eep>(*this)), Prefixes(std::make_unique<VGlobalUserPrefixes2Eep>(*this)),
      Phones(std::make_unique<VGlobalUserPhones2Eep>(*this)), Codes(std::make_unique<VGlobalUserCodes2Eep>(*this))
{
}

VGlobalUserList::~VGlobalUserList()
{
  // Each registered list is told once, whatever its count, so that it does not go on using a table
  // that is gone.
  for (auto& [list, count] : Lists) list->ForgetTable();
}

// A null node is allowed: loading and saving then do nothing and report success.
void VGlobalUserList::SetXmlNode(IXmlElement* node)
{
  XmlNode = node;
  if (node) node->SetRebuildOnLoad(true);
}

// Names "Jan", "Eva", "JAN" get 0, 1, 0. With at most 254 users the highest index is 253, so an
// index never equals the 0xFF that ends the records. Call it after every change to the current
// texts or to the order of users.
void VGlobalUserList::Reindex(int kind)
{
  if (kind < 0 || kind >= GlobalUserKinds) return;
  std::map<std::u16string, uint8_t> seen;
  uint8_t next = 0;
  for (TGlobalUser& u : Users) {
    // An emplace that finds the key leaves the stored number alone, so the iterator gives the
    // first occurrence's index either way.
    auto [it, added] = seen.emplace(Folded(u.Text[size_t(kind)]), next);
    if (added) ++next;
    u.Index[size_t(kind)] = it->second;
  }
}

bool VGlobalUserList::AddUser()
{
  if (UserCount() >= MaxUsers) {
    LimitBox("TooManyUsers", "Tabulka uživatelů pojme nejvýše 254 uživatelů.");
    return false;
  }
  const std::string n = std::to_string(UserCount() + 1);
  TGlobalUser u;
  u.Text = {"N" + n, n, std::string(), NewUserCode};
  // The accepted texts are set at once, so a later Revert keeps the new user; only PutBackState
  // takes the row away again. In a table of five the new user is "N6" with phone "6" and an empty
  // prefix.
  u.Accepted = u.Text;
  Users.push_back(std::move(u));
  for (int k = 0; k < GlobalUserKinds; ++k) Reindex(k);
  ChildChanged(this, false);
  RequestAccept();
  return true;
}

bool VGlobalUserList::DeleteUser(int index)
{
  if (index < 0 || index >= UserCount()) return false;
  LoadedPlaces = {};
  bool result = false;
  // A list may leave the registry while it is renumbered; walk a copy.
  const auto lists = Lists;
  for (auto& [list, count] : lists) {
    // Pending member edits are committed first, since the renumbering works on the accepted
    // members and the Revert below would otherwise discard them.
    list->Accept();
    result |= list->DropAcceptedUser(index);
    // A list with a change not yet accepted would otherwise take its old numbers back at the next pass.
    list->Revert();
  }
  // Erased only after the lists are done, while index still names the user being removed. Later
  // users move down one place, which may change which text occurs first, so all kinds are
  // renumbered.
  Users.erase(Users.begin() + index);
  for (int k = 0; k < GlobalUserKinds; ++k) Reindex(k);
  RequestAccept();
  return result;
}

// A list has one entry however often it is added; each further call only raises the count and
// needs its own decRefCount.
void VGlobalUserList::AddRef(VUserList* list)
{
  for (auto& [l, count] : Lists)
    if (l == list) {
      ++count;
      return;
    }
  Lists.emplace_back(list, 1);
}

void VGlobalUserList::decRefCount(VUserList* list)
{
  for (size_t i = 0; i < Lists.size(); ++i) {
    if (Lists[i].first != list) continue;
    if (--Lists[i].second <= 0) {
      // The last entry fills the hole, so the registry keeps no order and must not be walked
      // directly while lists may leave it.
      Lists[i] = Lists.back();
      Lists.pop_back();
    }
    return;
  }
  DebugNote("VGlobalUserList.decRefCount: list not registered");
}

int VGlobalUserList::RefCount(const VUserList* list) const
{
  for (const auto& [l, count] : Lists)
    if (l == list) return count;
  return 0;
}

TGlobalTableState VGlobalUserList::TakeState(const std::vector<VUserList*>& also) const
{
  TGlobalTableState state{Users, {}};
  const auto keep = [&state](VUserList* list) {
    // Null entries and lists already kept through the registry are skipped, so each list is stored
    // once.
    if (!list) return;
    for (const TGlobalTableState::ListMembers& l : state.Lists)
      if (l.List == list) return;
    state.Lists.push_back({list, list->GetMembers(), list->GetAcceptedMembers()});
  };
  for (const auto& [list, count] : Lists) keep(list);
  for (VUserList* list : also) keep(list);
  return state;
}

// The saved users carry their pool indexes, so no renumbering is needed. Every list named in the
// state must still exist, as the state holds plain pointers.
void VGlobalUserList::PutBackState(const TGlobalTableState& state)
{
  Users = state.Users;
  for (const TGlobalTableState::ListMembers& l : state.Lists) l.List->PutBackMembers(l.Members, l.AcceptedMembers);
  for (VSetting* view : Views) view->MarkForRefresh();
  MarkForRefresh();
}

void VGlobalUserList::AddView(VSetting* binding) { Views.push_back(binding); }

void VGlobalUserList::RemoveView(VSetting* binding)
{
  // Takes out one entry per call, so a view added twice has to be removed twice.
  for (size_t i = 0; i < Views.size(); ++i)
    if (Views[i] == binding) {
      Views[i] = Views.back();
      Views.pop_back();
      return;
    }
}

const TGlobalUser* VGlobalUserList::User(int index) const
{
  return index >= 0 && index < UserCount() ? &Users[size_t(index)] : nullptr;
}

std::string VGlobalUserList::UserText(int index, int kind) const
{
  const TGlobalUser* u = User(index);
  return u && kind >= 0 && kind < GlobalUserKinds ? u->Text[size_t(kind)] : std::string();
}

void VGlobalUserList::SetUserText(int index, int kind, const std::string& text)
{
  if (index < 0 || index >= UserCount() || kind < 0 || kind >= GlobalUserKinds) return;
  bool cut = false;
  // Only the current text changes, which lets Revert bring the old one back. A text that is too
  // long is shortened without a message.
  Users[size_t(index)].Text[size_t(kind)] = FitPoolText(text, cut);
  Reindex(kind);
  ChildChanged(this, false);
}

void VGlobalUserList::Refresh()
{
  for (VSetting* v : Views) v->Refresh();
  VSetting::Refresh();
}

// Compares texts only; adding or deleting a user does not count as a difference by itself.
bool VGlobalUserList::DiffersFromAccepted()
{
  for (const TGlobalUser& u : Users)
    if (u.Text != u.Accepted) return true;
  return false;
}

bool VGlobalUserList::Accept()
{
  // From here on PlaceOfId treats an id as a plain index. The pool indexes need no update, as they
  // already follow the current texts.
  LoadedPlaces = {};
  bool changed = false;
  for (TGlobalUser& u : Users)
    if (u.Accepted != u.Text) {
      u.Accepted = u.Text;
      changed = true;
    }
  return changed;
}

bool VGlobalUserList::Revert()
{
  bool changed = false;
  for (int k = 0; k < GlobalUserKinds; ++k) {
    bool kindChanged = false;
    for (TGlobalUser& u : Users)
      if (u.Text[size_t(k)] != u.Accepted[size_t(k)]) {
        u.Text[size_t(k)] = u.Accepted[size_t(k)];
        kindChanged = true;
      }
    // Only a kind whose texts changed is renumbered; after a load this is also what brings the
    // indexes in line with the loaded texts.
    if (kindChanged) Reindex(k);
    changed |= kindChanged;
  }
  return changed;
}

// Attributes are taken first and child elements then override them, so the phone and code checks
// at the end judge only the source that won.
void VGlobalUserList::LoadUser(IXmlElement& e, TGlobalUser& u, bool& tooLong) const
{
  std::string where[GlobalUserKinds];
  for (int k = 0; k < GlobalUserKinds; ++k) {
    bool found = false;
    u.Accepted[size_t(k)] = e.GetAttribute(KindNames[k], found);
    if (found) where[k] = e.Path() + "/@" + KindNames[k];
    // Never a "?" for a character the device's code page lacks: a letter becomes its plain letter,
    // reported; a character without one keeps the default, reported.
    if (!found) continue;
    // A number is judged in UTF-8 (LoadedPhoneListText): a blank from a web page is a blank.
    if (k == PhoneKind) {
      u.Accepted[size_t(k)] = e.GetAttributeUtf8(KindNames[k]);
      continue;
    }
    if (!e.AttributeReadsWhole(KindNames[k])) {
      ReportLoadProblem(TLoadProblem::lpValue, where[k], e.GetAttributeUtf8(KindNames[k]));
      u.Accepted[size_t(k)].clear();
    } else {
      ReportFoldedLetters(where[k], e.GetAttributeUtf8(KindNames[k]), e.AttributeFoldedLetters(KindNames[k]));
    }
  }
  // An element of a kind replaces the attribute; given again, it does not overrule the first.
  std::array<IXmlElement*, GlobalUserKinds> first{};
  for (int c = 0; c < e.ChildCount(); ++c) {
    IXmlElement* field = e.Child(c);
    if (!field) continue;
    const std::string name = field->UpperName();
    for (int k = 0; k < GlobalUserKinds; ++k) {
      if (name != KindUpperNames[k]) continue;
      if (first[size_t(k)]) {
        ReportLoadProblem(TLoadProblem::lpTwice, field->Path(), first[size_t(k)]->GetTextUtf8());
        continue;
      }
      first[size_t(k)] = field;
      ReportUnplaced(*field, {}, {});
      where[k] = field->Path();
      if (k == PhoneKind) {
        u.Accepted[size_t(k)] = field->GetTextUtf8();
        continue;
      }
      const bool whole = field->TextReadsWhole();
      if (!whole) ReportLoadProblem(TLoadProblem::lpValue, where[k], field->GetTextUtf8());
      else ReportFoldedLetters(where[k], field->GetTextUtf8(), field->FoldedLetters());
      u.Accepted[size_t(k)] = whole ? field->GetText() : std::string();
    }
  }
  // The phone is still UTF-8 up to this call. The path names the attribute or element it came from
  // and is empty when the file gave neither.
  u.Accepted[PhoneKind] = LoadedPhoneListText(u.Accepted[PhoneKind], where[PhoneKind]);
  u.Accepted[CodeKind] = LoadedCodeText(u.Accepted[CodeKind], where[CodeKind]);
  for (std::string& text : u.Accepted) {
    bool cut = false;
    text = FitPoolText(text, cut);
    tooLong |= cut;
  }
}

bool VGlobalUserList::LoadFromXml()
{
  if (!XmlNode) return true;
  std::vector<TGlobalUser> loaded;
  std::vector<std::optional<int64_t>> ids;
  std::vector<std::string> idPaths, idTexts;
  bool tooMany = false, tooLong = false;
  ReportUnplaced(*XmlNode, {}, {"User"});
  for (int i = 0; i < XmlNode->ChildCount(); ++i) {
    IXmlElement* e = XmlNode->Child(i);
    if (!e || e->UpperName() != "USER") continue;
    ReportUnplaced(*e, {"globalID", "Name", "Phone", "Prefix", "Code"}, {"Name", "Phone", "Prefix", "Code"});
    if (int(loaded.size()) >= MaxUsers) {
      tooMany = true;
      continue;
    }
    // Starts from the user now at this place, so the current texts and indexes stay as they were
    // and only the accepted texts are replaced.
    TGlobalUser u = int(loaded.size()) < UserCount() ? Users[loaded.size()] : TGlobalUser();
    LoadUser(*e, u, tooLong);
    loaded.push_back(std::move(u));
    bool given = false;
    const std::string id = e->GetAttribute("globalID", given);
    idPaths.push_back(e->Path() + "/@globalID");
    idTexts.push_back(e->GetAttributeUtf8("globalID"));
    // The ids, paths and texts run parallel to the loaded users; a surplus user is skipped before
    // any of them grows.
    ids.push_back(LoadedUserId(given, id, idPaths.back(), idTexts.back()));
  }
  TUserPlaces places = PlaceUsersById(ids, MaxUsers);
  ReportUserPlaces(places, idPaths, idTexts);
  Users.clear();
  // Order holds indexes into the loaded users: with 2, 0, 1 the file's third user comes first.
  // Texts are moved out, so an index may occur only once.
  for (int k : places.Order) Users.push_back(std::move(loaded[size_t(k)]));
  LoadedPlaces = std::move(places);
  // The messages wait until the table is complete and appear once per load, however many users or
  // texts were affected.
  if (tooMany) LimitBox("TooManyUsers", "Tabulka uživatelů pojme nejvýše 254 uživatelů.");
  if (tooLong) LimitBox("TextTooLong", "Text uživatele byl zkrácen na 254 bajtů.");
  return true;
}

std::optional<int> VGlobalUserList::PlaceOfId(int64_t id) const
{
  // AddUser leaves the loaded places standing, so the size test is what rejects them once the
  // table has grown. By plain index, a table of three users accepts ids 0 to 2 and gives nothing
  // for 3.
  if (!LoadedPlaces.Order.empty() && LoadedPlaces.Order.size() == Users.size()) return LoadedPlaces.PlaceOf(id);
  if (id >= 0 && id < UserCount()) return int(id);
  return std::nullopt;
}

bool VGlobalUserList::SaveToXml()
{
  if (!XmlNode) return true;
  // Rebuilt whole: an element the load told as not used is not written back as a user, nor kept.
  ClearUnplaced(*XmlNode, {});
  for (int n = 0; n < UserCount(); ++n) {
    IXmlElement* e = XmlNode->AddChild("User");
    if (!e) continue;
    // The id written is the user's present index, whatever id an earlier file gave, and the texts
    // are the current ones, not the accepted.
    e->SetAttribute("globalID", std::to_string(n));
    for (int k = 0; k < GlobalUserKinds; ++k)
      if (IXmlElement* field = e->AddChild(KindNames[k])) field->SetText(Users[size_t(n)].Text[size_t(k)]);
  }
  return true;
}
