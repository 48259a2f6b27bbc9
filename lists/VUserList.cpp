/*
 * Keeps an ordered list of users, each stored as its index in a shared user table, and carries it
 * between edits, the XML file and the device image. Members is the working list: edits change it
 * and ask for an accept. Reading the image and loading the file fill AcceptedMembers instead, and
 * Revert carries that copy over to Members. Where there is a table, each member holds one
 * reference in it, so code that replaces Members must release the old references first and add the
 * new ones afterwards. VOneEvent puts an event number before the group that carries such a list
 * and leaves out both when the list is absent.
 */
#include "lists/VUserList.h"

#include "foundation/XmlEscape.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelTokens.h"
#include "lists/MemberIndex.h"
#include "lists/VGlobalUserList.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/ValueCodings.h"
#include "model/XmlElement.h"
#include "model/XmlNodeElement.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Both VUserList2Eep::Write and VOneEvent::Write ask this, so the event number and the list body
// appear or vanish together. A full layout gives even an empty list its place; without a list
// there is none.
bool ListPresent(const VConfigByteArray& image, const VUserList* list)
{
  return list && (image.FullLayout || !list->IsEmpty());
}

} // namespace

VUserList2Eep::VUserList2Eep(VUserList& list) : List(list), AddrWord(std::make_unique<VESAddrWordLH>()) {}

void VUserList2Eep::SetAddress(int address)
{
  if (AddrWord->setClientAddress(address, true)) MarkChanged(true);
}

bool VUserList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  if (!ListPresent(image, &List)) {
    if (AddrWord->setClientAddress(VESAddr::NotSet, measureOnly)) MarkChanged(true);
    return true;
  }
  if (AddrWord->setClientAddress(position, measureOnly)) MarkChanged(true);
  if (!measureOnly) {
    for (size_t i = 0; i < List.Members.size(); ++i) image.setShowingByte(position + int(i), List.Members[i]);
    image.setShowingByte(position + int(List.Members.size()), 0xFF);
  }
  // One byte per member and the end mark, counted in a measuring pass as well: three members take
  // 4 bytes.
  position += int(List.Members.size()) + 1;
  return true;
}

int VUserList2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  // An absent list takes no room, and the byte at position belongs to whatever comes next.
  if (AddrWord->GetAddress() == VESAddr::NotSet) return 0;
  for (int p = position;; ++p) {
    if (!image.HasByte(source, p)) {
      image.FlagFault(missing);
      return p + 1 - position;
    }
    if (image.GetByte(source, p) == 0xFF) return p + 1 - position;
  }
}

