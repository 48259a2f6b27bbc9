/*
 * Implements the list's actions that send a text or tones to a group of users. Each such action
 * registers a subset in the user table for its members and keeps its text itself, so load, save,
 * accept and revert always deal with both parts. The text exists as the current Value, as Saved
 * for the editor to fall back on, and as Committed for the accepted state. Memo input passes
 * through the derived class's Normalise and Refuses before it becomes Value, and the owner list is
 * told of changes. SMS texts can also be previewed with their macros filled in, and tone texts
 * played.
 */
#include "lists/VAction.h"

#include "foundation/XmlText.h"
#include "foundation/XmlUtils.h"
#include "model/XmlNodeElement.h"
#include "foundation/ZelFormat.h"
#include "lists/DtmfWave.h"
#include "lists/UserTreeRules.h"
#include "lists/VActionList.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"

#include <algorithm>
#include <utility>
#include <cctype>

namespace {

std::string Upper(std::string_view s)
{
  std::string u(s);
  // The cast matters: toupper is undefined for a negative char, which a letter beyond ASCII may
  // be.
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string Lower(std::string_view s)
{
  std::string l(s);
  for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

// Letters a to d are raised before the test, so either case counts as a tone: "a1-x,d" gives
// "A1,D".
std::string TonesOnly(std::string_view text)
{
  std::string kept;
  for (char c : text) {
    if (c >= 'a' && c <= 'd') c = char(c - 'a' + 'A');
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#' || c == ',') kept += c;
  }
  return kept;
}

// "DIN3 NAME" -> channel 2, second false; false when the name has another form.
bool ParseChannelMacro(const std::string& name, const std::string& prefix, int& index, bool& second)
{
  if (name.rfind(prefix, 0) != 0) return false;
  size_t i = prefix.size();
  int n = 0;
  // At most six digits are read, which keeps n well within an int; a seventh stays in the rest and
  // makes the name fail.
  const size_t digitsFrom = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsFrom < 6) n = n * 10 + (name[i++] - '0');
  // Channels count from 1 in the text, so a number of 0 is no channel.
  if (i == digitsFrom || n < 1) return false;
  const std::string rest = name.substr(i);
  if (rest != " NAME" && rest != " VALUE") return false;
  // The outputs are written only once the whole name fits: "DOUT12 VALUE" gives index 11 and
  // second true.
  index = n - 1;
  second = rest == " VALUE";
  return true;
}

// An absent text and an empty one look different: "[!]" for the first, the macro's name in lower
// case for the second, as "(din3 name)".
std::string SettingText(const std::optional<std::string>& text, const std::string& name)
{
  if (!text) return "[!]";
  return text->empty() ? "(" + Lower(name) + ")" : *text;
}

std::string ExpandMacro(const std::string& name, ISmsMacroSource* module)
{
  // Answered before the check for a module, as this fixed text needs none.
  if (name == "SIGNAL") return "81%";
  if (!module) return "[?]";
  if (name == "STATION") {
    const std::optional<std::string> station = module->StationName();
    // An absent station name gives "[?]", unlike an absent channel text, which gives "[!]".
    return station ? SettingText(station, name) : "[?]";
  }
  int index = 0;
  bool second = false;
  if (ParseChannelMacro(name, "DIN", index, second)) return SettingText(module->DigitalInputText(index, second), name);
  if (ParseChannelMacro(name, "DOUT", index, second))
    return SettingText(module->DigitalOutputText(index, second), name);
  return "[!]";
}

const char* const kSoundName = "AudioLoop1";

} // namespace

std::string ExpandSmsMacros(std::string_view text, ISmsMacroSource* module)
{
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      out += text[i++];
      continue;
    }
    const size_t close = text.find(']', i + 1);
    // A bracket that is never closed is no macro: the rest goes out as it stands, so "Hi [signal]
    // [x" becomes "Hi 81% [x".
    if (close == std::string_view::npos) {
      out += text.substr(i);
      break;
    }
    // The name is raised first, so macros match in either case. The result goes straight to the
    // output and is not scanned again, so a bracket inside a station or channel name stays plain
    // text.
    out += ExpandMacro(Upper(text.substr(i + 1, close - i - 1)), module);
    i = close + 1;
  }
  return out;
}

bool VAction::Accept()
{
  CommittedOnce_ = true;
  AcceptedFlag = true;
  // The base has no value of its own to compare; derived classes work out whether anything
  // changed.
  return false;
}

// ---------------------------------------------------------------------------------------------

VActionWithUsers::VActionWithUsers(VActionList& owner, VMostGlobalUserList& table)
    : VAction(owner), Table_(table), SubsetIndex_(table.RegisterSubset(this))
{
}

