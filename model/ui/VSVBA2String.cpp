/*
 * Binds byte-string settings to edits, labels, combo boxes and memos, with a pending value beside
 * the accepted one. The base class runs the cycle: a control's text is parsed, checked against the
 * setting's own rule and taken into Value, or Value falls back to AcceptedValue when the text is
 * refused. The derived classes supply the conversions between text and bytes, the colours and the
 * keys. Each parse overwrites the Last members, so a take copies them to the Folded ones and an
 * accept moves those on for the commit to report. Loading from XML uses the same conversions but
 * hands its result to the setting.
 */
#include "model/ui/VSVBA2String.h"

#include "foundation/ZelScanners.h"
#include "foundation/ui/ZelFormUtils.h"
#include "model/BindingForms.h"
#include "model/DeviceTextNotes.h"
#include "model/ModelServices.h"
#include "model/VSVBA_TelNum.h"
#include "model/XmlNodeElement.h"
#include "platform/CodePage.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <utility>

namespace {

constexpr TColor clGray = 0x808080;
constexpr int kMaxEditLength = 254;

// The colour comes from the application's default palette, not from the control's own, so going
// back from Button to Base restores the normal background whatever the control was given before.
void SetBackground(QWidget* control, QPalette::ColorRole source)
{
  QPalette pal = control->palette();
  SetLiveColour(pal, QPalette::Base, QPalette().color(source));
  control->setPalette(pal);
}

} // namespace

// ---------------------------------------------------------------------------------------------

VSettingVarByteArray2String::VSettingVarByteArray2String(VSettingVarByteArray& setting) : TControlBinding(setting) {}

// Judges the text without touching Value, Refused or the error flag; only the Last members change.
// The bytes are returned even when error is set, so a caller must test error before it uses them.
std::string VSettingVarByteArray2String::ParseControl(QWidget* control, bool& error, std::string* typed)
{
  bool lost = false;
  std::u16string folded;
  const std::string text = DeviceControlTextFolded(control, folded, lost);
  // The parse works on the folded text, while typed gets the control's text as it stands. Where
  // nothing was folded the two are the same and one read is enough.
  if (typed) *typed = folded.empty() ? text : DeviceControlText(control, lost);
  std::string bytes = TextToBytes(text, error);
  // A letter the device's code page lacks is held as its plain letter where the text is held as
  // typed; a character without one is refused like any other fault, never sent as "?".
  error |= lost || (!folded.empty() && bytes != text);
  // The field's own rule: a letter it keeps plain is taken as its plain form and told; a character
  // it cannot hold at all refuses the text, which stays red as typed.
  std::u16string plain;
  LastRefused.clear();
  // The rule fills plain in both outcomes: with the letters it keeps plain when it admits the
  // text, with the offending characters when it refuses. In the second case they are moved out to
  // LastRefused, so the steps below do not count them as folded letters.
  if (!error && !Setting().AdmitText(bytes, plain)) {
    error = true;
    LastRefused = std::exchange(plain, {});
  }
  LastLetters = folded;
  // Letters from both sources are joined without repeats: "ř" folded by the code page and "řá" by
  // the field's rule give "řá".
  for (char16_t ch : plain)
    if (LastLetters.find(ch) == std::u16string::npos) LastLetters += ch;
  LastPlain = !plain.empty();
  // A refused text is not held at all, so it has no folded letters to tell; TakeFromControl reads
  // the empty LastLetters that way.
  if (error) LastLetters.clear();
  return bytes;
}

// Changes the pending value only. AcceptedValue follows in Accept, and until then
// DiffersFromAccepted compares the two.
bool VSettingVarByteArray2String::SetValue(const std::string& bytes)
{
  if (bytes == Value) return false;
  Value = bytes;
  // A value from elsewhere (a file, the device) replaces a refused text.
  Refused = false;
  return true;
}

bool VSettingVarByteArray2String::AcceptAndShow()
{
  // From now on the control shows what the device holds; the commit tells the characters once.
  if (!FoldedTyped.empty()) {
    // Moved and not copied: the control is about to be rewritten, and an emptied FoldedTyped keeps
    // a second accept from queuing the same text again.
    FoldToTell = std::exchange(FoldedTyped, {});
    LettersToTell = std::exchange(FoldedLetters, {});
    PlainToTell = FoldedPlain;
  }
  return VSettingVarByteArrayDependant::AcceptAndShow();
}

