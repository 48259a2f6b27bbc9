#pragma once
#include "model/BindingForms.h"
#include "model/VSettingByte.h"
#include "model/ui/EditBinding.h"

#include <QPointer>
#include <string>

class QAbstractButton;

// A byte shown as text in an edit box; the kinds differ in the conversion.
class VSettingByte2TEdit : public TEditBinding<VSettingByteDependant, uint8_t> {
public:
  VSettingByte2TEdit(VSettingByte& byte, QLineEdit* edit);
  // The text of Key in Section (device-suffixed); Default (UTF-8) when the language lacks it.
  std::string TranslateText(const std::string& section, const std::string& key, const std::string& defaultUtf8);
  // A new language writes the value's text with the new unit letters.
  bool LanguageChanged() override;

protected:
  void LoadSettingValue(uint8_t value) override;
  VSettingByte& Byte() const;
};

// A fixed-point number with a unit between Min and Max.
class VSettingByte2Interval : public VSettingByte2TEdit {
public:
  VSettingByte2Interval(VSettingByte& byte, QLineEdit* edit, std::string suffix, int decimals, uint8_t min, uint8_t max);
  uint8_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint8_t value) override;

protected:
  uint8_t Min, Max;
  int Decimals;
  std::string Suffix;
};

// A whole number between Min and Max, signed when Min is negative.
class VSettingByte2Interval2 : public VSettingByte2TEdit {
public:
  VSettingByte2Interval2(VSettingByte& byte, QLineEdit* edit, int32_t min, int32_t max);
  uint8_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint8_t value) override;

private:
  int32_t Min, Max;
};

// The relative validity period of SMS as a duration with the language's unit letters.
class VSettingByte2ValidityPeriod : public VSettingByte2TEdit {
public:
  VSettingByte2ValidityPeriod(VSettingByte& byte, QLineEdit* edit);
  uint8_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint8_t value) override;

protected:
  uint8_t ParseControls(bool& error) override;

private:
  std::string UnitLetters();
};

// Tenths with one decimal and a unit.
class VSettingByte2Tenths : public VSettingByte2TEdit {
public:
  VSettingByte2Tenths(VSettingByte& byte, QLineEdit* edit, std::string suffix);
  uint8_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint8_t value) override;

private:
  std::string Suffix;
};

// A linear map of an edit range onto a byte range.
class VSettingByte2IntervalShrinked : public VSettingByte2TEdit {
public:
  VSettingByte2IntervalShrinked(VSettingByte& byte, QLineEdit* edit, int32_t editMin, int32_t editMax,
                                std::string suffix, int decimals, uint8_t byteMin, uint8_t byteMax);
  uint8_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint8_t value) override;

private:
  ByteIntervalScale Scale;
};

// Two packed decimal digits between Min and Max.
class VSettingByte2IntervalBCD : public VSettingByte2TEdit {
public:
  VSettingByte2IntervalBCD(VSettingByte& byte, QLineEdit* edit, uint8_t min, uint8_t max);
  uint8_t TextToValue(const std::string& text, bool& error) override;
  std::string ValueToText(uint8_t value) override;

private:
  uint8_t Min, Max;
};

// 0 by one option button, any other value by the other with the number in the edit.
class VSettingByte2ButButEdit : public VSettingByte2Interval {
public:
  VSettingByte2ButButEdit(VSettingByte& byte, QAbstractButton* zeroButton, QAbstractButton* numberButton,
                          QLineEdit* edit, uint8_t max);
  ~VSettingByte2ButButEdit() override;
  bool ShowValue() override;

protected:
  // The value the buttons and the edit stand for.
  uint8_t ParseControls(bool& error) override;

private:
  void OptionHandler(QAbstractButton* clicked);

  QPointer<QAbstractButton> ZeroButton, NumberButton;
};