VActionWithUsers::~VActionWithUsers()
{
  // The subset goes before the owner is told, so the table no longer holds this object as an owner
  // when ActionRemoved runs. An index of -1 means there is no subset to give back.
  if (SubsetIndex_ != -1) Table_.UnregisterSubset(SubsetIndex_, this);
  Owner.ActionRemoved(this);
}

// A change of members counts for the owner as a change of this action. Unlike TakeFromDialog, it
// leaves AcceptedFlag alone.
void VActionWithUsers::SubsetChanged() { Owner.ChildChanged(nullptr, false); }

// Writes the type, the subset's address with its low byte first, the text length and the text.
// With address 0x1234 and the text "Hi!" the bytes after the type are 34 12 03, then the text.
std::string VActionWithUsers::ToBytes() const
{
  const TMostGlobalSubset* s = SubsetIndex_ >= 0 && SubsetIndex_ < int(Table_.Subsets().size())
                                   ? &Table_.Subsets()[size_t(SubsetIndex_)]
                                   : nullptr;
  // A subset that is missing or has no address yet is written as address 0.
  const int address = s && VESAddr::IsSet(s->ImageAddress) ? s->ImageAddress : 0;
  // The length has to fit the single byte written below, so ImageTextLimit must not exceed 255.
  const size_t length = std::min(Value.size(), ImageTextLimit());
  std::string bytes;
  bytes += char(TypeByte());
  bytes += char(address & 0xFF);
  bytes += char((address >> 8) & 0xFF);
  bytes += char(length);
  bytes += Value.substr(0, length);
  return bytes;
}

// Expects the bytes from the address on, without the type byte that ToBytes puts first. The length
// byte is not consulted: everything after it becomes the text, so the caller has to pass just this
// action's bytes.
bool VActionWithUsers::FromBytes(std::string_view bytes)
{
  if (bytes.size() < 3) return false;
  if (TMostGlobalSubset* s = Table_.Subset(SubsetIndex_)) {
    // The address is stored first, as TakeSubsetFromImage is given only the index. The casts keep
    // bytes above 127 from being sign-extended.
    s->ImageAddress = uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8;
    Table_.TakeSubsetFromImage(SubsetIndex_);
  }
  Value = std::string(bytes.substr(3));
  return true;
}

bool VActionWithUsers::DiffersFromAccepted() { return Value != Committed || Table_.SubsetDiffers(SubsetIndex_); }

bool VActionWithUsers::Revert()
{
  // Texts still waiting to be told by TellTakenText belong to the input being dropped.
  FoldedTyped.clear();
  RefusedTyped.clear();
  bool changed = Table_.RevertSubset(SubsetIndex_);
  if (Value != Committed) {
    Value = Committed;
    changed = true;
  }
  return changed;
}

bool VActionWithUsers::Accept()
{
  VAction::Accept();
  // The subset is accepted unconditionally, and the result then joins both parts, so a change in
  // either one counts.
  bool changed = Table_.AcceptSubset(SubsetIndex_);
  if (Committed != Value) {
    Committed = Value;
    changed = true;
  }
  return changed;
}

// The result speaks only for the text; the member list is saved without a word about changes.
// Saved is also what TakeFromControl falls back on when it refuses an input, so this has to run
// before editing starts.
bool VActionWithUsers::SaveState()
{
  Table_.SaveSubset(SubsetIndex_);
  const bool changed = Saved != Value;
  Saved = Value;
  return changed;
}

bool VActionWithUsers::RestoreState()
{
  Table_.RestoreSubset(SubsetIndex_);
  const bool changed = Value != Saved;
  Value = Saved;
  return changed;
}

std::string VActionWithUsers::GetSummary()
{
  const TMostGlobalSubset* s = Table_.Subset(SubsetIndex_);
  // A subset that cannot be found counts as having no members.
  const int members = s ? int(s->Members.size()) : 0;
  // The text is the device's; the summary is shown in the interface's terms.
  return FormatArgs(modelsvc::Text("EEPROM", Texts().summaryKey, Texts().summaryDefault),
                    {members, platform::DeviceToUi(MemoText(Value))});
}

std::string VActionWithUsers::GetDescription() const
{
  return modelsvc::Text("EEPROM", Texts().descriptionKey, Texts().descriptionDefault);
}

std::string VActionWithUsers::GetHint() const { return modelsvc::Text("EEPROM", Texts().hintKey, Texts().hintDefault); }