void VSettingVarByteArray2String::CommitTaken()
{
  // Once a text has been taken, the same refused text typed later is news again and is told anew.
  if (!ErrorFlag()) ToldRefused.clear();
  if (!FoldToTell.empty())
    ReportFoldedDeviceText(std::exchange(FoldToTell, {}), Value, std::exchange(LettersToTell, {}), PlainToTell);
}

// Only the last told text is remembered. Leaving "12x" twice tells it once; after "12y" has been
// told, "12x" is told again.
bool VSettingVarByteArray2String::TellRefusedOnce(const std::string& text)
{
  if (text == ToldRefused) return false;
  ToldRefused = text;
  return true;
}

bool VSettingVarByteArray2String::Accept()
{
  if (AcceptedValue == Value) return false;
  AcceptedValue = Value;
  return true;
}

// Gives back whether Value changed, not whether the control needs repainting: after a refused text
// Value already equals AcceptedValue, so the result is false although the error state was just
// cleared. For the same reason the clearing stands before the comparison.
bool VSettingVarByteArray2String::Revert()
{
  // The stored value comes back into the control: nothing refused or folded stays.
  Refused = false;
  ToldRefused.clear();
  FoldedTyped.clear();
  FoldedLetters.clear();
  SetErrorFlag(false);
  if (Value == AcceptedValue) return false;
  Value = AcceptedValue;
  return true;
}

bool VSettingVarByteArray2String::ControlDiffers(bool strict)
{
  QWidget* control = Control();
  if (!control) return false;
  std::string text;
  bool error = false;
  Parsed = ParseControl(control, error, &text);
  // Strict compares texts, the other way compares bytes. If "č" was typed and is held as "c", the
  // strict check reports a difference, while the plain one finds "c" equal to Value and reports
  // none.
  if (strict) return BytesToText(Value) != text;
  return error || Parsed != Value;
}

bool VSettingVarByteArray2String::ShowValue()
{
  QWidget* control = Control();
  if (!control) return false;
  bool error = false;
  // Parsed before the control is overwritten, since the result tells whether the old content
  // differed from the value now shown.
  Parsed = ParseControl(control, error);
  {
    // Under the guard the binding's own write is not mistaken for typing.
    GuardScope g(Guard);
    ShowText(control, BytesToText(Value));
  }
  return error || Parsed != Value;
}

bool VSettingVarByteArray2String::KeepRefusedText()
{
  // A text that cannot be coded stays as typed, red and pending, rather than the old value.
  QWidget* control = Control();
  if (!control || !Refused) return false;
  bool error = false;
  // Refused only records the last take, so the text is judged again as it stands now; if it has
  // become acceptable, the accept goes on.
  ParseControl(control, error);
  if (!error) return false;
  KeepRefused();
  return true;
}

bool VSettingVarByteArray2String::TakeFromControl(bool&)
{
  QWidget* control = Control();
  if (!control) return ErrorFlag();
  // Must be read before SetErrorFlag below, or the change of state would go unnoticed.
  const bool before = PreviousError();
  bool error = false;
  Parsed = ParseControl(control, error);
  SetErrorFlag(error);
  Refused = error;
  // The whole text is kept for the later report only when some letter in it was folded; otherwise
  // the empty string means there is nothing to tell.
  FoldedTyped = LastLetters.empty() ? std::string() : ControlTextWhole(control);
  FoldedLetters = LastLetters;
  FoldedPlain = LastPlain;
  if (error != before) MarkForRefresh();
  // A text the setting cannot hold is never taken, not even the part before the fault: while it
  // stands, the setting holds the accepted value (not what an earlier keystroke left).
  const std::string& taken = error ? AcceptedValue : Parsed;
  // With "ABC" accepted, typing "ABCD" makes Value "ABCD". If the next character is refused, Value
  // returns to "ABC" and not to "ABCD", and the result is true.
  if (taken != Value) {
    Value = taken;
    return true;
  }
  // The value stayed the same, but a text that has just become refused or acceptable still counts
  // as a change.
  return error != before;
}

