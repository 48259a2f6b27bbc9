#pragma once
#include "model/VSettingVarByteArray.h"
#include "model/XmlElement.h"
#include "model/ui/ControlBinding.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The base of the text bindings of byte-string settings: the setting's bytes shown as the text of
// a control and taken back. Texts are 8-bit in the device's code page (kDeviceCodePage), with no
// conversion on the way to the device.
class VSettingVarByteArray2String : public TControlBinding<VSettingVarByteArrayDependant> {
public:
  explicit VSettingVarByteArray2String(VSettingVarByteArray& setting);

  virtual std::string BytesToText(const std::string& bytes) = 0;
  // Stores the result as the parsed value; error is set when the text is not acceptable.
  virtual std::string TextToBytes(const std::string& text, bool& error) = 0;
  virtual void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  std::string XmlPlace() const override;

  std::string GetValue() override { return Value; }
  bool SetValue(const std::string& bytes) override;
  bool DiffersFromAccepted() override { return Value != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  bool AcceptAndShow() override;
  void DetachControl() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;
  bool FindRefused() override;

protected:
  void CommitTaken() override;
  // Puts the value's text into the control (under the guard). Device texts are in the device's
  // code page, whatever the interface's language.
  virtual void ShowText(QWidget* control, const std::string& text) { SetDeviceControlText(control, text); }
  // A phone number's text is judged in UTF-8 as a file gives it, and a refusal names its fault.
  virtual bool HoldsPhoneNumber() const { return false; }
  // The field's name where a refusal lists it; empty: the label beside its control.
  virtual std::string FieldName() const { return {}; }
  // The control's text as bytes of the value; error also when a character has no place in the
  // device's code page. typed, when given, gets the text itself.
  std::string ParseControl(QWidget* control, bool& error, std::string* typed = nullptr);
  // On an accept: a text the last take refused stays in the control, red and pending (true).
  bool KeepRefusedText();
  // Whether the error flag counts as set before a take (the edit also counts a red colour).
  virtual bool PreviousError() { return ErrorFlag(); }
  // Whether a refused text is told now: once, not again each time the focus leaves it unchanged.
  bool TellRefusedOnce(const std::string& text);
  VSettingVarByteArray& Setting() const { return static_cast<VSettingVarByteArray&>(*Parent()); }

  std::string Value, AcceptedValue, Parsed;
  IXmlElement* XmlNode = nullptr;
  // The control's text was refused by the last take; a value set from elsewhere or a revert ends it.
  bool Refused = false;
  // The typed text (interface's code page) whose characters the last take held as plain ones (the
  // device's code page lacks them, or the field takes plain letters only); once accepted, the commit
  // tells it with those characters.
  std::string FoldedTyped, FoldToTell;
  std::u16string LastLetters, FoldedLetters, LettersToTell;  // of the last parse, the last take, the commit
  bool LastPlain = false, FoldedPlain = false, PlainToTell = false;
  std::u16string LastRefused;  // the characters the field's rule refused in the last parse
  std::string ToldRefused;  // the refused text last told, until a text is taken
};

// Device texts in an edit box; an empty value may show a grey placeholder text from the language.
class VSVBA2TEdit : public VSettingVarByteArray2String {
public:
  VSVBA2TEdit(VSettingVarByteArray& setting, QLineEdit* edit, std::string placeholderKey = {});
  void SetEnabled(bool enabled);
  void AttachControl(QLineEdit* edit);
  QLineEdit* Edit() const;