bool VUserList2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  List.AcceptedMembers.clear();
  if (AddrWord->GetAddress() == VESAddr::NotSet) return false;
  // The body is read where the walk is; the device reads it where the word points.
  if (AddrWord->GetAddress() != position) {
    image.RefuseWord(*AddrWord, AddrWord->GetAddress());
    return true;
  }
  const int end = image.GetImageLength();
  while (position < end) {
    // position also passes the end mark, so the walk goes on behind the body.
    const uint8_t b = image.GetShowingByte(position++);
    if (b == 0xFF) break;
    List.AddAcceptedMember(b);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

VUserList::VUserList(VSetting* parent, VGlobalUserList* table, std::string captionSection, std::string captionKey,
                     std::string captionDefault, int number)
    : VSetting(parent), Eep(std::make_unique<VUserList2Eep>(*this)), Table_(table),
      CaptionSection(std::move(captionSection)), CaptionKey(std::move(captionKey)),
      CaptionDefault(std::move(captionDefault)), Number_(number)
{
}

// The table must still exist at this point if the list has members, since their references are
// given back to it.
VUserList::~VUserList() { ReleaseRefs(); }

void VUserList::AddRefs()
{
  if (Table_)
    for (size_t i = 0; i < Members.size(); ++i) Table_->AddRef(this);
}

void VUserList::ReleaseRefs()
{
  // The count comes from Members as it stands, so this must run before the list is replaced. Going
  // from 3 members to 5 releases 3 and then adds 5; released afterwards, it would take away 5.
  if (Table_)
    for (size_t i = 0; i < Members.size(); ++i) Table_->decRefCount(this);
}

// Puts back both lists as they were without reporting an edit or asking for an accept; only a
// refresh is marked.
void VUserList::PutBackMembers(const std::vector<uint8_t>& members, const std::vector<uint8_t>& accepted)
{
  ReleaseRefs();
  Members = members;
  AcceptedMembers = accepted;
  AddRefs();
  MarkForRefresh();
}

void VUserList::SetXmlNode(IXmlElement* node)
{
  XmlNode = node;
  if (node) node->SetRebuildOnLoad(true);
}

bool VUserList::AddMember(int userIndex)
{
  // 0xFF ends the body, and the table is never larger.
  if (userIndex < 0 || userIndex >= VGlobalUserList::MaxUsers) return false;
  Members.push_back(uint8_t(userIndex));
  if (Table_) Table_->AddRef(this);
  ChildChanged(this, false);
  RequestAccept();
  return true;
}

// position is a place in this list, not a user index: with members 7, 3, 9, position 1 removes
// user 3.
void VUserList::RemoveMember(int position)
{
  if (position < 0 || position >= int(Members.size())) return;
  if (Table_) Table_->decRefCount(this);
  Members.erase(Members.begin() + position);
  ChildChanged(this, false);
  RequestAccept();
}

bool VUserList::AddAcceptedMember(int userIndex)
{
  // What the image holds is no edit: the list shows it and the document stays as saved.
  AcceptedMembers.push_back(uint8_t(userIndex));
  // Revert copies the whole accepted list and renews the references, so edits in Members that were
  // not accepted are lost here.
  Revert();
  MarkForRefresh();
  return true;
}

// The new user goes into the table only; making it a member of this list takes a separate
// AddMember.
bool VUserList::AddNewGlobalUser()
{
  if (!Table_ || !globalusers::AddUser(*Table_)) return false;
  ChildChanged(this, false);
  return true;
}

bool VUserList::DeleteGlobalUser(int userIndex) { return Table_ && Table_->DeleteUser(userIndex); }

// All four texts must match exactly, and the first such user wins where several are alike. The
// result is -1 when nobody matches or there is no table.
int VUserList::FindUser(const std::string& name, const std::string& phone, const std::string& prefix,
                        const std::string& code) const
{
  if (!Table_) return -1;
  for (int i = 0; i < Table_->UserCount(); ++i) {
    const TGlobalUser& u = *Table_->User(i);
    if (u.Text[guName] == name && u.Text[guPhone] == phone && u.Text[guPrefix] == prefix && u.Text[guCode] == code)
      return i;
  }
  return -1;
}

std::string VUserList::CopyLine(int position) const
{
  if (position < 0 || position >= int(Members.size()) || !Table_) return {};
  const int u = Members[size_t(position)];
  // PasteLines splits a line in this same order of name, phone, prefix and code, so both must
  // change together.
  return Table_->UserText(u, guName) + "\t" + Table_->UserText(u, guPhone) + "\t" + Table_->UserText(u, guPrefix) +
         "\t" + Table_->UserText(u, guCode) + "\r\n";
}

void VUserList::PasteLines(std::string_view text)
{
  // Lines end as in every text the program takes in (CR LF, LF or a lone CR).
  for (const std::string& each : SplitTextLines(text)) {
    const std::string_view line = each;
    // A blank line names nobody (not a user whose texts are all empty).
    if (line.empty()) continue;
    // An editor may drop the empty texts at a line's end with its trailing tabs: missing texts are
    // empty. But a short line of empty texts (a lone tab) names nobody; the empty user is named by a
    // whole line, three tabs.
    std::string tokens[4];
    size_t q = 0;
    bool whole = true;
    // The line "A", tab, "12" gives "A" with q at 2, then "12" with q at the line's end, 4, and an
    // empty third text. whole is false, yet the line still counts because its texts are not all
    // empty.
    for (int k = 0; k < 3; ++k) {
      const size_t tab = line.find('\t', q);
      whole = whole && tab != std::string_view::npos;
      tokens[k] = line.substr(q, tab == std::string_view::npos ? std::string_view::npos : tab - q);
      q = tab == std::string_view::npos ? line.size() : tab + 1;
    }
    // The code is everything behind the third tab, further tabs included.
    tokens[3] = line.substr(std::min(q, line.size()));
    if (!whole && (tokens[0] + tokens[1] + tokens[2] + tokens[3]).empty()) continue;
    const int user = FindUser(tokens[0], tokens[1], tokens[2], tokens[3]);
    // A line that matches no user is passed over; pasting does not add users to the table.
    if (user >= 0) AddMember(user);
  }
}

std::string VUserList::GetCaption() const
{
  return FormatArgs(modelsvc::SuffixedText(CaptionSection, CaptionKey, CaptionDefault), {Number_ + 1});
}

void VUserList::AddView(std::unique_ptr<VSetting> binding) { Views.push_back(std::move(binding)); }

void VUserList::RemoveView(VSetting* binding)
{
  for (size_t i = 0; i < Views.size(); ++i) {
    if (Views[i].get() != binding) continue;
    // Ownership goes back to the caller, so the binding outlives its removal. The last one takes
    // its place, which changes the order.
    Views[i].release();
    Views[i] = std::move(Views.back());
    Views.pop_back();
    return;
  }
}

// Changes the accepted copy only; Members and its references are left as they are.
bool VUserList::DropAcceptedUser(int index) { return DropDeletedUser(AcceptedMembers, index); }

std::string VUserList::getAsText(const std::string&, int)
{
  if (IsEmpty()) return {};
  const std::string crlf = "\r\n";
  std::string html = modelsvc::SuffixedText("FormPhonePrefixList", "UserList", "Seznam uživatelů") + crlf;
  html += "<br>" + crlf + "<table>" + crlf + "  <tr>" + crlf;
  // The headings must keep the order of the kinds in the row loop below, which differs from the
  // order CopyLine uses.
  const char* const defaults[4] = {"Telefonní číslo", "Jméno", "Kód", "Prefix"};
  for (int i = 0; i < 4; ++i)
    html += "    <th>" + modelsvc::SuffixedText("FormUserList", "VST_" + std::to_string(i), defaults[i]) + "</th>" + crlf;
  html += "  </tr>" + crlf;
  for (uint8_t m : Members) {
    html += "  <tr bgcolor=\"#E0E0E0\">" + crlf;
    for (int kind : {guPhone, guName, guCode, guPrefix})
      html += "    <td>" + XmlEscape(Table_ ? Table_->UserText(m, kind) : std::string()) + "</td>" + crlf;
    html += "  </tr>" + crlf;
  }
  html += "</table>" + crlf + "<br>" + crlf;
  return html;
}

bool VUserList::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  for (auto& v : Views)
    if (v->TakesPartInPass(pass)) changed |= v->DoPass(pass);
  return changed;
}

