#include "controller/NotCarried.h"

#include "foundation/XmlText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelScanners.h"
#include "platform/UiText.h"

#include <algorithm>
#include <utility>

namespace {

// Path steps; a key in brackets may hold a slash.
std::vector<std::string> Steps(const std::string& path)
{
  std::vector<std::string> steps(1);
  int depth = 0;
  for (char c : path) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == '/' && depth == 0) steps.emplace_back();
    else steps.back() += c;
  }
  return steps;
}

// Where "|" parts a path from what it says of it, outside any key; npos when it does not.
size_t QualifierAt(const std::string& path)
{
  int depth = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '[') ++depth;
    if (path[i] == ']') --depth;
    if (path[i] == '|' && depth == 0) return i;
  }
  return std::string::npos;
}

std::string Bare(const std::string& step) { return step.substr(0, step.find('[')); }

const VZelXmlNode* Resolve(const VZelXmlNode& root, const std::vector<std::string>& steps, size_t count)
{
  const VZelXmlNode* node = &root;
  for (size_t i = 0; i < count && node; ++i) node = node->SelectChild(steps[i]);
  return node;
}

bool IsElement(const VZelXmlNode& node)
{
  const std::string name = node.GetName();
  return !name.empty() && name[0] != '!' && name[0] != '?';
}

// The attributes as written, less those the program adds for readers of the file ("x-name").
std::vector<std::pair<std::string, std::string>> OwnAttributes(const VZelXmlNode& node)
{
  std::string rest = node.StartTag().substr(size_t(node.NameLength()));
  std::vector<std::pair<std::string, std::string>> out;
  std::string name, value;
  while (xmltext::CutNameValueItem(rest, name, value))
    if (xmltext::UpperAscii(name).rfind("X-", 0) != 0) out.emplace_back(xmltext::UpperAscii(name), value);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<const VZelXmlNode*> Elements(const VZelXmlNode& node)
{
  std::vector<const VZelXmlNode*> out;
  for (int c = 0; c < node.GetChildCount(); ++c)
    if (IsElement(*node.GetChild(c))) out.push_back(node.GetChild(c));
  return out;
}

bool Same(const VZelXmlNode& a, const VZelXmlNode& b)
{
  if (a.GetUpperName() != b.GetUpperName() || OwnAttributes(a) != OwnAttributes(b)) return false;
  const std::vector<const VZelXmlNode*> x = Elements(a), y = Elements(b);
  if (x.size() != y.size()) return false;
  if (x.empty()) return a.GetRawText() == b.GetRawText();
  for (size_t i = 0; i < x.size(); ++i)
    if (!Same(*x[i], *y[i])) return false;
  return true;
}

// The counterpart of a child: the same name, and the same "name" or "id" where it has one.
const VZelXmlNode* Counterpart(const VZelXmlNode* parent, const VZelXmlNode& child)
{
  if (!parent) return nullptr;
  for (const VZelXmlNode* c : Elements(*parent))
    if (c->GetUpperName() == child.GetUpperName() && c->GetAttribute("name") == child.GetAttribute("name") &&
        c->GetAttribute("id") == child.GetAttribute("id"))
      return c;
  return nullptr;
}

std::string Replace1(std::string text, const std::string& arg)
{
  const size_t at = text.find("%1");
  return at == std::string::npos ? text : text.replace(at, 2, arg);
}

class Lines {
public:
  explicit Lines(const TCaptionText& text) : text_(text) {}

  void Add(const std::string& caption, const std::string& field)
  {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.caption == caption; });
    if (it == items_.end()) it = items_.insert(items_.end(), Item{caption, {}, false});
    if (field.empty()) it->whole = true;
    else if (std::find(it->fields.begin(), it->fields.end(), field) == it->fields.end()) it->fields.push_back(field);
  }

  // A setting of an item (an input's name, its actions): the captions of the source's pages.
  std::string Field(const std::string& element, const std::string& below) const
  {
    std::string key = element;
    if (key.rfind("Actions", 0) == 0) key = "Actions";
    if (key == "StateL" || key == "StateH") key = "States";
    if (key == "ValueFormat" && (below == "Prefix" || below == "Postfix")) key = "Units";
    else if (key == "ValueFormat" && below == "PointOfs") key = "PointOfs";
    static const std::pair<const char*, const char*> kFields[] = {
        {"Name", "název"},
        {"Actions", "akce"},
        {"States", "názvy stavů"},
        {"Units", "jednotky"},
        {"PointOfs", "desetinná místa"},
        {"TypeAndLin", "druh a převodní tabulka"},
        {"StatesEvents", "úrovně a názvy stavů"},
        {"SendState", "stav ve stavové zprávě"},
        {"SendValue", "hodnota ve stavové zprávě"},
        {"InStateMessage", "stav ve stavové zprávě"},
        {"Remember", "pamatovat stav"},
        {"Negate", "negace"},
        {"Filter", "filtr"},
        {"TransitionTimeLH", "zpoždění L->H"},
        {"TransitionTimeHL", "zpoždění H->L"},
        {"Impulse", "impuls"},
        {"ImpulseDuration", "délka impulsu"},
        {"Startup", "po zapnutí"},
        {"ExtraCanConf", "konfigurace"},
        {"ExtraReadHist", "historie"},
        {"ExtraStatus", "stav zařízení"},
        {"FollowsLanguage", "název a názvy stavů se řídí jazykem programu"},
        {"Speed", "rychlost"},
        {"Format", "formát"},
        {"FlowControl", "řízení toku"},
    };
    for (const auto& [name, def] : kFields)
      if (key == name) return text_("NotCarriedField_" + key, def);
    return text_("NotCarriedField_" + key, key.c_str());
  }

  std::vector<std::string> Take() const
  {
    std::vector<std::string> out;
    for (const Item& i : items_) {
      std::string line = i.caption;
      if (!i.whole && !i.fields.empty()) {
        line += ": ";
        for (size_t k = 0; k < i.fields.size(); ++k) line += (k ? ", " : "") + i.fields[k];
      }
      out.push_back(line);
    }
    return out;
  }

