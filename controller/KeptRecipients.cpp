#include "controller/KeptRecipients.h"

#include "controller/NotCarried.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelScanners.h"
#include "lists/UserPlaces.h"
#include "model/ValueCodings.h"
#include "platform/CodePage.h"

#include <functional>
#include <limits>

namespace {

// A kept reference goes by this name between the marking and the merge's end: an element the file
// gives is rebuilt with its own "User" references, so one still named so is the configuration's.
constexpr const char* kKeptName = "KeptUser";
// A kept reference of an element a conversion replaced: it goes, named unless the replacement keeps
// the user.
constexpr const char* kReplacedName = "ReplacedUser";

VZelXmlNode* KeptConfiguration(VZelXmlNode& root) { return root.FindChild("configuration"); }

// The A series' user table, or the analog units' ("GlobalUserList"), whose references name a user by
// "globalID".
VZelXmlNode* KeptUserTable(VZelXmlNode* configuration)
{
  if (!configuration) return nullptr;
  for (int c = 0; c < configuration->GetChildCount(); ++c)
    if (const std::string name = configuration->GetChild(c)->GetUpperName();
        name == "USERLIST" || name == "GLOBALUSERLIST")
      return configuration->GetChild(c);
  return nullptr;
}

const char* KeptNumberName(const VZelXmlNode* table)
{
  return table && table->GetUpperName() == "GLOBALUSERLIST" ? "globalID" : "id";
}

// The table's users at the places the load gives them (by id, whatever order the file lists them in),
// and the place each id names: a reference's number is such an id.
struct KeptPlacedUsers {
  std::vector<const VZelXmlNode*> users;
  TUserPlaces places;
  // The id that names a place; none for a user no id reaches (it cannot be referred to).
  std::optional<int64_t> IdOf(size_t place) const
  {
    for (const auto& [id, at] : places.ById)
      if (size_t(at) == place) return id;
    return std::nullopt;
  }
};

KeptPlacedUsers KeptTableUsers(const VZelXmlNode* table, const char* numberName)
{
  KeptPlacedUsers placed;
  if (!table) return placed;
  std::vector<const VZelXmlNode*> listed;
  std::vector<std::optional<int64_t>> ids;
  for (int c = 0; c < table->GetChildCount(); ++c) {
    const VZelXmlNode* user = table->GetChild(c);
    if (user->GetUpperName() != "USER") continue;
    listed.push_back(user);
    const int64_t id = WholeDecimalDef(user->GetAttribute(numberName), -1);
    ids.push_back(id >= 0 ? std::optional<int64_t>(id) : std::nullopt);
  }
  placed.places = PlaceUsersById(ids, std::numeric_limits<int64_t>::max());
  for (int k : placed.places.Order) placed.users.push_back(listed[size_t(k)]);
  return placed;
}

// Every element named `upperName` below the configuration but outside its user table.
std::vector<VZelXmlNode*> KeptReferences(VZelXmlNode& configuration, const VZelXmlNode* table, const std::string& upperName)
{
  std::vector<VZelXmlNode*> found;
  const std::function<void(VZelXmlNode&)> walk = [&](VZelXmlNode& node) {
    for (int c = 0; c < node.GetChildCount(); ++c) {
      VZelXmlNode& child = *node.GetChild(c);
      if (&child == table) continue;
      if (child.GetUpperName() == upperName) found.push_back(&child);
      else walk(child);
    }
  };
  walk(configuration);
  return found;
}

// The input, output, event or list a reference belongs to: the element two steps below the
// configuration (one for a list right below it).
const VZelXmlNode* KeptItemOf(const VZelXmlNode& reference, const VZelXmlNode& configuration)
{
  const VZelXmlNode* item = &reference;
  while (item->Parent() && item->Parent() != &configuration && item->Parent()->Parent() != &configuration)
    item = item->Parent();
  return item == &reference && item->Parent() ? item->Parent() : item;
}

// A user's text as the device holds it once the file is loaded (LoadedDeviceAttribute): a letter its
// code page lacks becomes its plain letter ("Åsa" is "Asa" on every device), and a text it cannot
// hold at all is none. The table held is in that form already.
std::u16string KeptHeldForm(const VZelXmlNode& user, const char* attribute)
{
  bool lost = false;
  std::u16string folded;
  const std::string held = WideToCodePageFolded(UserTableText(user, attribute), kDeviceCodePage, folded, lost);
  // The analog units' table gives its texts as elements.
  const bool global = user.Parent() && user.Parent()->GetUpperName() == "GLOBALUSERLIST";
  const VZelXmlNode* element = global ? user.FindChild(attribute) : nullptr;
  const bool decodes = element ? element->TextReadsWhole() : user.AttributeDecodes(attribute);
  return lost || !decodes ? std::u16string() : CodePageToWide(held, kDeviceCodePage);
}

int KeptNumberOf(const VZelXmlNode& reference, const char* numberName)
{
  const std::string text = reference.GetAttribute(numberName);
  int pos = 0;
  const int n = NextIntegerBase(pos, text, -1, 10);
  return text.empty() || pos != int(text.size()) ? -1 : n;
}

} // namespace

