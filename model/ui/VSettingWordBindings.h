#pragma once
#include "model/VSettingWord.h"
#include "model/WordCodes.h"
#include "model/ui/EditBinding.h"

#include <QPointer>
#include <string>
#include <vector>

class QComboBox;

// A word shown as text in an edit box; the kinds differ in the conversion.
class VSettingWord2TEdit : public TEditBinding<VSettingWordDependant, uint16_t> {
public:
  VSettingWord2TEdit(VSettingWord& word, QLineEdit* edit);
  // Stored, and applied to the bound edits now and to every edit attached later.
  virtual void SetEnabled(bool enabled);

protected:
  void LoadSettingValue(uint16_t value) override;
  bool EnabledOnAttach() override { return Enabled; }
  VSettingWord& Word() const { return static_cast<VSettingWord&>(*Parent()); }
  bool Enabled = true;
};

// A linear map of an edit range onto a word range.
class VSettingWord2IntervalShrinked : public VSettingWord2TEdit {
public:
  VSettingWord2IntervalShrinked(VSettingWord& word, QLineEdit* edit, std::string suffix, int decimals, int32_t editMin,
                                int32_t editMax, int32_t wordMin, int32_t wordMax);
  uint16_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint16_t value) override;

private:
  WordIntervalScale Scale;
};

// A time code shown in several edits (the base edit first); the XML holds one text.
class VSettingWord2TimeEdits : public VSettingWord2TEdit {
public:
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  void ShowColour() override;
  void SetEnabled(bool enabled) override;
  void DetachControl() override;
  // The field is named once, by its first box, with the texts of all its boxes.
  bool FindRefused() override;

protected:
  bool HasControls() const override;
  uint16_t ParseControls(bool& error) override;
  VSettingWord2TimeEdits(VSettingWord& word, uint16_t presetAccepted, int furtherEdits);
  virtual uint16_t TextsToCode(const std::vector<std::string>& texts, bool& error) = 0;
  virtual std::vector<std::string> DisplayTexts(uint16_t code) = 0;
  void AttachFurther(int index, QLineEdit* edit);
  // All edits, the base edit first; empty when any is missing.
  std::vector<QLineEdit*> AllEdits() const;
  std::vector<std::string> EditTexts() const;

private:
  std::vector<QPointer<QLineEdit>> Further;
};

// Hours, minutes and seconds.
class VSettingWord2LogTime : public VSettingWord2TimeEdits {
public:
  explicit VSettingWord2LogTime(VSettingWord& word);
  void AttachMinSecEdits(QLineEdit* minutesEdit, QLineEdit* secondsEdit);
  uint16_t TextToCode(const std::string& hours, const std::string& minutes, const std::string& seconds, bool& error);
  uint16_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint16_t value) override;

private:
  uint16_t TextsToCode(const std::vector<std::string>& texts, bool& error) override;
  std::vector<std::string> DisplayTexts(uint16_t code) override;
};

// Days and hours.
class VSettingWord2LogTimeDH : public VSettingWord2TimeEdits {
public:
  explicit VSettingWord2LogTimeDH(VSettingWord& word);
  void AttachHoursEdit(QLineEdit* hoursEdit);
  uint16_t TextToCode(const std::string& days, const std::string& hours, bool& error);
  uint16_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint16_t value) override;

private:
  uint16_t TextsToCode(const std::vector<std::string>& texts, bool& error) override;
  std::vector<std::string> DisplayTexts(uint16_t code) override;
};

// A combo box of baud rates; the word holds 65536 - 691200 / baud.
class VSettingWord2Baudrate : public TValueBinding<VSettingWordDependant, uint16_t> {
public:
  VSettingWord2Baudrate(VSettingWord& word, QComboBox* combo);
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  virtual uint16_t TextToValue(const std::string& text, bool& error);
  virtual std::string ValueToText(uint16_t value);
  virtual void SetEnabled(bool enabled);
  QComboBox* Combo() const;

  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  void ShowColour() override;
  void DetachControl() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

protected:
  bool HasControls() const override { return Combo() != nullptr; }
  uint16_t ParseControls(bool& error) override;

private:
  bool Enabled = true;
  IXmlElement* XmlNode = nullptr;
};