void VSettingVarByteArray2String::DetachControl()
{
  ReleaseControl();
  VSettingVarByteArrayDependant::DetachControl();
}

bool VSettingVarByteArray2String::FindRefused()
{
  QWidget* control = Control();
  if (IsAccepted() || !ErrorFlag() || !control) return false;
  bool error = false;
  // Parsed again for its side effect: it refills LastRefused, which a parse in between may have
  // changed, with the characters quoted below. The local error is not used.
  ParseControl(control, error);
  NoteRefusedEdit(control, ControlText(control), FieldName(), platform::QuotedCharacters(LastRefused));
  return true;
}

std::string VSettingVarByteArray2String::XmlPlace() const { return XmlNode ? XmlNode->Path() : std::string(); }

// Returns true even when the text is refused. The problem goes to the load report and the setting
// is left as it was.
bool VSettingVarByteArray2String::LoadFromXml()
{
  if (!XmlNode) return true;
  bool error = false;
  const std::string given = XmlNode->GetTextUtf8();
  // A phone number is ASCII once its blanks are gone, whatever blanks a web page gave it.
  const bool phone = HoldsPhoneNumber();
  Parsed = TextToBytes(phone ? given : XmlNode->GetText(), error);
  error |= !phone && !XmlNode->TextReadsWhole();
  // What cannot be coded keeps the default, never its first part nor a "?"; the report says so.
  if (error) {
    if (phone) ReportRefusedPhoneLoad(XmlNode->Path(), given);
    else ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), given);
    return true;
  }
  // The field's own rule, as for a typed text: a character it cannot hold refuses the text.
  std::u16string plain;
  if (!Setting().AdmitText(Parsed, plain)) {
    ReportRefusedText(XmlNode->Path(), given, plain);
    return true;
  }
  ReportFoldedLetters(XmlNode->Path(), given, XmlNode->FoldedLetters());
  ReportFoldedLetters(XmlNode->Path(), given, plain, true);
  const int field = Setting().FieldLength();
  // A negative field length means no limit. With a length of 20, a text of 25 bytes is reported
  // and its first 20 bytes are stored.
  if (field >= 0 && Parsed.size() > size_t(field)) {
    ReportLoadProblem(TLoadProblem::lpCut, XmlNode->Path(), given);
    Parsed.resize(size_t(field));
  }
  Setting().SetValue(Parsed);
  return true;
}

bool VSettingVarByteArray2String::SaveToXml()
{
  // Writes the pending Value, not AcceptedValue. While a refused text stands in the control the
  // two are equal, so that text does not reach the file.
  if (XmlNode) XmlNode->SetText(BytesToText(Value));
  return true;
}

// ---------------------------------------------------------------------------------------------

VSVBA2TEdit::VSVBA2TEdit(VSettingVarByteArray& setting, QLineEdit* edit, std::string placeholderKey)
    : VSettingVarByteArray2String(setting), PlaceholderKey(std::move(placeholderKey))
{
  // Without an edit the binding still holds its value; AttachControl can supply the control later.
  if (!edit) return;
  Control_ = edit;
  Install(edit);
  edit->setEnabled(true);
  ShowColour();
}

QLineEdit* VSVBA2TEdit::Edit() const { return ControlAs<QLineEdit>(); }

void VSVBA2TEdit::Install(QLineEdit* edit)
{
  edit->setVisible(true);
  // The limit is only ever lowered, so an edit with a shorter one of its own keeps it.
  if (edit->maxLength() > kMaxEditLength) edit->setMaxLength(kMaxEditLength);
  Hook(edit, EditHooks);
  ControlEvents::Of(edit).OnEnter.Set(this, [this] { EnterHandler(); });
}

void VSVBA2TEdit::EnterHandler()
{
  SetNormalColour(clBlack);
  AcceptAndShow();
}

void VSVBA2TEdit::SetEnabled(bool enabled)
{
  // Remembered even without a control, so that AttachControl can apply it to the next one.
  Enabled = enabled;
  if (QLineEdit* edit = Edit()) edit->setEnabled(enabled);
}