void ClearKeepingKeptRecipients(VZelXmlNode& element)
{
  std::vector<std::string> held;
  for (const VZelXmlNode* reference : KeptReferences(element, nullptr, "KEPTUSER"))
    held.push_back(reference->GetAttribute("id"));
  element.Clear(false);
  for (const std::string& id : held) element.AddChild(kReplacedName)->SetAttribute("id", id, true);
}

TKeptUsers MarkKeptRecipients(VZelXmlNode& root)
{
  TKeptUsers kept;
  VZelXmlNode* configuration = KeptConfiguration(root);
  const VZelXmlNode* table = KeptUserTable(configuration);
  if (!table) return kept;
  const KeptPlacedUsers held = KeptTableUsers(table, KeptNumberName(table));
  for (const VZelXmlNode* u : held.users)
    kept.users.push_back({UserTableText(*u, "name"), UserTableText(*u, "phone"), NotCarriedUserCaption(*u)});
  kept.placeOf = held.places.ById;
  for (VZelXmlNode* reference : KeptReferences(*configuration, table, "USER")) reference->SetName(kKeptName);
  kept.marked = true;
  return kept;
}

std::vector<TDroppedRecipient> RehomeKeptRecipients(VZelXmlNode& root, const TKeptUsers& kept)
{
  std::vector<TDroppedRecipient> dropped;
  VZelXmlNode* configuration = KeptConfiguration(root);
  if (!kept.marked || !configuration) return dropped;
  const VZelXmlNode* table = KeptUserTable(configuration);
  const char* numberName = KeptNumberName(table);
  const KeptPlacedUsers now = KeptTableUsers(table, numberName);
  const auto same = [&now](size_t at, const TKeptUsers::User& who) {
    return at < now.users.size() && KeptHeldForm(*now.users[at], "name") == who.name &&
           KeptHeldForm(*now.users[at], "phone") == who.phone;
  };
  // The user of the table held that a reference's number named; none for a number no user had.
  const auto heldUser = [&kept](int number) -> const TKeptUsers::User* {
    const auto it = number < 0 ? kept.placeOf.end() : kept.placeOf.find(number);
    return it == kept.placeOf.end() || size_t(it->second) >= kept.users.size() ? nullptr : &kept.users[size_t(it->second)];
  };
  const auto remove = [](VZelXmlNode* reference) {
    VZelXmlNode* parent = reference->Parent();
    for (int c = 0; c < parent->GetChildCount(); ++c)
      if (parent->GetChild(c) == reference) {
        parent->DeleteChild(c);
        break;
      }
  };
  for (VZelXmlNode* reference : KeptReferences(*configuration, table, "KEPTUSER")) {
    reference->SetName("User");
    const int number = KeptNumberOf(*reference, numberName);
    // A number the table held no user for was no recipient: the load tells it as before.
    const TKeptUsers::User* who = heldUser(number);
    if (!who) continue;
    // The same place first, then the first place holding the same user that an id reaches.
    std::optional<int64_t> id;
    if (const std::optional<int> at = now.places.PlaceOf(number); at && same(size_t(*at), *who)) id = number;
    for (size_t place = 0; !id && place < now.users.size(); ++place)
      if (same(place, *who)) id = now.IdOf(place);
    if (id) {
      if (*id != number) reference->SetAttribute(numberName, std::to_string(*id), true);
      continue;
    }
    dropped.push_back({who->caption, KeptItemOf(*reference, *configuration)});
    remove(reference);
  }
  for (VZelXmlNode* reference : KeptReferences(*configuration, table, "REPLACEDUSER")) {
    if (const TKeptUsers::User* who = heldUser(KeptNumberOf(*reference, numberName))) {
      bool stays = false;
      for (const VZelXmlNode* given : KeptReferences(*reference->Parent(), nullptr, "USER")) {
        const std::optional<int> at = now.places.PlaceOf(KeptNumberOf(*given, numberName));
        stays |= at && same(size_t(*at), *who);
      }
      if (!stays) dropped.push_back({who->caption, KeptItemOf(*reference, *configuration)});
    }
    remove(reference);
  }
  return dropped;
}
