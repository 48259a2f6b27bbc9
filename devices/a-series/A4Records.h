#pragma once
#include "lists/ChannelGroup.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSettingWord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VActionList;
class VESGDakGroup;
class VZelXmlNode;

// One digital input of the A4 and A8 devices: its 8-byte record [number][text-group address][flags]
// [L->H delay][H->L delay] and its text group (name, state L, state H), both left out while they
// would read back the same (texts empty, delays 0.1 s, flags 0), unless the whole image is written.
class VA4DigInput : public VChannelGroup {
public:
  static constexpr uint16_t EmptyDelay = 16;
  static constexpr uint8_t AbsentFlags = 0;  // what a device takes for an absent record
  static constexpr uint8_t FlagRemember = 0x08, FlagMention = 0x20, FlagNegate = 0x80;

  VA4DigInput(int number, VESGDakGroup& strings);
  bool Read(VConfigByteArray& image, int& position, int length) override;
  bool IsEmpty(const VConfigByteArray& image) const override;

  const int Number;  // its code, the number in its record: 0..7 DIn1..DIn8, 8 PWW, 9 PWB, 10 BAT
  std::string Caption;  // the short name shown in the row label
  VESGDakGroup& Strings;
  VSVBA_PelString* Name = nullptr;
  VSVBA_PelString* StateL = nullptr;
  VSVBA_PelString* StateH = nullptr;
  VSettingByte* Flags = nullptr;
  VSettingBitByte* FlagBits = nullptr;
  VSettingWord* DelayLH = nullptr;
  VSettingWord* DelayHL = nullptr;
  VActionList* ActionsLH = nullptr;  // DIn1..DIn8 only
  VActionList* ActionsHL = nullptr;
};

// One digital output: its 6-byte record [number][text-group address][flags][pulse length] and its
// text group (name, state L, state H, pulse command), left out while they would read back the same
// (texts empty, pulse 0.1 s, flags 0), unless the whole image is written.
class VA4DigOutput : public VChannelGroup {
public:
  static constexpr uint16_t EmptyPulse = 16;
  static constexpr uint8_t AbsentFlags = 0;
  static constexpr uint8_t StartupMask = 0x03, FlagMention = 0x20, FlagNegate = 0x80;

  VA4DigOutput(int number, VESGDakGroup& strings);
  bool Read(VConfigByteArray& image, int& position, int length) override;
  bool IsEmpty(const VConfigByteArray& image) const override;

  const int Number;
  std::string Caption;
  VESGDakGroup& Strings;
  std::array<VSVBA_PelString*, 4> Texts{};  // name, state L, state H, pulse command
  VSettingByte* Flags = nullptr;
  VSettingBitByte* FlagBits = nullptr;
  VSettingWord* Pulse = nullptr;
};

// The rules of the inputs reserved for numbered events (count c = 0 or 2..8).
namespace a4reserved {
// The values the count may take; 1 is refused wherever it comes from.
inline const std::vector<uint8_t> Counts = {0, 2, 3, 4, 5, 6, 7, 8};
bool CountAllowed(int count);
// Input i (0-based) keeps its bindings enabled.
bool InputEnabled(int input, int count);
// The transitions of input i keep their action lists.
bool TransitionsEnabled(int input, int count);
// Numbered event n is available: below 2 to the power c - 1; none at all with c = 0.
bool NumberedEventEnabled(int event, int count);
// "DIn3", or "DIn3*" when the input is reserved.
std::string InputCaption(int input, int count);
} // namespace a4reserved

// Keeps the count refused by the rules out of the byte (the old value stays), and reports every
// change of the stored count.
class VA4ReservedCount : public VSettingByteDependant {
public:
  VA4ReservedCount(VSettingByte& byte, VZelXmlNode* node, std::function<void(int)> changed);
  uint8_t GetValue() override { return static_cast<VSettingByte&>(*Parent()).GetValue(); }
  bool SetValue(uint8_t value) override;
  // The count is taken from its element only when it is one of the allowed counts.
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  VZelXmlNode* Node;
  std::function<void(int)> Changed;
  uint8_t Last = 0;
};

// A word as the text of an element: a time code as "h:m:s" or as days and hours ("1 0"), or a
// baud-rate word as the rate.
class VSettingWord2XmlText : public VSettingWordDependant {
public:
  enum TForm { xfLogTime, xfBaudRate, xfLogTimeDH };
  VSettingWord2XmlText(VSettingWord& word, VZelXmlNode* node, TForm form)
      : VSettingWordDependant(word), Node(node), Form(form)
  {
  }
  uint16_t GetValue() override;
  bool SetValue(uint16_t) override { return false; }
  // A text that is no time or rate leaves the word as it is.
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  VSettingWord& Word() const;
  VZelXmlNode* Node;
  TForm Form;
};

// A text as the text of an element through a pair of forms (a text list as one item per line).
class VSettingVarByteArray2XmlForm : public VSettingVarByteArrayDependant {
public:
  using Form = std::function<std::string(const std::string&)>;
  VSettingVarByteArray2XmlForm(VSettingVarByteArray& string, VZelXmlNode* node, Form toText, Form fromText)
      : VSettingVarByteArrayDependant(string), Node(node), ToText(std::move(toText)), FromText(std::move(fromText))
  {
  }
  std::string GetValue() override;
  bool SetValue(const std::string&) override { return false; }
  bool LoadFromXml() override;
  bool SaveToXml() override;
  std::string XmlPlace() const override;

private:
  VSettingVarByteArray& String() const;
  VZelXmlNode* Node;
  Form ToText, FromText;
};