  std::string BytesToText(const std::string& bytes) override { return bytes; }
  std::string TextToBytes(const std::string& text, bool& error) override;
  bool ShowValue() override;
  bool AcceptAndShow() override;
  bool ShowReadOnly() override;
  bool ShowEditable() override;
  void ShowColour() override;

protected:
  bool PreviousError() override;

private:
  void Install(QLineEdit* edit);
  void EnterHandler();
  bool Enabled = true;
  bool ShowsPlaceholder = false;
  std::string PlaceholderKey;
};

// Shows the bytes as a label's caption.
class VSVBA2TLabel : public VSettingVarByteArray2String {
public:
  VSVBA2TLabel(VSettingVarByteArray& setting, QLabel* label);
  void AttachControl(QLabel* label);
  std::string BytesToText(const std::string& bytes) override { return bytes; }
  std::string TextToBytes(const std::string& text, bool& error) override;
  bool ControlDiffers(bool) override { return false; }

private:
  bool Enabled = true;
};

// A combo box whose items stand for values; the kinds say how.
class VSVBA2TComboBox : public VSettingVarByteArray2String {
public:
  VSVBA2TComboBox(VSettingVarByteArray& setting, QComboBox* combo);
  QComboBox* Combo() const;
  virtual bool ItemMatches(const std::string& value, const std::string& item);
  virtual std::string ItemToValue(const std::string& text) = 0;
  std::string BytesToText(const std::string& bytes) override { return bytes; }
  bool AcceptAndShow() override;
  void ShowColour() override;
  bool LanguageChanged() override;
  // Selects the item standing for the text's value, else shows the text (or the value).
  void SelectText(const std::string& text);
  // What an empty value stands for, shown in grey in an empty combo box; none by default.
  virtual std::string EmptyMeaning() { return {}; }

protected:
  void ShowText(QWidget* control, const std::string& text) override { SelectText(text); }
};

// SMS-centre numbers; the items come from the device module (the SMS-centre list). Without a
// number the SIM card's centre serves.
class VSVBA2TComboBox_SCA : public VSVBA2TComboBox {
public:
  VSVBA2TComboBox_SCA(VSettingVarByteArray& setting, QComboBox* combo);
  std::string ItemToValue(const std::string& text) override;
  std::string TextToBytes(const std::string& text, bool& error) override;
  std::string EmptyMeaning() override;

protected:
  void CommitRefused() override;
};

// Device languages, items such as "cze (Čeština)". Without one the device speaks its default.
class VSVBA2TComboBox_KXLang : public VSVBA2TComboBox {
public:
  VSVBA2TComboBox_KXLang(VSettingVarByteArray& setting, QComboBox* combo);
  bool LanguageChanged() override;
  std::string ItemToValue(const std::string& text) override;
  std::string TextToBytes(const std::string& text, bool& error) override;
  std::string EmptyMeaning() override;
};

// A memo whose lines are joined into one text, up to the first empty line.
class VSVBA2TMemo : public VSettingVarByteArray2String {
public:
  VSVBA2TMemo(VSettingVarByteArray& setting, QPlainTextEdit* memo);
  QPlainTextEdit* Memo() const;
  virtual void KeyPress(char& key);
  std::string BytesToText(const std::string& bytes) override { return bytes; }
  std::string TextToBytes(const std::string& text, bool& error) override;
  bool ControlDiffers(bool strict) override;
  bool ShowReadOnly() override;
  bool ShowEditable() override;
  void ShowColour() override;

  // The memo keeps no more than this many bytes.
  static constexpr int MaxLength = 254;
};

// A list of strings (a VSVBA_PelStringList), one item per line of a memo.
class VPelStringList2TMemoLines : public VSVBA2TMemo {
public:
  VPelStringList2TMemoLines(VSettingVarByteArray& list, QPlainTextEdit* memo);
  // Enter makes a new line; only Escape reverts.
  void KeyPress(char& key) override;
  void SetXmlNode(IXmlElement* node) override;
  std::string BytesToText(const std::string& bytes) override;
  std::string TextToBytes(const std::string& text, bool& error) override;
  bool LoadFromXml() override;
  bool SaveToXml() override;
};

// The program's international prefix (PrefixCountryCode's rule); any other text, an empty one too,
// stays red as typed and the prefix in force holds, so no number is built from it. The field is red
// exactly while its text is refused.
class VSVBA_IntlPrefix2TEdit : public VSVBA2TEdit {
public:
  using VSVBA2TEdit::VSVBA2TEdit;
  std::string TextToBytes(const std::string& text, bool& error) override;
  // The prefix stands outside every configuration: no root accepts or reverts it, its own commit
  // (Enter, leaving the field) and Escape do.
  void RequestAccept() override;
  void RequestRevert() override;
  // Shows the prefix in force; one that breaks the rule (kept by an earlier version) shows red and
  // refused, as a typed one would, so Write and a save name it.
  void ShowInForce();

protected:
  void TakeHandler() override;
  // A device page places it beside rows of its own: it is named as what it is.
  std::string FieldName() const override;
};

// Phone numbers in an edit: the inverted semi-octet form and the hexadecimal form.
class VSVBA_TelNumPDU2TEdit : public VSVBA2TEdit {
public:
  VSVBA_TelNumPDU2TEdit(VSettingVarByteArray& setting, QLineEdit* edit) : VSVBA2TEdit(setting, edit) {}
  std::string BytesToText(const std::string& bytes) override;
  std::string TextToBytes(const std::string& text, bool& error) override;

protected:
  void CommitRefused() override;
  bool HoldsPhoneNumber() const override { return true; }
};

class VSVBA_TelNumOpen2TEdit : public VSVBA2TEdit {
public:
  VSVBA_TelNumOpen2TEdit(VSettingVarByteArray& setting, QLineEdit* edit) : VSVBA2TEdit(setting, edit) {}
  std::string BytesToText(const std::string& bytes) override;
  std::string TextToBytes(const std::string& text, bool& error) override;

protected:
  void CommitRefused() override;
  bool HoldsPhoneNumber() const override { return true; }
};