void VSVBA2TEdit::AttachControl(QLineEdit* edit)
{
  // The whole set of handlers moves with the binding, so no control keeps one pointing here.
  Rebind(edit, 0);
  if (!edit) return;
  Install(edit);
  ShowValue();
  ShowColour();
  edit->setEnabled(Enabled);
}

std::string VSVBA2TEdit::TextToBytes(const std::string& text, bool& error)
{
  error = false;
  return text;
}

// A red edit counts as in error even when the flag is clear. The next good text then differs from
// the state before, and TakeFromControl asks for the refresh that removes the red.
bool VSVBA2TEdit::PreviousError() { return ErrorFlag() || CurrentColour() == clRed; }

bool VSVBA2TEdit::AcceptAndShow()
{
  // Has to come before the base accept, which would replace the refused text with the stored
  // value.
  if (KeepRefusedText()) return false;
  return VSettingVarByteArray2String::AcceptAndShow();
}

bool VSVBA2TEdit::ShowValue()
{
  QLineEdit* edit = Edit();
  if (!edit) return false;
  const bool changed = VSettingVarByteArray2String::ShowValue();
  // Bytes that are not empty may still convert to an empty text, so both are checked.
  const bool placeholder = Value.empty() || BytesToText(Value).empty();
  // Not while the edit has the focus, or the user would be typing into the hint instead of an
  // empty field.
  if (placeholder && !PlaceholderKey.empty() && !edit->hasFocus()) {
    SetNormalColour(clGray);
    ShowsPlaceholder = true;
    // The hint is written as the edit's real text, so without the guard it would be taken as a
    // typed value.
    GuardScope g(Guard);
    SetControlText(edit, modelsvc::SuffixedText("EEPROM", PlaceholderKey, ""));
  } else if (ShowsPlaceholder) {
    // A real text again: the placeholder's grey goes with it.
    ShowsPlaceholder = false;
    SetNormalColour(clBlack);
  }
  return changed;
}

bool VSVBA2TEdit::ShowReadOnly()
{
  if (QLineEdit* edit = Edit()) SetBackground(edit, QPalette::Button);
  return false;
}

bool VSVBA2TEdit::ShowEditable()
{
  if (QLineEdit* edit = Edit()) SetBackground(edit, QPalette::Base);
  return false;
}

void VSVBA2TEdit::ShowColour()
{
  if (QLineEdit* edit = Edit()) SetEditFontColor(edit, CurrentColour());
}

// ---------------------------------------------------------------------------------------------

VSVBA2TLabel::VSVBA2TLabel(VSettingVarByteArray& setting, QLabel* label) : VSettingVarByteArray2String(setting)
{
  Control_ = label;
  if (!label) return;
  label->setEnabled(true);
  label->setVisible(true);
}

void VSVBA2TLabel::AttachControl(QLabel* label)
{
  // A label has no handlers to move, so the pointer is simply replaced, by null too.
  Control_ = label;
  if (!label) return;
  label->setVisible(true);
  ShowValue();
  label->setEnabled(Enabled);
}

std::string VSVBA2TLabel::TextToBytes(const std::string& text, bool& error)
{
  error = false;
  return text;
}

// ---------------------------------------------------------------------------------------------

VSVBA2TComboBox::VSVBA2TComboBox(VSettingVarByteArray& setting, QComboBox* combo) : VSettingVarByteArray2String(setting)
{
  if (!combo) return;
  Control_ = combo;
  Hook(combo, ComboHooks);
  combo->setVisible(true);
  combo->setEnabled(true);
  ShowColour();
}

QComboBox* VSVBA2TComboBox::Combo() const { return ControlAs<QComboBox>(); }

bool VSVBA2TComboBox::ItemMatches(const std::string& value, const std::string& item) { return ItemToValue(item) == value; }