bool VActionWithUsers::LoadFromXml(VZelXmlNode& element)
{
  ReportUnplaced(element, {}, {"User", TextElementName()});
  const bool users = Table_.LoadSubsetFromXml(&element, SubsetIndex_);
  // The first text applies, as the first of every item a file gives twice.
  VZelXmlNode* text = nullptr;
  for (int i = 0; i < element.GetChildCount(); ++i) {
    VZelXmlNode* child = element.GetChild(i);
    if (!xmltext::SameTextAscii(child->GetName(), TextElementName())) continue;
    if (text) ReportLoadProblem(TLoadProblem::lpTwice, child->GetPath(), {});
    else text = child;
  }
  // Without a text element Value stays as it was, and the result tells only whether users were
  // loaded.
  if (!text) return users;
  ReportUnplaced(*text, {}, {});
  bool lost = false;
  std::u16string folded;
  Value = text->GetTextFolded(kDeviceCodePage, folded, lost);
  // Never a "?" in the device: a letter its code page lacks becomes its plain letter, reported; a
  // character without one is reported and the text left empty.
  if (lost || !text->TextReadsWhole()) {
    ReportLoadProblem(TLoadProblem::lpValue, text->GetPath(), text->GetTextUtf8());
    Value.clear();
  } else {
    ReportFoldedLetters(text->GetPath(), text->GetTextUtf8(), folded);
  }
  return true;
}

void VActionWithUsers::SaveToXml(VZelXmlNode& listElement)
{
  VZelXmlNode* e = listElement.AddChild(ElementName());
  SaveUsersToXml(*e);
  e->AddChild(TextElementName())->SetTextIn(Value, kDeviceCodePage);
}

void VActionWithUsers::SaveUsersToXml(VZelXmlNode& element) { Table_.SaveSubsetToXml(&element, SubsetIndex_); }

// Returns whether the owner should be told. That is also so when the memo's text had to be
// filtered, even if the filtered text equals the current Value.
bool VActionWithUsers::TakeFromControl()
{
  if (!Memo) return false;
  bool changed = false;
  const std::string normalised = Normalise(Memo->GetText(), changed);
  // A character the device has no letter for: the text is not taken, not even its part before the
  // fault; the text the editor opened with holds, and the memo's text stays red.
  RefusedTyped = Memo->TextRefused() ? Memo->TypedText() : std::string();
  // Folded letters are kept only for a text that was taken, so one input is never told both as
  // refused and as folded.
  FoldedTyped = RefusedTyped.empty() ? Memo->FoldedText() : std::string();
  if (!RefusedTyped.empty() || Refuses(Memo->GetText())) {
    Memo->SetFontColour(clRed);
    // exchange gives the old Value, so the result is true only if the fallback to Saved really
    // altered something.
    return std::exchange(Value, Saved) != Saved;
  }
  // Red, for a text that had to be altered, wins over blue, for one that differs from the accepted
  // text.
  Memo->SetFontColour(changed ? clRed : normalised != Committed ? clBlue : clWindowText);
  if (Value != normalised) {
    Value = normalised;
    return true;
  }
  return changed;
}

bool VActionWithUsers::ShowValue()
{
  if (!Memo) return false;
  bool changed = false;
  // Read before the memo is overwritten, as the result tells whether the memo showed something
  // other than Value.
  const std::string previous = Normalise(Memo->GetText(), changed);
  // While the counter is raised, TakeFromDialog ignores calls, so a change notice set off by
  // SetText is not taken for typing.
  ++ShowInProgress;
  Memo->SetText(MemoText(Value));
  --ShowInProgress;
  Memo->SetFontColour(clWindowText);
  return changed || previous != Value;
}

void VActionWithUsers::TellTakenText()
{
  // exchange empties the text as it is told, so a second call does not repeat the message.
  if (!RefusedTyped.empty()) ReportRefusedDeviceText(std::exchange(RefusedTyped, {}));
  if (!FoldedTyped.empty()) ReportFoldedDeviceText(std::exchange(FoldedTyped, {}));
}

void VActionWithUsers::TakeFromDialog()
{
  if (ShowInProgress > 0) return;
  if (!TakeFromControl()) return;
  // Taken input makes the action unaccepted again until the next Accept.
  AcceptedFlag = false;
  Owner.ChildChanged(nullptr, false);
}

// ---------------------------------------------------------------------------------------------

const VActionWithUsers::KindTexts& VActionSMS::Texts() const
{
  // The summary's %1 receives the member count and %2 the text, as GetSummary passes them in that
  // order.
  static const KindTexts texts{"ActionSMSdesc",   "SMS text:",         "ActionSMSvisual",
                               "SMS pro %1 uživatelů: %2", "ActionSMShint", "Zaslat uživatelům"};
  return texts;
}

