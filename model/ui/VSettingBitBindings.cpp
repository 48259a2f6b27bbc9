/*
 * Ties one setting bit to a widget in three ways: it enables a control, ticks a check box or picks
 * one of two combo items. The check and combo bindings hold a working value, Current, beside
 * AcceptedValue; ShowValue writes Current to the widget and TakeFromControl reads the widget back
 * into it. Value writes to the widget run under Guard, which marks them as the program's own. XML
 * loading goes to the parent bit, not to Current. A binding can live without a widget, so the
 * methods test for one before they touch it.
 */
#include "model/ui/VSettingBitBindings.h"

#include "foundation/ZelFormat.h"
#include "foundation/ui/VZelFormTranslator.h"
#include "foundation/ui/ZelFormUtils.h"
#include "model/ModelServices.h"
#include "platform/UiText.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cctype>

namespace {
// The cast is unchecked: the binding must have a parent, and that parent must be a VSettingBit.
VSettingBit& BitOf(VSetting& binding) { return static_cast<VSettingBit&>(*binding.Parent()); }
} // namespace

// The control is left as it is here; its enabled state is first set by AcceptAndShow.
VSettingBit2Enable::VSettingBit2Enable(VSettingBit& bit, QWidget* control, bool state)
    : VSettingBitDependant(bit), Control(control), State(state)
{
}

// This binding keeps no value of its own, it reads the bit each time.
bool VSettingBit2Enable::GetValue() { return BitOf(*this).GetValue(); }

bool VSettingBit2Enable::AcceptAndShow()
{
  // The base result is what the caller gets; enabling or disabling the control does not count as a
  // change.
  const bool changed = VSettingBitDependant::AcceptAndShow();
  // The dynamic_cast covers the unchecked cast in BitOf. With State false the control is enabled
  // while the bit is 0 and disabled while it is 1.
  if (Control && dynamic_cast<VSettingBit*>(Parent())) Control->setEnabled(BitOf(*this).GetValue() == State);
  return changed;
}

bool VSettingBit2Enable::ApplyConstraint()
{
  // The result is dropped on purpose of the return below: following the bit never asks for another
  // constraint round through this method's result.
  AcceptAndShow();
  return false;
}

// ---------------------------------------------------------------------------------------------

VSettingBit2Check::VSettingBit2Check(VSettingBit& bit, QWidget* control, BitCheckTexts texts, bool readOnly,
                                     bool inverted)
    : TControlBinding(bit), ReadOnly(readOnly), Inverted(inverted), Texts(std::move(texts))
{
  // -2 takes the text of hintParam; a number such as 3 becomes "3".
  CaptionParam = Texts.captionParamNumber == -2 ? Texts.hintParam : std::to_string(Texts.captionParamNumber);
  // Must be set before LanguageChanged, which returns at once when Control_ is null.
  Control_ = control;
  // The hint is there from the start; the caption comes with the first language pass.
  if (control && !Texts.hintKey.empty() && !Texts.hintParam.empty()) LanguageChanged();
  if (!control) return;
  Hook(control, CheckHooks);
  control->setVisible(true);
  // A read-only box keeps whatever enabled state it came with.
  if (!ReadOnly) control->setEnabled(true);
  ShowColour();
}

void VSettingBit2Check::AttachControl(QWidget* control)
{
  // The old control is unhooked only while this binding holds its hooks, so hooks set by another
  // binding stay.
  if (QWidget* old = Control_.data(); old && IsHookedBy(old)) Unhook(old);
  Control_ = control;
  if (!control) return;
  control->setVisible(true);
  Hook(control, CheckHooks);
  // ShowValue skips its work when the box already shows the value, so the colour needs its own
  // call.
  ShowValue();
  ShowColour();
  LanguageChanged();
  // Applies what SetEnabled recorded, possibly while no control was attached.
  control->setEnabled(Enabled);
}

void VSettingBit2Check::SetCaptionParameter(const std::string& text)
{
  // The same text again would only repeat the language lookups.
  if (text == Texts.hintParam) return;
  Texts.hintParam = text;
  LanguageChanged();
}

void VSettingBit2Check::SetEnabled(bool enabled)
{
  // Kept even without a control, for AttachControl to apply later.
  Enabled = enabled;
  if (Control_) Control_->setEnabled(enabled);
}

// Changes the working value only; the control follows when ShowValue runs. The result tells
// whether anything changed.
bool VSettingBit2Check::SetValue(bool value)
{
  if (value == Current) return false;
  Current = value;
  return true;
}

bool VSettingBit2Check::Accept()
{
  if (AcceptedValue == Current) return false;
  AcceptedValue = Current;
  return true;
}

bool VSettingBit2Check::Revert()
{
  if (Current == AcceptedValue) return false;
  Current = AcceptedValue;
  return true;
}