void VSVBA2TComboBox::SelectText(const std::string& text)
{
  QComboBox* combo = Combo();
  if (!combo) {
    SetErrorFlag(false);
    return;
  }
  // Both sides are reduced to their values before the comparison, so a bare number finds the item
  // that carries the same number with a name after it. The first matching item wins.
  const std::string value = ItemToValue(text);
  for (int i = 0; i < combo->count(); ++i) {
    if (!ItemMatches(value, TrimControls(platform::QStringToUi(combo->itemText(i))))) continue;
    if (DiffersFromAccepted()) combo->setCurrentIndex(i);
    return;
  }
  // Clearing the selection also empties the text of an editable combo box, so the text is set
  // after it. A combo box that is not editable shows nothing when no item matches.
  combo->setCurrentIndex(-1);
  const QString shown = platform::UiToQString(ErrorFlag() ? value : text);
  if (combo->isEditable()) combo->setEditText(shown);
}

bool VSVBA2TComboBox::AcceptAndShow()
{
  if (KeepRefusedText()) return false;
  if (QComboBox* combo = Combo()) {
    // Picking the listed item for a typed text is the program's change, not the user's, hence the
    // guard.
    GuardScope g(Guard);
    SelectText(ControlText(combo));
  }
  return VSettingVarByteArray2String::AcceptAndShow();
}

void VSVBA2TComboBox::ShowColour()
{
  QComboBox* combo = Combo();
  if (!combo) return;
  GuardScope g(Guard);
  SetComboFontColor(combo, CurrentColour());
  if (CurrentColour() == NormalColour() && combo->lineEdit()) combo->lineEdit()->deselect();
}

bool VSVBA2TComboBox::LanguageChanged()
{
  QComboBox* combo = Combo();
  // This is Qt's own placeholder, drawn only while the line edit is empty and never part of its
  // text, so it needs no guard. Only an editable combo box has a line edit.
  if (combo && combo->lineEdit()) combo->lineEdit()->setPlaceholderText(platform::UiToQString(EmptyMeaning()));
  return VSettingVarByteArray2String::LanguageChanged();
}

VSVBA2TComboBox_SCA::VSVBA2TComboBox_SCA(VSettingVarByteArray& setting, QComboBox* combo) : VSVBA2TComboBox(setting, combo)
{
  // Called here because EmptyMeaning is virtual: while the base constructor runs, the call would
  // reach the base version and give an empty text.
  LanguageChanged();
}

std::string VSVBA2TComboBox_SCA::EmptyMeaning() { return modelsvc::Text("EEPROM", "SmsCentreEmpty", "centrum SIM karty"); }

std::string VSVBA2TComboBox_SCA::ItemToValue(const std::string& text) { return SmsCentreNumberOf(text); }

void VSVBA2TComboBox_SCA::CommitRefused()
{
  // The text is read from the control, because Value holds the accepted number while a text is
  // refused.
  if (const std::string text = ControlText(Combo()); TellRefusedOnce(text)) ReportRefusedPhoneNumber(text);
}

std::string VSVBA2TComboBox_SCA::TextToBytes(const std::string& text, bool& error)
{
  // An item of the list may name its operator after the number in any form; a typed text may not.
  if (QComboBox* combo = Combo(); combo && !text.empty() &&
                                  combo->findText(QString::fromStdU16String(CodePageToWide(text, kDeviceCodePage))) >= 0) {
    const std::string number = SmsCentreNumberOf(text);
    std::string bytes = SmsCentreTextToBytes(number, error);
    // A listed item without a number is refused. An empty text does not enter this branch and is
    // judged by the conversion at the end.
    error = error || number.empty();
    return bytes;
  }
  return SmsCentreTextToBytes(text, error);
}

VSVBA2TComboBox_KXLang::VSVBA2TComboBox_KXLang(VSettingVarByteArray& setting, QComboBox* combo)
    : VSVBA2TComboBox(setting, combo)
{
  LanguageChanged();
}

bool VSVBA2TComboBox_KXLang::LanguageChanged()
{
  // The languages are named in the program's language ("cze (Czech)"); the code before the name is
  // the value, so a translated item stands for the same language.
  if (QComboBox* combo = Combo()) {
    // Renaming the current item changes the combo box's text and would otherwise be signalled like
    // a user's edit.
    const QSignalBlocker quiet(combo);
    for (int i = 0; i < combo->count(); ++i) {
      const std::string present = platform::QStringToUi(combo->itemText(i));
      // The key is built from the item's position, so the order of the items must match the
      // numbered language texts; an item inserted in the middle would shift the names after it.
      const std::string text = modelsvc::TextOrUi("EEPROM", "DeviceLanguage_" + std::to_string(i), present);
      if (text != present) combo->setItemText(i, platform::UiToQString(text));
    }
  }
  return VSVBA2TComboBox::LanguageChanged();
}

