
/*
 * Shows a byte setting as text in an edit box, in several notations. Each notation is a pair of
 * overrides, TextToValue and ValueToText, which hand the work to conversion functions along with
 * the limits, suffix or scale held by the class. The two must use the same parameters, or a text
 * written by one would not be read back by the other. The last class adds two option buttons: a
 * click passes through OptionHandler to TakeHandler, and ParseControls decides from the buttons
 * whether the edit counts at all.
 */
#include "model/ui/VSettingByte2TEdit.h"

#include "foundation/DurationText.h"
#include "model/ModelServices.h"

#include <QAbstractButton>

VSettingByte2TEdit::VSettingByte2TEdit(VSettingByte& byte, QLineEdit* edit) : TEditBinding(byte, edit) {}

// Unchecked cast; it holds because the constructor accepts only a VSettingByte as parent.
VSettingByte& VSettingByte2TEdit::Byte() const { return static_cast<VSettingByte&>(*Parent()); }

// A loaded value goes to the byte itself, not straight into this binding.
void VSettingByte2TEdit::LoadSettingValue(uint8_t value) { Byte().LoadValue(value); }

std::string VSettingByte2TEdit::TranslateText(const std::string& section, const std::string& key,
                                              const std::string& defaultUtf8)
{
  return modelsvc::SuffixedText(section, key, defaultUtf8);
}

bool VSettingByte2TEdit::LanguageChanged()
{
  // New unit letters can make the text in the edit differ from the value's text although the value
  // is the same. A value not yet accepted is also a reason to ask.
  if (ControlDiffers(true) || DiffersFromAccepted()) RequestAccept();
  return false;
}

// ---------------------------------------------------------------------------------------------

VSettingByte2Interval::VSettingByte2Interval(VSettingByte& byte, QLineEdit* edit, std::string suffix, int decimals,
                                             uint8_t min, uint8_t max)
    : VSettingByte2TEdit(byte, edit), Min(min), Max(max), Decimals(decimals), Suffix(std::move(suffix))
{
}

// Current is handed over with the limits, so the conversion knows the present value; error is its
// second result.
uint8_t VSettingByte2Interval::TextToValue(const std::string& text, bool& error)
{
  return IntervalTextToByte(text, Decimals, Min, Max, Current, Suffix, error);
}

std::string VSettingByte2Interval::ValueToText(uint8_t value) { return IntervalByteToText(value, Decimals, Suffix); }

// The limits are wider than a byte so that Min can be negative.
VSettingByte2Interval2::VSettingByte2Interval2(VSettingByte& byte, QLineEdit* edit, int32_t min, int32_t max)
    : VSettingByte2TEdit(byte, edit), Min(min), Max(max)
{
}

uint8_t VSettingByte2Interval2::TextToValue(const std::string& text, bool& error)
{
  return Interval2TextToByte(text, Min, Max, Current, error);
}

// Min alone is enough here, as its sign decides whether the byte is read as signed.
std::string VSettingByte2Interval2::ValueToText(uint8_t value) { return Interval2ByteToText(value, Min); }

VSettingByte2ValidityPeriod::VSettingByte2ValidityPeriod(VSettingByte& byte, QLineEdit* edit)
    : VSettingByte2TEdit(byte, edit)
{
}

// Fetched anew for each conversion, so a change of language needs no update here.
std::string VSettingByte2ValidityPeriod::UnitLetters() { return InterfaceTimeUnitNames(); }

// Uses the parser for texts from files; what a user types goes through ParseControls and a parser
// of its own.
uint8_t VSettingByte2ValidityPeriod::TextToValue(const std::string& text, bool& error)
{
  return ValidityPeriodFileTextToByte(text, UnitLetters(), error);
}

uint8_t VSettingByte2ValidityPeriod::ParseControls(bool& error)
{
  return ValidityPeriodTypedToByte(ControlText(Edit()), UnitLetters(), error);
}

std::string VSettingByte2ValidityPeriod::ValueToText(uint8_t value)
{
  return ValidityPeriodByteToText(value, UnitLetters());
}

VSettingByte2Tenths::VSettingByte2Tenths(VSettingByte& byte, QLineEdit* edit, std::string suffix)
    : VSettingByte2TEdit(byte, edit), Suffix(std::move(suffix))
{
}

// The byte counts tenths: 15 stands for one and a half.
uint8_t VSettingByte2Tenths::TextToValue(const std::string& text, bool& error)
{
  return TenthsTextToByte(text, Current, Suffix, error);
}

std::string VSettingByte2Tenths::ValueToText(uint8_t value) { return TenthsByteToText(value, Suffix); }

