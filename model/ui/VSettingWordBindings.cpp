/*
 * Binds 16-bit settings to edit boxes and combo boxes by converting between the stored word and
 * its text. Text from the controls is parsed into a word and compared with Current, and Current is
 * turned back into text when the value is shown. A time code is spread over several edits that
 * count as one control, so the shared code works on lists of texts and the concrete kinds supply
 * only the conversions. The error flag set while comparing is what later decides whether an entry
 * is reported as refused.
 */
#include "model/ui/VSettingWordBindings.h"

#include "foundation/ui/ZelFormUtils.h"
#include "model/ValueCodings.h"

#include <QComboBox>

VSettingWord2TEdit::VSettingWord2TEdit(VSettingWord& word, QLineEdit* edit) : TEditBinding(word, edit) {}

void VSettingWord2TEdit::SetEnabled(bool enabled)
{
  Enabled = enabled;
  if (QLineEdit* edit = Edit()) edit->setEnabled(enabled);
}

void VSettingWord2TEdit::LoadSettingValue(uint16_t value) { Word().SetValue(value); }

// The scale takes the word range before the edit range, the reverse of the parameter order here.
// All four bounds are int32_t, so a mix-up would compile silently.
VSettingWord2IntervalShrinked::VSettingWord2IntervalShrinked(VSettingWord& word, QLineEdit* edit, std::string suffix,
                                                             int decimals, int32_t editMin, int32_t editMax,
                                                             int32_t wordMin, int32_t wordMax)
    : VSettingWord2TEdit(word, edit), Scale{wordMin, wordMax, editMin, editMax, decimals, std::move(suffix)}
{
}

uint16_t VSettingWord2IntervalShrinked::TextToValue(const std::string& text, bool& error)
{
  return IntervalTextToWord(Scale, text, error);
}

std::string VSettingWord2IntervalShrinked::ValueToText(uint16_t value) { return IntervalWordToText(Scale, value); }

// ---------------------------------------------------------------------------------------------

VSettingWord2TimeEdits::VSettingWord2TimeEdits(VSettingWord& word, uint16_t presetAccepted, int furtherEdits)
    : VSettingWord2TEdit(word, nullptr), Further(size_t(furtherEdits))
{
  // The preset goes in through the word, as its accepted value. The base edit is still null at
  // this point and the further slots are empty, their number being fixed from here on.
  word.SetAcceptedValue(presetAccepted);
}

std::vector<QLineEdit*> VSettingWord2TimeEdits::AllEdits() const
{
  std::vector<QLineEdit*> edits{Edit()};
  for (const QPointer<QLineEdit>& e : Further) edits.push_back(e.data());
  // All or nothing: a QPointer turns null when its widget is destroyed, so losing one box makes
  // the whole group count as absent. TextsToCode relies on this, as it indexes its texts without
  // checking their number.
  for (QLineEdit* e : edits)
    if (!e) return {};
  return edits;
}

std::vector<std::string> VSettingWord2TimeEdits::EditTexts() const
{
  std::vector<std::string> texts;
  for (QLineEdit* e : AllEdits()) texts.push_back(ControlText(e));
  return texts;
}

void VSettingWord2TimeEdits::AttachFurther(int index, QLineEdit* edit)
{
  // The index must be below the furtherEdits given to the constructor. A null edit merely empties
  // the slot, after which AllEdits returns nothing.
  QPointer<QLineEdit>& slot = Further[size_t(index)];
  if (slot && IsHookedBy(slot.data())) Unhook(slot.data());
  slot = edit;
  if (!edit) return;
  edit->setVisible(true);
  Hook(edit, EditHooks);
  edit->setEnabled(Enabled);
}

bool VSettingWord2TimeEdits::ControlDiffers(bool strict)
{
  const std::vector<QLineEdit*> edits = AllEdits();
  if (edits.empty()) {
    SetErrorFlag(false);
    return false;
  }
  const std::vector<std::string> texts = EditTexts();
  // Parsing starts from the standing error flag, so a conversion that leaves error untouched keeps
  // the earlier state.
  bool error = ErrorFlag();
  const uint16_t v = TextsToCode(texts, error);
  SetErrorFlag(error);
  // The loose comparison looks at codes, so two spellings that parse to the same code do not
  // differ. The strict one also notices a text that is not spelled as DisplayTexts would write it.
  if (!strict) return error || v != Current;
  return DisplayTexts(Current) != texts;
}