void VUserList::Refresh()
{
  for (auto& v : Views) v->Refresh();
  VSetting::Refresh();
}

// References belong to Members alone, so copying it to the accepted list needs no change in the
// table.
bool VUserList::Accept()
{
  if (AcceptedMembers == Members) return false;
  AcceptedMembers = Members;
  return true;
}

bool VUserList::Revert()
{
  // Released while Members still has its old size; when the lists are equal, the release and the
  // later AddRefs cancel out.
  ReleaseRefs();
  const bool changed = Members != AcceptedMembers;
  Members = AcceptedMembers;
  AddRefs();
  return changed;
}

bool VUserList::LoadFromXml()
{
  if (!XmlNode) return true;
  // Only the accepted copy is rebuilt here; Members and its references follow when Revert runs.
  AcceptedMembers.clear();
  ReportUnplaced(*XmlNode, {}, {"User"});
  for (int i = 0; i < XmlNode->ChildCount(); ++i) {
    IXmlElement* e = XmlNode->Child(i);
    if (!e || e->UpperName() != "USER") continue;
    ReportUnplaced(*e, {"globalID"}, {});
    bool found = false;
    const int64_t id = WholeDecimalDef(e->GetAttribute("globalID", found), -1);
    const std::string where = e->Path() + "[globalID=" + e->GetAttribute("globalID", found) + "]";
    // A member must name a user of the table: anything else would be looked up outside it, and
    // 255 would end the list in the image.
    std::optional<int> place;
    // With a table, the file's id is translated to the user's present place; without one the id
    // itself serves as the index and must lie in range.
    if (found && Table_) place = Table_->PlaceOfId(id);
    else if (found && id >= 0 && id < VGlobalUserList::MaxUsers) place = int(id);
    if (!place || *place >= VGlobalUserList::MaxUsers) {
      ReportLoadProblem(TLoadProblem::lpElement, where, {});
      continue;
    }
    // A member given again would be written twice: the device would tell that user twice.
    if (std::find(AcceptedMembers.begin(), AcceptedMembers.end(), uint8_t(*place)) != AcceptedMembers.end()) {
      ReportLoadProblem(TLoadProblem::lpTwice, where, {});
      continue;
    }
    AcceptedMembers.push_back(uint8_t(*place));
  }
  return true;
}

