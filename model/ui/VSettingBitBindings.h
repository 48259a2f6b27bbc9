#pragma once
#include "model/VSettingByte.h"
#include "model/XmlElement.h"
#include "model/ui/ControlBinding.h"

#include <QPointer>
#include <string>

class QComboBox;

// Enables a control while the bit equals State and disables it otherwise.
class VSettingBit2Enable : public VSettingBitDependant {
public:
  VSettingBit2Enable(VSettingBit& bit, QWidget* control, bool state);
  bool GetValue() override;
  bool SetValue(bool) override { return false; }
  bool AcceptAndShow() override;
  // The control follows the bit in every constraint round as well.
  bool ApplyConstraint() override;

private:
  QPointer<QWidget> Control;
  bool State;
};

// Language texts of a bit's check box. Lookups are device-suffixed in section "EEPROM" (or in
// ComposeSection for a composed hint); defaults are UTF-8; "%1" takes the parameter.
struct BitCheckTexts {
  std::string hintKey, hintDefault, hintParam;
  std::string captionKey, captionDefault;
  // -2: the caption's parameter is hintParam; otherwise this number.
  int captionParamNumber = -2;
  // A composed hint: hintDefault names a format in composeSection that takes the text of composeKey.
  std::string composeSection, composeKey, composeDefault;

  // A hint alone: its key, its Czech text and what "%1" takes.
  static BitCheckTexts Hint(std::string key, std::string czech, std::string parameter = {})
  {
    BitCheckTexts t;
    t.hintKey = std::move(key);
    t.hintDefault = std::move(czech);
    t.hintParam = std::move(parameter);
    return t;
  }
};

// A bit shown by a check box (or any control with a Boolean "Checked"), optionally inverted.
class VSettingBit2Check : public TControlBinding<VSettingBitDependant> {
public:
  VSettingBit2Check(VSettingBit& bit, QWidget* control, BitCheckTexts texts, bool readOnly = false,
                    bool inverted = false);
  void AttachControl(QWidget* control);
  void SetCaptionParameter(const std::string& text);
  void SetEnabled(bool enabled);
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }

  bool GetValue() override { return Current; }
  bool SetValue(bool value) override;
  bool DiffersFromAccepted() override { return Current != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void ShowColour() override;
  bool LanguageChanged() override;
  void DetachControl() override;
  std::string getAsText(const std::string& arg, int option) override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  bool Shows() const;  // the control shows the value
  void EmptyControl(QWidget* control) override;

  bool Current = false, AcceptedValue = false;
  bool ReadOnly, Inverted;
  bool Enabled = true;
  IXmlElement* XmlNode = nullptr;
  BitCheckTexts Texts;
  std::string CaptionParam;
};

// A bit as the choice between the two items of a combo box; item texts from Key_0 and Key_1.
class VSettingBit2TComboIndex : public TControlBinding<VSettingBitDependant> {
public:
  VSettingBit2TComboIndex(VSettingBit& bit, QComboBox* combo, bool inverted, std::string key);
  void AttachControl(QComboBox* combo);
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  QComboBox* Combo() const;

  bool GetValue() override { return Current; }
  bool SetValue(bool value) override;
  bool DiffersFromAccepted() override { return Current != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void ShowColour() override;
  bool LanguageChanged() override;
  void DetachControl() override;
  std::string getAsText(const std::string& arg, int option) override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  bool ItemStandsForTrue(int index) const { return index == (Inverted ? 0 : 1); }
  // The XML text of a value, in the main window's section.
  std::string XmlTextOf(bool value);

  bool Current = false, AcceptedValue = false;
  IXmlElement* XmlNode = nullptr;
  bool Inverted;
  std::string Key;
};