private:
  struct Item {
    std::string caption;
    std::vector<std::string> fields;
    bool whole;
  };
  const TCaptionText& text_;
  std::vector<Item> items_;
};

// A number as the file writes one ("24"); -1 for any other text.
int FileNumber(const std::string& text)
{
  int pos = 0;
  const int n = NextIntegerBase(pos, text, -1, 10);
  return !text.empty() && pos == int(text.size()) ? n : -1;
}

// The caption of an input, output, event or setting: the item under a list of the configuration.
// One its file names only by number goes by its page's name; a numbered event by its page's caption.
std::string ItemCaption(const VZelXmlNode& item, const std::string& list, const TCaptionText& text,
                        const TPageName& pageName)
{
  const std::string element = item.GetName();
  // The file's names, decoded, in the interface's words as the rest of the line.
  const auto attribute = [&item](const char* name) { return platform::WideToUi(item.GetAttributeW(name)); };
  std::string named = attribute("x-name");
  // An analog input of the newer layout always writes its caption; its page shows an empty one as
  // AIn and the input's number (the A4's AIn1). Analog outputs write none and show as AOut1.
  const bool captioned = item.GetAttribute("x-name", "\x01") != "\x01";
  if (!captioned && pageName) named = pageName(element, FileNumber(item.GetAttribute("name")));
  if (named.empty() && list == "AnalogInputs" && captioned) named = "AIn" + attribute("name");
  if (named.empty() && list == "AnalogOutputs") named = "AOut" + attribute("name");
  if (named.empty()) named = attribute("name");
  if (list == "AnalogInputs") return Replace1(text("NotCarriedAnalogInput", "Analogový vstup %1"), named);
  if (list == "AnalogOutputs") return Replace1(text("NotCarriedAnalogOutput", "Analogový výstup %1"), named);
  if (list == "DigitalInputs") return Replace1(text("NotCarriedDigitalInput", "Digitální vstup %1"), named);
  if (list == "DigitalOutputs") return Replace1(text("NotCarriedOutput", "Výstup %1"), named);
  if (list == "NumberedEvents") {
    // The file's id is not the number the page shows (the A series' id 24 is its event 23): the page's caption.
    const std::string id = item.GetAttribute("id");
    const std::string shown = pageName ? pageName(element, FileNumber(id)) : std::string();
    return shown.empty() ? Replace1(text("NotCarriedNumberedEvent", "Číslovaná událost %1"), id) : shown;
  }
  if (list == "Events") {
    // An event of the analog units' list: by the caption of the window of its users.
    const std::string id = item.GetAttribute("id");
    const std::string shown = pageName ? pageName(element, FileNumber(id)) : std::string();
    return shown.empty() ? Replace1(text("NotCarriedEvent", "Událost: %1"), id) : shown;
  }
  if (list == "SpecialEvents")
    return Replace1(text("NotCarriedEvent", "Událost: %1"), text("NotCarriedEvent_" + element, element.c_str()));
  if (list == "General") return text("NotCarried_" + element, element.c_str());
  return text("NotCarried_" + list, list.c_str()) + ": " + text("NotCarried_" + element, element.c_str());
}

