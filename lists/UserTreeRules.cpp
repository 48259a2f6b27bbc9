/*
 * Applies edits, additions, deletions, moves and rights clicks to the user table, and works out
 * the texts and marks its cells show. Typed text passes through the filters here before it reaches
 * a user's current fields; the accepted fields serve as fallback and as the base for comparison.
 * Lists refer to users by index, so a move must change the users, the selection flags and the
 * subset members together. The functions keep no state of their own: all of it is in the table,
 * the users and the arguments.
 */
#include "lists/UserTreeRules.h"

#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "model/ModelServices.h"
#include "model/ValueCodings.h"
#include "platform/UiText.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Codes the number and, on request, decodes it again, which gives the form the number would have
// after storing. An empty coding counts as a failure even without an error flag. normalised may be
// null and is written on failure too.
bool PhoneEncodingFails(const std::string& text, std::string* normalised)
{
  bool error = false;
  const std::string bytes = EncodePhonePdu(text, error);
  if (normalised) *normalised = DecodePhonePdu(bytes);
  return error || bytes.empty();
}

// Users a+1..b move one place up and user a goes to place b.
void RotateUp(std::vector<TMostGlobalUser>& users, int a, int b)
{
  // Adjacent swaps in ascending order carry user a along: with a = 0 and b = 2, rows A B C become
  // B A C, then B C A. The index remap in RemapSubsets relies on exactly this result.
  for (int i = a; i < b; ++i) {
    TMostGlobalUser& x = users[size_t(i)];
    TMostGlobalUser& y = users[size_t(i + 1)];
    std::swap(x.Phone, y.Phone);
    std::swap(x.RefusedPhone, y.RefusedPhone);
    std::swap(x.Name, y.Name);
    std::swap(x.Prefix, y.Prefix);
    std::swap(x.Code, y.Code);
    std::swap(x.CallPulse, y.CallPulse);
    std::swap(x.Rights, y.Rights);
    std::swap(x.AcceptedRights, y.AcceptedRights);
  }
}

// The mirror of RotateUp: user b goes to place a and users a..b-1 move one place down. It has to
// run from b downwards, so that the same user is carried on by every swap.
void RotateDown(std::vector<TMostGlobalUser>& users, int a, int b)
{
  for (int i = b; i > a; --i) {
    TMostGlobalUser& x = users[size_t(i)];
    TMostGlobalUser& y = users[size_t(i - 1)];
    std::swap(x.Phone, y.Phone);
    std::swap(x.RefusedPhone, y.RefusedPhone);
    std::swap(x.Name, y.Name);
    std::swap(x.Prefix, y.Prefix);
    std::swap(x.Code, y.Code);
    std::swap(x.CallPulse, y.CallPulse);
    std::swap(x.Rights, y.Rights);
    std::swap(x.AcceptedRights, y.AcceptedRights);
  }
}

// Remaps the members in a..b of every list of every subset; `from` goes to `to`, the others one step.
void RemapSubsets(VMostGlobalUserList& table, int a, int b, int from, int to, int step)
{
  for (int s = 0; s < int(table.Subsets().size()); ++s) {
    TMostGlobalSubset& subset = table.Subsets()[size_t(s)];
    bool changed = false;
    // Saved and accepted lists follow too: a later restore or revert must find the same users.
    for (std::vector<int32_t>* list : {&subset.Members, &subset.SavedMembers, &subset.AcceptedMembers})
      for (int32_t& m : *list) {
        if (m < a || m > b) continue;
        // Each entry is rewritten once from its old value, so no index is mapped twice. For a
        // block moved up with a = 0, b = 2, from = 0, to = 2 and step = -1, members 0, 1, 2 become
        // 2, 0, 1.
        m = m == from ? to : m + step;
        changed = true;
      }
    // The owner is told once per subset, after all three lists are remapped, so it does not see
    // them half done.
    if (changed) table.NotifySubsetOwner(s);
  }
}

// Only leaves a debug note; the move goes on with the deleted user as with the others. It runs
// before the rotation, so the numbers are those from before the move.
void NoteDeletedInMove(const VMostGlobalUserList& table, int a, int b)
{
  for (int i = a; i <= b; ++i)
    if (table.Users()[size_t(i)].Deleted) DebugNote("MoveUsers: user " + std::to_string(i) + " is marked deleted");
}

} // namespace