bool VSettingWord2TimeEdits::ShowValue()
{
  const std::vector<QLineEdit*> edits = AllEdits();
  if (edits.empty()) return false;
  bool error = false;
  // The old code must be read before the boxes are overwritten, because the return value tells
  // whether they showed something invalid or different.
  const uint16_t old = TextsToCode(EditTexts(), error);
  const std::vector<std::string> display = DisplayTexts(Current);
  {
    // The guard spans the whole loop, since between two writes the boxes hold a mixture of old and
    // new texts.
    GuardScope g(Guard);
    for (size_t i = 0; i < edits.size(); ++i) SetControlText(edits[i], display[i]);
  }
  VSettingWordDependant::ShowValue();
  return error || old != Current;
}

bool VSettingWord2TimeEdits::FindRefused()
{
  const std::vector<QLineEdit*> edits = AllEdits();
  // Relies on the error flag left by an earlier comparison and does not parse the boxes again.
  if (IsAccepted() || !ErrorFlag() || edits.empty()) return false;
  // As the boxes read side by side: "0:99:0" where the minutes were refused.
  const std::vector<std::string> texts = EditTexts();
  std::string typed = texts.front();
  for (size_t i = 1; i < texts.size(); ++i) typed += ":" + texts[i];
  NoteRefusedEdit(edits.front(), typed);
  return true;
}

bool VSettingWord2TimeEdits::HasControls() const { return !AllEdits().empty(); }

// Needs HasControls to be true: with a box missing the text list is empty, and the conversions
// would index past its end.
uint16_t VSettingWord2TimeEdits::ParseControls(bool& error) { return TextsToCode(EditTexts(), error); }

void VSettingWord2TimeEdits::ShowColour()
{
  VSettingWord2TEdit::ShowColour();
  // Goes through the slots directly instead of AllEdits, so a partly attached group is coloured
  // too.
  for (const QPointer<QLineEdit>& e : Further)
    if (e) SetEditFontColor(e.data(), CurrentColour());
}

void VSettingWord2TimeEdits::SetEnabled(bool enabled)
{
  VSettingWord2TEdit::SetEnabled(enabled);
  for (const QPointer<QLineEdit>& e : Further)
    if (e) e->setEnabled(enabled);
}

void VSettingWord2TimeEdits::DetachControl()
{
  for (QPointer<QLineEdit>& e : Further) {
    if (!e) continue;
    // Unhooked before clearing, so that emptying the box is not taken for an entry by the user.
    Unhook(e.data());
    {
      GuardScope g(Guard);
      e->clear();
    }
    e->setEnabled(false);
    e->setVisible(false);
    e = nullptr;
  }
  VSettingWord2TEdit::DetachControl();
}

// ---------------------------------------------------------------------------------------------

VSettingWord2LogTime::VSettingWord2LogTime(VSettingWord& word) : VSettingWord2TimeEdits(word, LogTimeDefaultCode, 2)
{
}

// Slot order fixes the text order: the base edit gives t[0], slot 0 the minutes as t[1] and slot 1
// the seconds as t[2].
void VSettingWord2LogTime::AttachMinSecEdits(QLineEdit* minutesEdit, QLineEdit* secondsEdit)
{
  AttachFurther(0, minutesEdit);
  AttachFurther(1, secondsEdit);
}

uint16_t VSettingWord2LogTime::TextToCode(const std::string& hours, const std::string& minutes,
                                          const std::string& seconds, bool& error)
{
  return LogTimeTextToCode(hours, minutes, seconds, error, Current);
}

uint16_t VSettingWord2LogTime::TextsToCode(const std::vector<std::string>& t, bool& error)
{
  return TextToCode(t[0], t[1], t[2], error);
}

// Must return as many texts as there are boxes, in the same order, because ShowValue indexes them
// by box and ControlDiffers compares the two lists whole.
std::vector<std::string> VSettingWord2LogTime::DisplayTexts(uint16_t code)
{
  const LogTimeTexts t = DecodeLogTimeShown(code);
  return {t.hours, t.minutes, t.seconds};
}

// Converts the single combined text, whereas the boxes go through TextsToCode.
uint16_t VSettingWord2LogTime::TextToValue(const std::string& text, bool& error)
{
  return LogTimeFromXmlText(text, error, Current);
}

std::string VSettingWord2LogTime::ValueToText(uint16_t value) { return LogTimeToXmlText(value); }