std::string VSVBA2TComboBox_KXLang::EmptyMeaning()
{
  return modelsvc::Text("EEPROM", "DeviceLanguageEmpty", "podle zařízení");
}

std::string VSVBA2TComboBox_KXLang::ItemToValue(const std::string& text) { return DeviceLanguageOf(text); }

std::string VSVBA2TComboBox_KXLang::TextToBytes(const std::string& text, bool& error)
{
  return DeviceLanguageTextToBytes(text, error);
}

// ---------------------------------------------------------------------------------------------

VSVBA2TMemo::VSVBA2TMemo(VSettingVarByteArray& setting, QPlainTextEdit* memo) : VSettingVarByteArray2String(setting)
{
  if (!memo) return;
  Control_ = memo;
  Hook(memo, hkChange | hkExit);
  ControlEvents::Of(memo).OnKeyPress.Set(this, [this](char& key) { KeyPress(key); });
  memo->setEnabled(true);
  memo->setVisible(true);
  ShowColour();
}

QPlainTextEdit* VSVBA2TMemo::Memo() const { return ControlAs<QPlainTextEdit>(); }

void VSVBA2TMemo::KeyPress(char& key) { KeyHandler(Memo(), key); }

std::string VSVBA2TMemo::TextToBytes(const std::string& text, bool& error)
{
  error = false;
  // A longer text is shortened here without setting error: of 300 bytes, the first 254 are
  // converted.
  return MemoTextToBytes(std::string_view(text).substr(0, MaxLength));
}

bool VSVBA2TMemo::ControlDiffers(bool strict)
{
  // With no memo there is no text that could be refused, so a leftover error flag is dropped.
  if (!Memo()) SetErrorFlag(false);
  return VSettingVarByteArray2String::ControlDiffers(strict);
}

bool VSVBA2TMemo::ShowReadOnly()
{
  if (QPlainTextEdit* memo = Memo()) SetBackground(memo, QPalette::Button);
  return false;
}

bool VSVBA2TMemo::ShowEditable()
{
  if (QPlainTextEdit* memo = Memo()) SetBackground(memo, QPalette::Base);
  return false;
}

void VSVBA2TMemo::ShowColour()
{
  if (QPlainTextEdit* memo = Memo()) {
    SetFontColor(memo, CurrentColour());
    memo->setEnabled(true);
  }
}

// ---------------------------------------------------------------------------------------------

VPelStringList2TMemoLines::VPelStringList2TMemoLines(VSettingVarByteArray& list, QPlainTextEdit* memo)
    : VSVBA2TMemo(list, memo)
{
}

void VPelStringList2TMemoLines::KeyPress(char& key)
{
  // Every key but Escape passes through unchanged, which is how Enter can start a new line here.
  if (key != 27) return;
  RequestOwnRevert();
  SelectAllText(Memo());
  key = 0;
}

void VPelStringList2TMemoLines::SetXmlNode(IXmlElement* node)
{
  VSVBA2TMemo::SetXmlNode(node);
  if (node) node->SetRebuildOnLoad(true);
}

std::string VPelStringList2TMemoLines::BytesToText(const std::string& bytes) { return StringListBytesToText(bytes); }

std::string VPelStringList2TMemoLines::TextToBytes(const std::string& text, bool& error)
{
  error = false;
  return StringListTextToBytes(text);
}