// Scale takes the byte limits first and the edit limits second, the reverse of the parameter
// order. The map is linear: with bytes 0 to 100 and an edit range of 0 to 1000, byte 50 stands for
// 500.
VSettingByte2IntervalShrinked::VSettingByte2IntervalShrinked(VSettingByte& byte, QLineEdit* edit, int32_t editMin,
                                                             int32_t editMax, std::string suffix, int decimals,
                                                             uint8_t byteMin, uint8_t byteMax)
    : VSettingByte2TEdit(byte, edit), Scale{byteMin, byteMax, editMin, editMax, decimals, std::move(suffix)}
{
}

uint8_t VSettingByte2IntervalShrinked::TextToValue(const std::string& text, bool& error)
{
  return ShrinkedTextToByte(Scale, text, error);
}

std::string VSettingByte2IntervalShrinked::ValueToText(uint8_t value) { return ShrinkedByteToText(Scale, value); }

VSettingByte2IntervalBCD::VSettingByte2IntervalBCD(VSettingByte& byte, QLineEdit* edit, uint8_t min, uint8_t max)
    : VSettingByte2TEdit(byte, edit), Min(min), Max(max)
{
}

// Each half of the byte is one decimal digit, so the text 42 is the byte 0x42, which is 66 and not
// 42.
uint8_t VSettingByte2IntervalBCD::TextToValue(const std::string& text, bool& error)
{
  return BcdTextToByte(text, Min, Max, Current, error);
}

std::string VSettingByte2IntervalBCD::ValueToText(uint8_t value) { return BcdByteToText(value); }

// ---------------------------------------------------------------------------------------------

VSettingByte2ButButEdit::VSettingByte2ButButEdit(VSettingByte& byte, QAbstractButton* zeroButton,
                                                 QAbstractButton* numberButton, QLineEdit* edit, uint8_t max)
    : VSettingByte2Interval(byte, edit, std::string(), 0, 0, max), ZeroButton(zeroButton), NumberButton(numberButton)
{
  // Either button may be missing.
  for (QAbstractButton* b : {zeroButton, numberButton}) {
    if (!b) continue;
    QPointer<QAbstractButton> p(b);
    // Registered under this binding's address, by which the destructor finds and clears it.
    ControlEvents::Of(b).OnClick.Set(this, [this, p] { OptionHandler(p.data()); });
  }
  if (edit) {
    // The edit starts with 1 so that a first click on the number button gives a value other than
    // 0. It stays disabled until then.
    GuardScope g(Guard);
    SetControlText(edit, "1");
    edit->setEnabled(false);
  }
}

VSettingByte2ButButEdit::~VSettingByte2ButButEdit()
{
  // The click handlers capture this, so they must be gone before the binding is; a later click
  // would call a dead object.
  for (QAbstractButton* b : {ZeroButton.data(), NumberButton.data()})
    if (ControlEvents* e = ControlEvents::Find(b)) e->ClearAllSetBy(this);
}

void VSettingByte2ButButEdit::OptionHandler(QAbstractButton* clicked)
{
  // While Guard is raised the change is the program's own and not a choice to be taken.
  if (Guard > 0 || !clicked) return;
  {
    GuardScope g(Guard);
    const bool number = clicked == NumberButton.data();
    QAbstractButton* other = number ? ZeroButton.data() : NumberButton.data();
    // The two buttons are kept exclusive here.
    if (other) other->setChecked(false);
    if (QLineEdit* edit = Edit()) edit->setEnabled(number);
  }
  // Called after the guard is released, because now the choice is to be taken as the user's.
  TakeHandler();
}

uint8_t VSettingByte2ButButEdit::ParseControls(bool& error)
{
  // The edit counts only while the number button is checked. With 25 in the edit and the zero
  // button chosen the value is 0, without an error.
  if (NumberButton && NumberButton->isChecked() && Edit()) return TextToValue(ControlText(Edit()), error);
  error = false;
  return 0;
}

bool VSettingByte2ButButEdit::ShowValue()
{
  bool error = false;
  // Must come before the buttons are set, since it reads what they stood for until now.
  const uint8_t old = ParseControls(error);
  {
    GuardScope g(Guard);
    const bool number = Current != 0;
    if (NumberButton) NumberButton->setChecked(number);
    if (ZeroButton) ZeroButton->setChecked(!number);
    if (QLineEdit* edit = Edit()) edit->setEnabled(number);
  }
  // Writes the number's text once the buttons match Current.
  VSettingByte2TEdit::ShowValue();
  // After an unreadable text old means nothing, so an error counts as a change too.
  return error || old != Current;
}