// A list of the configuration whose elements are items of their own, each told by its caption.
bool HoldsItems(const std::string& list)
{
  static const char* const kLists[] = {"General",      "AnalogInputs",   "AnalogOutputs", "DigitalInputs",
                                       "DigitalOutputs", "NumberedEvents", "SpecialEvents"};
  return std::any_of(std::begin(kLists), std::end(kLists), [&list](const char* l) { return list == l; });
}

} // namespace

// A user as the user tree and the pickers show one: the name, else the phone, else the place. A name
// another user of the table shares is told with the phone (else the place), and one that shares the
// phone too with the place as well, so two lines never stand for one person.
std::u16string UserTableText(const VZelXmlNode& user, const char* name)
{
  if (!user.Parent() || user.Parent()->GetUpperName() != "GLOBALUSERLIST") return user.GetAttributeW(name);
  const VZelXmlNode* e = user.FindChild(name);
  return e ? VZelXmlNode::UnescapeTextW(e->GetRawText()) : user.GetAttributeW(name);
}

std::string NotCarriedUserCaption(const VZelXmlNode& user)
{
  const std::u16string name = UserTableText(user, "name");
  const std::u16string phoneW = UserTableText(user, "phone");
  int place = 0;
  bool shared = false, twin = false;
  bool before = true;
  for (const VZelXmlNode* c : Elements(*user.Parent())) {
    if (c == &user) before = false;
    else if (c->GetUpperName() == "USER") {
      place += before;
      const bool sameName = UserTableText(*c, "name") == name;
      shared |= sameName && !name.empty();
      twin |= sameName && UserTableText(*c, "phone") == phoneW;
    }
  }
  const std::string phone = platform::WideToUi(phoneW);
  const std::string at = "[U" + std::to_string(place) + "]";
  std::string who = platform::WideToUi(name);
  if (who.empty()) return phone.empty() ? at : "(" + phone + ")" + (twin ? " " + at : "");
  if (shared) who += " (" + (phone.empty() ? at : phone) + ")";
  if (twin && !phone.empty()) who += " " + at;
  return who;
}

// The output a call from the user pulses, as the user tree shows it.
std::string NotCarriedCallPulse(const std::string& given, const TCaptionText& text)
{
  int pos = 0;
  const int output = NextIntegerBase(pos, given, 256, 0);
  return text("NotCarriedField_CallPulse", "prozvonění") + " DOut " + std::to_string(output + 1);
}

namespace {

// "<path>|<what>": a user's right to an item ("<user>|<the item's path>", the further rights by
// their names), what of an item is left behind and why ("<an input's field>|FollowsLanguage"), or
// the event an older file's setting belongs to ("<setting>|SpecialEvents/DeviceOff").
void AddQualified(Lines& lines, const VZelXmlNode& source, const VZelXmlNode* defaults, const std::string& path,
                  const TCaptionText& text, const TPageName& pageName)
{
  const size_t bar = QualifierAt(path);
  const std::string what = path.substr(bar + 1);
  const std::vector<std::string> steps = Steps(path.substr(0, bar));
  const VZelXmlNode* node = Resolve(source, steps, steps.size());
  if (steps.size() < 3 || !node || Bare(steps[0]) != "configuration") return lines.Add(path, {});
  if (Bare(steps[1]) == "UserList") {
    if (what == "CallPulse")
      return lines.Add(Replace1(text("NotCarriedUser", "Uživatel %1"), NotCarriedUserCaption(*node)), NotCarriedCallPulse(node->GetAttribute("prozvoneni"), text));
    const std::vector<std::string> at = Steps(what);
    const VZelXmlNode* item = at.size() == 3 ? Resolve(source, at, at.size()) : nullptr;
    if (at.size() > 1 && !item) return lines.Add(path, {});
    return lines.Add(Replace1(text("NotCarriedUserRights", "Oprávnění uživatele %1"), NotCarriedUserCaption(*node)),
                     item ? ItemCaption(*item, Bare(at[1]), text, pageName) : lines.Field(what, ""));
  }
  const VZelXmlNode* base = defaults ? Resolve(*defaults, steps, steps.size()) : nullptr;
  if (base && Same(*node, *base)) return;
  // A setting of an older file that belongs to an event ("SpecialEvents/DeviceOff"): told as the event.
  if (what.rfind("SpecialEvents/", 0) == 0) {
    const std::string event = what.substr(what.find('/') + 1);
    return lines.Add(Replace1(text("NotCarriedEvent", "Událost: %1"), text("NotCarriedEvent_" + event, event.c_str())), {});
  }
  lines.Add(ItemCaption(*Resolve(source, steps, 3), Bare(steps[1]), text, pageName), lines.Field(what, ""));
}

} // namespace