// Takes items from two places: the cmd children and the node's own text. Children A and B with the
// text X give the list A, B, X.
bool VPelStringList2TMemoLines::LoadFromXml()
{
  if (!XmlNode) return true;
  bool error = false;
  std::vector<std::string> items = StringListItems(TextToBytes(XmlNode->GetText(), error));
  std::vector<std::string> commands;
  ReportUnplaced(*XmlNode, {}, {"cmd"});
  // Walks backwards while inserting at the front, which keeps the document's order: B goes in
  // first, then A before it.
  for (int i = XmlNode->ChildCount() - 1; i >= 0; --i) {
    IXmlElement* child = XmlNode->Child(i);
    if (!child || child->UpperName() != "CMD") continue;
    ReportUnplaced(*child, {}, {});
    std::string command = child->GetText();
    // A line holds 255 bytes: a longer command is told, never cut unseen.
    if (command.size() > 255) ReportLoadProblem(TLoadProblem::lpCut, child->Path(), child->GetTextUtf8());
    commands.insert(commands.begin(), command.substr(0, 255));
  }
  commands.insert(commands.end(), items.begin(), items.end());
  Parsed = StringListFromItems(commands);
  Setting().SetValue(Parsed);
  return true;
}

bool VPelStringList2TMemoLines::SaveToXml()
{
  if (!XmlNode) return true;
  ClearUnplaced(*XmlNode, {});
  // Each item gets a cmd element of its own and nothing is written as the node's text, so a later
  // load finds the items among the children.
  for (const std::string& item : StringListItems(Value))
    if (IXmlElement* child = XmlNode->AddChild("cmd")) child->SetText(item);
  return true;
}

// ---------------------------------------------------------------------------------------------

void VSVBA_TelNumPDU2TEdit::CommitRefused()
{
  if (const std::string text = ControlText(Edit()); TellRefusedOnce(text)) ReportRefusedPhoneNumber(text);
}

void VSVBA_TelNumOpen2TEdit::CommitRefused()
{
  if (const std::string text = ControlText(Edit()); TellRefusedOnce(text)) ReportRefusedPhoneNumber(text);
}

std::string VSVBA_TelNumPDU2TEdit::BytesToText(const std::string& bytes) { return TelNumPduBytesToText(bytes); }

std::string VSVBA_TelNumPDU2TEdit::TextToBytes(const std::string& text, bool& error)
{
  return TelNumPduTextToBytes(text, error);
}

std::string VSVBA_IntlPrefix2TEdit::TextToBytes(const std::string& text, bool& error)
{
  // The text is returned even when it is refused; error alone keeps it from being taken.
  error = !IsUsableInternationalPrefix(text);
  return text;
}

std::string VSVBA_IntlPrefix2TEdit::FieldName() const { return InternationalPrefixField(); }

void VSVBA_IntlPrefix2TEdit::TakeHandler()
{
  // The painting below must be skipped as well when the program itself writes the text, because
  // Refresh would otherwise be started again by a change that is not a keystroke.
  if (Guarded()) return;
  VSVBA2TEdit::TakeHandler();
  // No refresh of a configuration paints it: each keystroke does, red while the text is refused.
  if (ErrorFlag()) KeepRefused();
  else Refresh();
}

void VSVBA_IntlPrefix2TEdit::RequestAccept()
{
  if (ErrorFlag()) {
    KeepRefused();
    return;
  }
  AcceptAndShow();
}

void VSVBA_IntlPrefix2TEdit::RequestRevert()
{
  // Comes first because it clears Refused, without which AcceptAndShow would stop at the refused
  // text, and because it puts the accepted prefix back into Value, which the next line hands to
  // the setting.
  Revert();
  Setting().ChangeValue(Value);
  AcceptAndShow();
}

void VSVBA_IntlPrefix2TEdit::ShowInForce()
{
  SetValue(Setting().GetBytes());
  // What a refused text leaves in force is this value, never an empty prefix.
  Accept();
  Refresh();
  bool error = false;
  TextToBytes(Value, error);
  if (!error) return;
  // Set by hand since no take from the control has run, and only after SetValue, which clears it
  // when the value changes.
  Refused = true;
  KeepRefused();
}

std::string VSVBA_TelNumOpen2TEdit::BytesToText(const std::string& bytes) { return TelNumOpenBytesToText(bytes); }

std::string VSVBA_TelNumOpen2TEdit::TextToBytes(const std::string& text, bool& error)
{
  return TelNumOpenTextToBytes(text, error);
}