// One further edit: the days sit in the base edit and the hours in slot 0.
VSettingWord2LogTimeDH::VSettingWord2LogTimeDH(VSettingWord& word)
    : VSettingWord2TimeEdits(word, LogTimeDHDefaultCode, 1)
{
}

void VSettingWord2LogTimeDH::AttachHoursEdit(QLineEdit* hoursEdit) { AttachFurther(0, hoursEdit); }

uint16_t VSettingWord2LogTimeDH::TextToCode(const std::string& days, const std::string& hours, bool& error)
{
  return LogTimeDHTextToCode(days, hours, error, Current);
}

uint16_t VSettingWord2LogTimeDH::TextsToCode(const std::vector<std::string>& t, bool& error)
{
  return TextToCode(t[0], t[1], error);
}

std::vector<std::string> VSettingWord2LogTimeDH::DisplayTexts(uint16_t code)
{
  const DaysHoursTexts t = DecodeLogTimeDH(code);
  return {t.days, t.hours};
}

uint16_t VSettingWord2LogTimeDH::TextToValue(const std::string& text, bool& error)
{
  return LogTimeDHFromXmlText(text, error, Current);
}

std::string VSettingWord2LogTimeDH::ValueToText(uint16_t value) { return LogTimeDHToXmlText(value); }

// ---------------------------------------------------------------------------------------------

VSettingWord2Baudrate::VSettingWord2Baudrate(VSettingWord& word, QComboBox* combo) : TValueBinding(word)
{
  if (!combo) return;
  // Set before ShowColour runs, which finds the combo box through this pointer and would otherwise
  // do nothing.
  Control_ = combo;
  Hook(combo, EditHooks);
  combo->setEnabled(true);
  combo->setVisible(true);
  ShowColour();
}

QComboBox* VSettingWord2Baudrate::Combo() const { return ControlAs<QComboBox>(); }

uint16_t VSettingWord2Baudrate::TextToValue(const std::string& text, bool& error)
{
  return BaudTextToWord(text, error, Current);
}

// By the class's formula, 9600 baud belongs to the word 65536 - 72 = 65464, as 691200 / 9600 is
// 72.
std::string VSettingWord2Baudrate::ValueToText(uint16_t value) { return BaudWordToText(value); }

void VSettingWord2Baudrate::SetEnabled(bool enabled)
{
  Enabled = enabled;
  if (QComboBox* combo = Combo()) combo->setEnabled(enabled);
}

bool VSettingWord2Baudrate::ControlDiffers(bool strict)
{
  QComboBox* combo = Combo();
  if (!combo) {
    SetErrorFlag(false);
    return false;
  }
  const std::string text = ControlText(combo);
  bool error = ErrorFlag();
  const uint16_t v = TextToValue(text, error);
  SetErrorFlag(error);
  if (strict) return ValueToText(Current) != text;
  return error || v != Current;
}

bool VSettingWord2Baudrate::ShowValue()
{
  QComboBox* combo = Combo();
  if (!combo) return false;
  bool error = false;
  // Read before the selection changes, to report whether the combo box showed another or an
  // invalid rate.
  const uint16_t old = TextToValue(ControlText(combo), error);
  {
    GuardScope g(Guard);
    SelectComboText(combo, ValueToText(Current));
  }
  VSettingWordDependant::ShowValue();
  return error || old != Current;
}

uint16_t VSettingWord2Baudrate::ParseControls(bool& error) { return TextToValue(ControlText(Combo()), error); }

void VSettingWord2Baudrate::ShowColour()
{
  if (QComboBox* combo = Combo()) SetComboFontColor(combo, CurrentColour());
}

void VSettingWord2Baudrate::DetachControl()
{
  ReleaseControl();
  VSettingWordDependant::DetachControl();
}

bool VSettingWord2Baudrate::LoadFromXml()
{
  if (!XmlNode) return true;
  bool error = ErrorFlag();
  const uint16_t v = TextToValue(XmlNode->GetText(), error);
  SetErrorFlag(error);
  // The value goes to the parent setting, not straight into Current. Unreadable text leaves the
  // setting as it was and is reported with its path.
  if (!error) static_cast<VSettingWord&>(*Parent()).SetValue(v);
  else ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetTextUtf8());
  return !error;
}

bool VSettingWord2Baudrate::SaveToXml()
{
  // Without a node there is nothing to write, which counts as success, as it does when loading.
  if (XmlNode) XmlNode->SetText(ValueToText(GetValue()));
  return true;
}