std::vector<std::string> NotCarriedLines(const VZelXmlNode& source, const VZelXmlNode* defaults,
                                         const std::vector<std::string>& paths, const TCaptionText& text,
                                         const TPageName& pageName)
{
  Lines lines(text);
  for (const std::string& path : paths) {
    if (QualifierAt(path) != std::string::npos) {
      AddQualified(lines, source, defaults, path, text, pageName);
      continue;
    }
    const std::vector<std::string> steps = Steps(path);
    const VZelXmlNode* lost = Resolve(source, steps, steps.size());
    if (steps.size() < 2 || Bare(steps[0]) != "configuration" || !lost) {
      lines.Add(path, {});
      continue;
    }
    const VZelXmlNode* base = defaults ? Resolve(*defaults, steps, steps.size()) : nullptr;
    if (base && Same(*lost, *base)) continue;
    // A setting of the configuration itself is an item of its own.
    const size_t itemDepth = steps.size() == 2 ? 2 : 3;
    const VZelXmlNode& item = *Resolve(source, steps, itemDepth);
    const std::string caption = ItemCaption(item, itemDepth == 2 ? "General" : Bare(steps[1]), text, pageName);
    if (steps.size() > itemDepth) {
      lines.Add(caption, lines.Field(Bare(steps[itemDepth]), steps.size() > itemDepth + 1 ? Bare(steps[itemDepth + 1]) : ""));
      continue;
    }
    const std::vector<const VZelXmlNode*> parts = Elements(*lost);
    // An event is its action list: told whole.
    const bool event = Bare(steps[1]) == "SpecialEvents" || Bare(steps[1]) == "NumberedEvents";
    if (parts.empty() || !defaults || !base || event) {
      lines.Add(caption, {});
      continue;
    }
    // A list given whole (the analog outputs): each item that differs, by its own caption.
    const bool list = itemDepth == 2 && HoldsItems(Bare(steps[1]));
    // An input given whole: what of it differs.
    for (const VZelXmlNode* part : parts) {
      const VZelXmlNode* other = Counterpart(base, *part);
      if (other && Same(*part, *other)) continue;
      if (list) {
        lines.Add(ItemCaption(*part, Bare(steps[1]), text, pageName), {});
        continue;
      }
      const std::vector<const VZelXmlNode*> below = Elements(*part);
      if (below.empty() || !other) {
        lines.Add(caption, lines.Field(part->GetName(), below.empty() ? "" : below.front()->GetName()));
        continue;
      }
      for (const VZelXmlNode* b : below)
        if (const VZelXmlNode* o = Counterpart(other, *b); !o || !Same(*b, *o))
          lines.Add(caption, lines.Field(part->GetName(), b->GetName()));
    }
  }
  return lines.Take();
}

std::vector<std::string> DroppedRecipientLines(const std::vector<TDroppedRecipient>& dropped, const TCaptionText& text,
                                               const TPageName& pageName)
{
  Lines lines(text);
  for (const TDroppedRecipient& d : dropped) {
    if (!d.item) continue;
    const VZelXmlNode* list = d.item->Parent();
    // An item of a list of the configuration, or a setting of the configuration itself.
    const bool listed = list && list->Parent() && Bare(list->Parent()->GetName()) == "configuration";
    lines.Add(Replace1(text("NotCarriedRecipient", "Akce pro uživatele %1"), d.user),
              ItemCaption(*d.item, listed ? list->GetName() : "General", text, pageName));
  }
  return lines.Take();
}