// changed stays false even when a CR is dropped, so line ends alone do not make TakeFromControl
// paint the memo red.
std::string VActionSMS::Normalise(std::string_view text, bool& changed) const
{
  // The text is held as given, as a file's is: the device sends it through its own alphabet, so a
  // letter put in for the alphabet's sake would only be another letter in the device than typed.
  // The memo's line ends lose their CR.
  changed = false;
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Undoes what Normalise does to line ends: "a\nb" is shown as "a\r\nb" and is read back as "a\nb".
std::string VActionSMS::MemoText(const std::string& value) const
{
  std::string memo;
  for (char c : value) {
    if (c == '\n') memo += '\r';
    memo += c;
  }
  return memo;
}

std::string VActionSMS::PreviewText(ISmsMacroSource* module, int selectedRow) const
{
  // The prefix of the member the picker's chosen-users list has focused, else of the first user.
  const auto& users = Table_.Users();
  std::string prefix;
  const TMostGlobalSubset* s =
      SubsetIndex_ >= 0 && SubsetIndex_ < int(Table_.Subsets().size()) ? &Table_.Subsets()[size_t(SubsetIndex_)] : nullptr;
  // Without a focused member the first user serves; -1 in an empty table leaves the prefix empty.
  int user = users.empty() ? -1 : 0;
  if (s && selectedRow >= 0 && selectedRow < int(s->Members.size())) user = s->Members[size_t(selectedRow)];
  if (user >= 0 && user < int(users.size())) prefix = users[size_t(user)].Prefix;
  std::string station;
  if (module)
    if (std::optional<std::string> name = module->StationName(); name && !name->empty()) station = *name + ": ";
  // Only Value is expanded, so brackets in the prefix stay as they are. Prefix "A ", station
  // "Pump" and text "[signal]" give "A Pump: 81%".
  return prefix + station + ExpandSmsMacros(Value, module);
}

void VActionSMS::Preview(ISmsMacroSource* module, int selectedRow) const
{
  platform::MessageBox(PreviewText(module, selectedRow), modelsvc::Text("FormKX6actSMS", "MessagePreview", "Náhled"),
                       platform::MB_OK);
}

// ---------------------------------------------------------------------------------------------

const VActionWithUsers::KindTexts& VActionDTMF::Texts() const
{
  static const KindTexts texts{"ActionDTMFdesc",   "DTMF (tónové) volání",          "ActionDTMFvisual",
                               "DTMF volání %1 uživatelům: %2", "ActionDTMFhint", "Volat uživatelům"};
  return texts;
}

std::string VActionDTMF::Normalise(std::string_view text, bool& changed) const
{
  std::string tones = TonesOnly(text);
  if (tones.size() > MaxTones) tones.resize(MaxTones);
  // A mere change of case counts too: "12a" becomes "12A" and sets changed.
  changed = tones != text;
  return tones;
}

bool VActionDTMF::Refuses(std::string_view text) const
{
  // A tone's letter in either case, or a line end of the memo, is a tone; anything else is not.
  return std::any_of(text.begin(), text.end(), [](char c) {
    // TonesOnly is asked about one character at a time, so both share a single rule of what a tone
    // is.
    return c != '\r' && c != '\n' && TonesOnly(std::string_view(&c, 1)).empty();
  });
}

bool VActionDTMF::LoadFromXml(VZelXmlNode& element)
{
  const bool ok = VActionWithUsers::LoadFromXml(element);
  // Filtered before the length is checked, so only real tones count towards MaxTones.
  std::string tones = TonesOnly(Value);
  if (tones.size() > MaxTones) {
    modelsvc::AppBox(FormatArgs(modelsvc::SuffixedText("EEPROM", "ActionTonesTooLong",
                                                       "Tónová volba je delší než %1 znaků; zbytek byl vynechán."),
                                {int(MaxTones)}),
                     MB_ICONWARNING);
    tones.resize(MaxTones);
  }
  Value = tones;
  return ok;
}

void VActionDTMF::Play(ISoundQueue& queue) const
{
  // The wave is built from the current Value at each call and loaded under the name that is then
  // played, so the load has to come first.
  queue.LoadSoundFromMemory(kSoundName, DtmfWave(Value));
  queue.PlaySoundByName(kSoundName);
}

const VActionWithUsers::KindTexts& VActionDomino::Texts() const
{
  // The default texts equal those of VActionDTMF, but the keys differ, so a language can word the
  // two apart.
  static const KindTexts texts{"ActionDominoDesc",   "DTMF (tónové) volání",          "ActionDominoVisual",
                               "DTMF volání %1 uživatelům: %2", "ActionDominoHint", "Volat uživatelům"};
  return texts;
}