bool VUserList::SaveToXml()
{
  if (!XmlNode) return true;
  // An attribute the load told as not used is not written back, to be told at every later load.
  DropUnplacedAttributes(*XmlNode, {});
  // Existing User elements are filled again in order, and next is the first child not yet looked
  // at. With three User elements and two members, next ends at 2 and the element at index 2 is
  // deleted below.
  int next = 0;
  for (uint8_t m : Members) {
    IXmlElement* e = nullptr;
    while (next < XmlNode->ChildCount()) {
      IXmlElement* c = XmlNode->Child(next++);
      if (c && c->UpperName() == "USER") {
        e = c;
        break;
      }
    }
    if (!e) {
      e = XmlNode->AddChild("User");
      // The new element is the last child, so the search for a further one and the deletion below
      // find nothing behind it.
      next = XmlNode->ChildCount();
    }
    if (!e) continue;
    DropUnplacedAttributes(*e, {"globalID"});
    // The id written is the member's index in the table, whatever id the file had before.
    e->SetAttribute("globalID", std::to_string(m));
  }
  // Runs backwards because a deletion moves the later children down. Children of other names are
  // not deleted.
  for (int i = XmlNode->ChildCount() - 1; i >= next; --i)
    if (IXmlElement* c = XmlNode->Child(i); c && c->UpperName() == "USER") XmlNode->DeleteChild(i);
  return true;
}

// ---------------------------------------------------------------------------------------------

VOneEvent::VOneEvent(uint8_t eventNumber, VUserList* list, std::string name)
    : VEepSettingGroup(std::move(name)), EventNumber(eventNumber), List(list)
{
}

bool VOneEvent::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // Enabled is set anew at each write, so the event follows its list as that fills or empties.
  Enabled = ListPresent(image, List);
  if (!Enabled) {
    LayoutChanged = false;
    return true;
  }
  if (!measureOnly) image.setShowingByte(position, EventNumber);
  // Counted in a measuring pass too; the group then starts one byte behind the event number.
  ++position;
  return VEepSettingGroup::Write(image, position, measureOnly);
}

int VOneEvent::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (!image.HasByte(source, position)) {
    image.FlagFault(missing);
    return 0;
  }
  if (image.GetByte(source, position) == EventNumber)
    return 1 + VEepSettingGroup::Measure(image, position + 1, source, missing);
  // Another number here means that the image leaves this event out. Its list is marked absent, and
  // the result 0 leaves the byte to the next setting.
  if (List) List->GetEep()->SetAddress(VESAddr::NotSet);
  return 0;
}

bool VOneEvent::Read(VConfigByteArray& image, int& position, int length)
{
  // position is not moved when the number differs, so the same byte can still be tested by another
  // event.
  if (length <= 0 || image.GetShowingByte(position) != EventNumber) return false;
  ++position;
  // The number has used one byte, so the group gets one less than the length.
  return VEepSettingGroup::Read(image, position, length - 1);
}