// With Inverted, a ticked box stands for false: (true != true) is false, which matches Current ==
// false. Callers test Control_ first.
bool VSettingBit2Check::Shows() const { return (GetCheckedProp(Control_.data()) != Inverted) == Current; }

// Besides answering, this records the answer in the error flag, which TakeFromControl reads later.
bool VSettingBit2Check::ControlDiffers(bool)
{
  if (!Control_) {
    SetErrorFlag(false);
    return false;
  }
  SetErrorFlag(!Shows());
  return ErrorFlag();
}

bool VSettingBit2Check::ShowValue()
{
  if (!Control_ || Shows()) return false;
  {
    // Keeps the box's own change signal from being handled as a user's click.
    GuardScope g(Guard);
    SetCheckedProp(Control_.data(), Current != Inverted);
  }
  VSettingBitDependant::ShowValue();
  return true;
}

// A box that does not show Current must show its opposite, so flipping Current is enough and
// Inverted needs no extra test.
bool VSettingBit2Check::TakeFromControl(bool&)
{
  if (Control_ && !Shows()) {
    Current = !Current;
    return true;
  }
  // Box and value agree, but an earlier ControlDiffers left the flag set. Clearing it counts as a
  // change so that the display is refreshed.
  if (!ErrorFlag()) return false;
  SetErrorFlag(false);
  MarkForRefresh();
  return true;
}

void VSettingBit2Check::ShowColour()
{
  if (Control_) SetFontColor(Control_.data(), CurrentColour());
}

bool VSettingBit2Check::LanguageChanged()
{
  QWidget* control = Control_.data();
  if (!control) return false;
  const BitCheckTexts& t = Texts;
  if (!t.composeSection.empty()) {
    // Built from the inside out: the part fills the format, and the result goes into the lookup of
    // hintKey as its default. The hint parameter is filled in last.
    const std::string part = modelsvc::SuffixedText(t.composeSection, t.composeKey, t.composeDefault);
    const std::string format = modelsvc::SuffixedText(t.composeSection, t.hintDefault, "");
    const std::string composed = FormatArgs(format, {part});
    const std::string hint = modelsvc::SuffixedTextOrUi(t.composeSection, t.hintKey, composed);
    VZelFormTranslator::SetComponentHint(control, FormatArgs(hint, {t.hintParam}));
  } else if (!t.hintKey.empty()) {
    const std::string hint = modelsvc::SuffixedText("EEPROM", t.hintKey, t.hintDefault);
    VZelFormTranslator::SetComponentHint(control, FormatArgs(hint, {t.hintParam}));
  }
  // Independent of the hint above; one pass may set both.
  if (!t.captionKey.empty()) {
    const std::string caption = modelsvc::SuffixedText("EEPROM", t.captionKey, t.captionDefault);
    VZelFormTranslator::SetComponentText(control, FormatArgs(caption, {CaptionParam}));
  }
  return false;
}

void VSettingBit2Check::EmptyControl(QWidget* control) { SetCheckedProp(control, false); }

void VSettingBit2Check::DetachControl()
{
  ReleaseControl();
  VSettingBitDependant::DetachControl();
}

// Speaks of the bit's value, not of the tick, so Inverted plays no part.
std::string VSettingBit2Check::getAsText(const std::string&, int)
{
  return GetValue() ? modelsvc::SuffixedText("Common", "Yes", "Ano") : modelsvc::SuffixedText("Common", "No", "Ne");
}

bool VSettingBit2Check::LoadFromXml()
{
  // A binding without a node has nothing to load, which counts as success.
  if (!XmlNode) return true;
  std::string text = XmlNode->GetText();
  // The lambda takes unsigned char because toupper is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  // "True" and "False" as the program writes them, 1 and 0 as hand-made files hold them; anything
  // else keeps the bit and is reported.
  if (text == "TRUE" || text == "1") BitOf(*this).LoadValue(true);
  else if (text == "FALSE" || text == "0") BitOf(*this).LoadValue(false);
  else ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetTextUtf8());
  // A bad value is reported but does not fail the load.
  return true;
}

bool VSettingBit2Check::SaveToXml()
{
  if (XmlNode) XmlNode->SetText(GetValue() ? "True" : "False");
  return true;
}

// ---------------------------------------------------------------------------------------------

VSettingBit2TComboIndex::VSettingBit2TComboIndex(VSettingBit& bit, QComboBox* combo, bool inverted, std::string key)
    : TControlBinding(bit), Inverted(inverted), Key(std::move(key))
{
  if (!combo) return;
  Control_ = combo;
  // The items are not filled here; LanguageChanged does that.
  Hook(combo, ComboHooks);
  combo->setEnabled(true);
  combo->setVisible(true);
  ShowColour();
}