int UserColumnMaxLength(int column)
{
  switch (column) {
  case ucPhone: return 120;
  case ucName: return VMostGlobalUserList::MaxTextLength;
  case ucCode: return VMostGlobalUserList::MaxCodeLength;
  case ucPrefix: return 100;
  default: return 0;
  }
}

std::string FilterUserText(const std::string& text, int maxLength, bool& changed)
{
  // A negative limit counts as 0; cast straight to size_t it would be huge and cut nothing.
  std::string cut = text.substr(0, size_t(std::max(0, maxLength)));
  changed = cut.size() != text.size();
  return cut;
}

// An empty text passes, since all_of is true for an empty range.
bool HoldsOnlyDigits(const std::string& text)
{
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The limit counts the characters read, not the digits kept: "12a45" with limit 4 gives "124".
// changed is set for a dropped character as well as for a cut.
std::string FilterCodeDigits(const std::string& text, int maxLength, bool& changed)
{
  std::string result;
  const size_t n = std::min(text.size(), size_t(std::max(0, maxLength)));
  for (size_t i = 0; i < n; ++i)
    if (text[i] >= '0' && text[i] <= '9') result += text[i];
  changed = text.size() > n || result != text;
  return result;
}

std::string TypedDeviceText(const std::string& typed, bool& replaced, bool& refused)
{
  std::u16string folded;
  std::string bytes = platform::UiToDevice(typed, folded, refused);
  // Any entry in folded means that at least one letter was put in for another.
  replaced = !folded.empty();
  return bytes;
}

namespace {

// A typed text the field does not take: the box quotes it and says the value in force stays.
void ReportRefusedTyped(const std::string& typed, const char* key, const char* czech)
{
  modelsvc::AppBox(FormatArgs(modelsvc::SuffixedText("EEPROM", key, czech), {typed}), MB_ICONWARNING);
}

} // namespace

void ReportRefusedDigits(const std::string& typed)
{
  ReportRefusedTyped(typed, "DeviceTextDigitsOnly",
                     "Text „%1“ nelze zapsat: pole bere jen číslice. Text nebyl převzat, platí dosavadní.");
}

void ReportRefusedDeviceText(const std::string& typed)
{
  ReportRefusedTyped(typed, "DeviceTextRefused",
                     "Text „%1“ nelze zapsat: zařízení nemá některý z jeho znaků. Text nebyl převzat, platí dosavadní.");
}

// Only the phone column can give Changed, when the number is codable but would be stored in
// another form. In the other text columns a text that the filter would alter is an Error.
TCellMark TypedTextMark(int column, const std::string& text)
{
  bool changed = false;
  switch (column) {
  case ucPhone: {
    std::string normalised;
    if (PhoneEncodingFails(text, &normalised)) return TCellMark::Error;
    return normalised != text ? TCellMark::Changed : TCellMark::Normal;
  }
  case ucName: FilterUserText(text, VMostGlobalUserList::MaxTextLength, changed); break;
  case ucCode: FilterCodeDigits(text, VMostGlobalUserList::MaxCodeLength, changed); break;
  case ucPrefix: FilterUserText(text, 100, changed); break;
  default: break;
  }
  return changed ? TCellMark::Error : TCellMark::Normal;
}

TCellMark StoredCellMark(const TMostGlobalUser& user, int column)
{
  bool changed = false;
  switch (column) {
  case ucPhone:
    // A refused number has to be tested on its own: SetUserCell has then put the accepted number
    // into Phone, which may code well and would hide the refusal.
    return !user.RefusedPhone.empty() || PhoneEncodingFails(user.Phone, nullptr) ? TCellMark::Error : TCellMark::Normal;
  case ucName:
    FilterUserText(user.Name, VMostGlobalUserList::MaxTextLength, changed);
    return changed ? TCellMark::Error : TCellMark::Normal;
  case ucCode:
    FilterCodeDigits(user.Code, VMostGlobalUserList::MaxCodeLength, changed);
    // A malformed code is marked as an error before the comparison with the accepted one, so red
    // wins over blue.
    if (changed) return TCellMark::Error;
    return user.Code != user.AcceptedCode ? TCellMark::Changed : TCellMark::Normal;
  case ucPrefix:
    FilterUserText(user.Prefix, VMostGlobalUserList::MaxTextLength, changed);
    return changed ? TCellMark::Error : TCellMark::Normal;
  case ucCallPulse: return user.CallPulse != user.AcceptedCallPulse ? TCellMark::Changed : TCellMark::Normal;
  default: return TCellMark::Normal;
  }
}

std::string UserCellText(const TMostGlobalUser& user, int column)
{
  switch (column) {
  // The refused text takes the place of the number in force, so the user sees what was typed and
  // can correct it.
  case ucPhone: return user.RefusedPhone.empty() ? user.Phone : user.RefusedPhone;
  case ucName: return user.Name;
  case ucCode: return user.Code;
  case ucPrefix: return user.Prefix;
  case ucCallPulse: return VMostGlobalUserList::PulseOutputToText(user.CallPulse);
  default: return {};
  }
}

// True means that the column took the edit, not that the text went in unaltered: the filters may
// have cut it, and a refused phone number gives true as well. Callers who need to know about a cut
// have to ask the filter or the cell mark.
bool SetUserCell(TMostGlobalUser& user, int column, const std::string& text)
{
  bool changed = false;
  switch (column) {
  case ucPhone: {
    bool error = false;
    const std::string bytes = EncodePhonePdu(text, error);
    // Nothing of a number that cannot be coded is taken: the accepted one holds meanwhile, and the
    // cell keeps the text red until a number is taken.
    user.Phone = error ? user.AcceptedPhone : DecodePhonePdu(bytes);
    user.RefusedPhone = error && !text.empty() ? text : std::string();
    return true;
  }
  case ucName: user.Name = FilterUserText(text, VMostGlobalUserList::MaxTextLength, changed); return true;
  case ucCode: user.Code = FilterCodeDigits(text, VMostGlobalUserList::MaxCodeLength, changed); return true;
  case ucPrefix: user.Prefix = FilterUserText(text, 100, changed); return true;
  case ucCallPulse:
    // "-" stands for no pulse output, held as 255, the value AddTreeUser gives a new user and
    // PickedUserHint leaves out.
    if (text == "-") {
      user.CallPulse = 255;
      return true;
    }
    try {
      // The field is assigned only after the conversion has returned, so a text that throws leaves
      // the old output in place.
      user.CallPulse = VMostGlobalUserList::TextToPulseOutput(text);
      return true;
    } catch (const std::out_of_range&) {
      DebugNote("SetUserCell: no pulse output " + text);
      return false;
    }
  default: return false;
  }
}

bool SetEditedCode(std::vector<TMostGlobalUser>& users, int edited, const std::string& text)
{
  if (edited < 0 || edited >= int(users.size())) return false;
  bool changed = false;
  for (TMostGlobalUser& u : users) {
    // Every call starts again from the accepted codes, so shifts made for an earlier keystroke do
    // not pile up. CodeChecked marks the users whose code is settled in this pass.
    u.Code = u.AcceptedCode;
    u.CodeChecked = false;
  }
  users[size_t(edited)].Code = FilterCodeDigits(text, VMostGlobalUserList::MaxCodeLength, changed);
  // The edited user is settled first, so on a clash the other user's code gives way and not the
  // one being typed.
  users[size_t(edited)].CodeChecked = true;
  for (TMostGlobalUser& u : users) {
    if (u.CodeChecked) continue;
    for (size_t k = 0; k < users.size() && !u.Code.empty();) {
      if (users[k].CodeChecked && users[k].Code == u.Code) {
        u.Code = NextUserCode(u.Code);
        changed = true;
        // The new code may equal one already passed, so the comparison starts over from the first
        // user. An empty code ends the search: empty codes may repeat.
        k = 0;
      } else {
        ++k;
      }
    }
    // From here on the users further down have to avoid this code too, so between two equal
    // accepted codes the lower index keeps its own.
    u.CodeChecked = true;
  }
  return changed;
}

int AddTreeUser(VMostGlobalUserList& table)
{
  const int n = int(table.Users().size());
  TMostGlobalUser u;
  u.Name = "N" + std::to_string(n);
  // The code is taken before the user joins the table, while the rights are set up after it,
  // because InitRights works on the row at index n.
  u.Code = table.NewUserCode();
  u.CallPulse = 255;
  table.Users().push_back(std::move(u));
  table.InitRights(n);
  return n;
}

int DeleteSelectedUsers(VMostGlobalUserList& table, const std::vector<bool>& selected)
{
  int count = 0;
  // The shorter of the two lengths bounds the loop, so flags beyond the table are ignored and
  // users without a flag stay.
  for (int i = std::min(int(selected.size()), int(table.Users().size())) - 1; i >= 0; --i) {
    if (!selected[size_t(i)]) continue;
    table.DeleteUser(i);
    ++count;
  }
  return count;
}

std::string ReallyDeleteUsersText(int count)
{
  // The empty default tells a missing text of its own from a present one.
  const std::string own = modelsvc::Text("Texts", "ReallyDeleteUsers_" + std::to_string(count), "");
  if (!own.empty()) return own;
  return FormatArgs(modelsvc::Text("Texts", "ReallyDeleteUsers", "Skutečně chcete smazat všech %1 vybraných uživatelů?"),
                    {count});
}

bool CanMoveUsersUp(const std::vector<bool>& selected)
{
  // One pass is enough: {1,0,1} gives true at the last row, while {1,1,0} never has a selected row
  // after an unselected one.
  bool unselectedSeen = false;
  for (bool s : selected) {
    if (s && unselectedSeen) return true;
    if (!s) unselectedSeen = true;
  }
  return false;
}

bool CanMoveUsersDown(const std::vector<bool>& selected)
{
  // Down is Up on the mirrored list: {1,0} reversed is {0,1}, which can move.
  return CanMoveUsersUp(std::vector<bool>(selected.rbegin(), selected.rend()));
}

bool MoveUsersUp(VMostGlobalUserList& table, std::vector<bool>& selected, int& focused)
{
  const int n = std::min(int(selected.size()), int(table.Users().size()));
  bool moved = false;
  for (int i = 1; i < n; ++i) {
    // Only the first row of a block with an unselected row above it starts a move; a block already
    // at the top is passed over.
    if (!selected[size_t(i)] || selected[size_t(i - 1)]) continue;
    const int a = i - 1;
    int b = i;
    while (b + 1 < n && selected[size_t(b + 1)]) ++b;
    NoteDeletedInMove(table, a, b);
    // The flags change only at the ends of the range: {0,1,1} becomes {1,1,0}, the same as
    // shifting the whole block.
    selected[size_t(a)] = true;
    selected[size_t(b)] = false;
    // With several blocks the focus ends on the top row of the last one moved, here the lowest in
    // the list.
    focused = a;
    RotateUp(table.Users(), a, b);
    RemapSubsets(table, a, b, a, b, -1);
    moved = true;
    // Continues after the handled range; row b now holds the unselected user, so a block that
    // starts at b + 2 can still move.
    i = b;
  }
  return moved;
}

bool MoveUsersDown(VMostGlobalUserList& table, std::vector<bool>& selected, int& focused)
{
  const int n = std::min(int(selected.size()), int(table.Users().size()));
  bool moved = false;
  // Goes from the bottom up, so each block is found at its last row and then extended upwards to
  // a.
  for (int i = n - 2; i >= 0; --i) {
    if (!selected[size_t(i)] || selected[size_t(i + 1)]) continue;
    const int b = i + 1;
    int a = i;
    while (a - 1 >= 0 && selected[size_t(a - 1)]) --a;
    NoteDeletedInMove(table, a, b);
    selected[size_t(b)] = true;
    selected[size_t(a)] = false;
    focused = b;
    RotateDown(table.Users(), a, b);
    // With a = 0 and b = 2, member 2 becomes 0, while 0 and 1 become 1 and 2.
    RemapSubsets(table, a, b, b, a, +1);
    moved = true;
    i = a;
  }
  return moved;
}

TRightsState GetRightsState(const TMostGlobalUser& user, int group, int child)
{
  TRightsState st;
  if (group < 0 || group >= TMostGlobalUser::GroupCount) return st;
  const std::vector<uint8_t>& bytes = user.Rights[size_t(group)];
  if (child >= 0) {
    if (child >= int(bytes.size())) return st;
    st.Any = st.All = bytes[size_t(child)];
    st.Empty = false;
    return st;
  }
  // 255 is the neutral start for the AND. Bytes 1 and 3 give Any = 3 and All = 1.
  st.All = 255;
  for (uint8_t b : bytes) {
    st.Any |= b;
    st.All &= b;
  }
  st.Empty = bytes.empty();
  // Without this an empty group would keep 255 and look as if every right were granted.
  if (st.Empty) st.All = 0;
  return st;
}

bool RightsClickState(const TMostGlobalUser& user, int group, int child, int bit)
{
  const TRightsState st = GetRightsState(user, group, child);
  // For bytes 1 and 3 a click on bit 1 switches it on for the group, as one byte lacks it, while a
  // click on bit 0 clears it. An empty or unknown group has All = 0 and gives true.
  return !(st.All & (1u << bit));
}

bool SetRight(TMostGlobalUser& user, int group, int child, int bit, bool on)
{
  if (group < 0 || group >= TMostGlobalUser::GroupCount) return false;
  std::vector<uint8_t>& bytes = user.Rights[size_t(group)];
  bool changed = false;
  for (int i = 0; i < int(bytes.size()); ++i) {
    // A negative child lets every byte through; a child past the end matches none, so nothing
    // changes and the result is false.
    if (child >= 0 && i != child) continue;
    const uint8_t old = bytes[size_t(i)];
    bytes[size_t(i)] = on ? uint8_t(old | (1u << bit)) : uint8_t(old & ~(1u << bit));
    changed |= old != bytes[size_t(i)];
  }
  return changed;
}

std::string RightsRowText(int group, int child, const std::string& itemName)
{
  // Both arrays are indexed by group, so their entries must stay in the order of the Rights
  // groups, and a larger GroupCount needs further entries here.
  static const char* const groupKeys[] = {"DigInputs", "DigOutputs", "AnIns", "AnOuts", "ExtraRights"};
  static const char* const groupTexts[] = {"Dig. vstupy", "Dig. výstupy", "An. vstupy", "An. výstupy",
                                           "Další oprávnění"};
  if (child < 0) {
    if (group < 0 || group >= TMostGlobalUser::GroupCount) return modelsvc::Text("FormKX6UserList", "IntError", "[Vnitřní chyba]");
    return modelsvc::Text("FormKX6UserList", groupKeys[group], groupTexts[group]);
  }
  // The first three rights of the last group have fixed names; later ones fall through to their
  // number.
  if (group == 4 && child < 3) {
    static const char* const keys[] = {"ExtraCanConf", "ExtraReadHist", "ExtraStatus"};
    static const char* const texts[] = {"Konfigurace", "Historie", "Stav zařízení"};
    return modelsvc::Text("FormKX6UserList", keys[child], texts[child]);
  }
  if ((group == 0 || group == 2) && !itemName.empty()) return itemName;
  // Rows count from 1 for the user, while child counts from 0.
  return std::to_string(child + 1);
}

std::string PickedUserText(const TMostGlobalUser& user, int index)
{
  if (!user.Name.empty()) return user.Name;
  if (!user.Phone.empty()) return "(" + user.Phone + ")";
  return "[U" + std::to_string(index) + "]";
}

std::string PickedUserHint(const TMostGlobalUser& user, const std::vector<std::string>& headers)
{
  // A missing caption reads as empty, so a short header list cannot lead past its end.
  auto header = [&](int column) { return column < int(headers.size()) ? headers[size_t(column)] : std::string(); };
  // User texts are device texts; the hint is the interface's.
  std::string hint = header(ucPhone) + ": " + user.Phone + "\r\n" + header(ucName) + ": " +
                     platform::DeviceToUi(user.Name) + "\r\n" + header(ucCode) + ": " + user.Code;
  if (!user.Prefix.empty()) hint += "\r\n" + header(ucPrefix) + ": " + platform::DeviceToUi(user.Prefix);
  if (user.CallPulse != 255 && headers.size() > 4)
    hint += "\r\n" + header(ucCallPulse) + ": " + VMostGlobalUserList::PulseOutputToText(user.CallPulse);
  return hint;
}