QComboBox* VSettingBit2TComboIndex::Combo() const { return ControlAs<QComboBox>(); }

void VSettingBit2TComboIndex::AttachControl(QComboBox* combo)
{
  Rebind(combo, ComboHooks);
  if (!combo) return;
  combo->setEditable(false);
  ShowValue();
  ShowColour();
  combo->setEnabled(true);
}

bool VSettingBit2TComboIndex::SetValue(bool value)
{
  if (value == Current) return false;
  Current = value;
  return true;
}

bool VSettingBit2TComboIndex::Accept()
{
  if (AcceptedValue == Current) return false;
  AcceptedValue = Current;
  return true;
}

bool VSettingBit2TComboIndex::Revert()
{
  if (Current == AcceptedValue) return false;
  Current = AcceptedValue;
  return true;
}

bool VSettingBit2TComboIndex::ControlDiffers(bool)
{
  QComboBox* combo = Combo();
  if (!combo) {
    SetErrorFlag(false);
    return false;
  }
  // With no item selected the index is -1, which ItemStandsForTrue takes as false whether inverted
  // or not.
  return ErrorFlag() || ItemStandsForTrue(combo->currentIndex()) != Current;
}

bool VSettingBit2TComboIndex::ShowValue()
{
  QComboBox* combo = Combo();
  if (!combo) return false;
  // Read before the index is set, so the result can tell whether the combo box showed another
  // value.
  const bool old = ItemStandsForTrue(combo->currentIndex());
  {
    GuardScope g(Guard);
    // The reverse of ItemStandsForTrue: true with Inverted gives item 0, and item 0 then reads
    // back as true.
    combo->setCurrentIndex(Current != Inverted ? 1 : 0);
    if (combo->lineEdit()) combo->lineEdit()->deselect();
  }
  VSettingBitDependant::ShowValue();
  return old != Current;
}

bool VSettingBit2TComboIndex::TakeFromControl(bool&)
{
  QComboBox* combo = Combo();
  if (!combo) return ErrorFlag();
  const bool v = ItemStandsForTrue(combo->currentIndex());
  if (v == Current) return false;
  Current = v;
  return true;
}

void VSettingBit2TComboIndex::ShowColour()
{
  if (QComboBox* combo = Combo()) SetComboFontColor(combo, CurrentColour());
}

bool VSettingBit2TComboIndex::LanguageChanged()
{
  QComboBox* combo = Combo();
  if (!combo) return false;
  {
    GuardScope g(Guard);
    // Clearing and refilling moves the current index, hence the guard and the ShowValue
    // afterwards. The order of the two items fixes their indexes as 0 and 1.
    combo->clear();
    combo->addItem(platform::UiToQString(modelsvc::SuffixedTextEx("EEPROM", Key, "False", 0)));
    combo->addItem(platform::UiToQString(modelsvc::SuffixedTextEx("EEPROM", Key, "True", 1)));
    // The present tool tip goes in as the default for the lookup.
    const std::string hint = platform::QStringToUi(combo->toolTip());
    combo->setToolTip(platform::UiToQString(modelsvc::SuffixedTextOrUi("EEPROM", Key + "_Hint", hint)));
  }
  ShowValue();
  return false;
}

void VSettingBit2TComboIndex::DetachControl()
{
  ReleaseControl();
  VSettingBitDependant::DetachControl();
}

// The main window's language section.
static const char* const kMainWindowSection = "FormMain";

std::string VSettingBit2TComboIndex::getAsText(const std::string&, int)
{
  // The index of the item that stands for the value, so Inverted counts here, unlike in XmlTextOf.
  const int index = Current != Inverted ? 1 : 0;
  return modelsvc::SuffixedTextEx(kMainWindowSection, Key, index ? "Ano" : "Ne", index);
}

std::string VSettingBit2TComboIndex::XmlTextOf(bool value)
{
  return value ? modelsvc::SuffixedTextEx(kMainWindowSection, Key, "True", 1)
               : modelsvc::SuffixedTextEx(kMainWindowSection, Key, "False", 0);
}

bool VSettingBit2TComboIndex::LoadFromXml()
{
  if (!XmlNode) return true;
  const std::string text = XmlNode->GetUiText();
  // Both the language's text and the plain English word are accepted; true is tried first.
  if (text == XmlTextOf(true) || text == "True") BitOf(*this).LoadValue(true);
  else if (text == XmlTextOf(false) || text == "False") BitOf(*this).LoadValue(false);
  else ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetTextUtf8());
  return true;
}

bool VSettingBit2TComboIndex::SaveToXml()
{
  if (XmlNode) XmlNode->SetUiText(XmlTextOf(GetValue()));
  return true;
}
