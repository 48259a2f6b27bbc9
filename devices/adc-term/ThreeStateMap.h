#pragma once
#include "devices/adc-term/AnalogDescriptors.h"
#include "devices/legacy/OlderLayout.h"

#include <cstdint>
#include <span>
#include <vector>

class VSettingByte;
class VSettingVarByteArray;
class VSettingWord;
class VUserList;

// One three-state analog input: its texts, levels and hystereses, and its scale.
struct TAnalogRow {
  VSettingVarByteArray *Name = nullptr, *StateL = nullptr, *StateM = nullptr, *StateH = nullptr;
  VSettingVarByteArray *MessML = nullptr, *MessLM = nullptr, *MessHM = nullptr, *MessMH = nullptr;
  // Byte levels or word levels; the other kind stays none.
  VSettingByte *ByteLevelLM = nullptr, *ByteLevelMH = nullptr, *ByteHystLM = nullptr, *ByteHystMH = nullptr;
  VSettingWord *WordLevelLM = nullptr, *WordLevelMH = nullptr, *WordHystLM = nullptr, *WordHystMH = nullptr;
  VUserList *UsersLM = nullptr, *UsersMH = nullptr, *UsersHM = nullptr, *UsersML = nullptr;  // where events have users
  TAnalogScale Scale;
};

namespace older {

// One part of an analog-input row and the element a unit's files give it.
enum class AnalogPart : uint8_t {
  Name, StateL, StateM, StateH, MessLM, MessML, MessMH, MessHM,
  MentionValue, MentionState, Negate, SendLM, SendML, SendMH, SendHM,
  LevelLM, HystLM, LevelMH, HystMH,
};
struct AnalogElement {
  AnalogPart part;
  const char* element;
};

// How a unit's analog-input rows differ. Every unit makes a row's eight texts first, in the order
// of their groups, keeps the names to the pool's name characters without reserved words at their
// start, and keeps each level pair above its hysteresis.
struct AnalogRowPlan {
  std::vector<AnalogElement> elements;  // the row's elements in file order
  bool lengthPrefixed = false;          // texts with a length byte instead of a closing zero
  // Word levels map the scale's raw range, else rawLow..rawHigh.
  bool rawFromScale = false;
  int rawLow = -32768, rawHigh = 32767;
};

// The analog-input row as every unit files it: the messages, the two mention bits (whose elements
// differ by unit), then the states, each with the transitions and the level pair beside it.
std::vector<AnalogElement> AnalogElements(const char* mentionValue, const char* mentionState);

// The option bytes of the analog inputs' bits: bit n of byte k stands for input 8k + n.
struct AnalogBits {
  std::span<const OptionByte> mentionState, mentionValue, negate, sendLM, sendML, sendMH, sendHM;
};

} // namespace older

// The base of the units with three-state analog inputs: the terminal and the analog units.
class VThreeStateMap : public VOlderLayoutMap {
public:
  using VOlderLayoutMap::VOlderLayoutMap;

protected:
  // "AnalogInputs" below `configuration`, its eight string groups and one "AnalogInput" a row, as the
  // unit's plan gives them. The rows' levels are made and their scales set before.
  void AnalogRows(const older::AnalogRowPlan& plan, VZelXmlNode& configuration, std::span<TAnalogRow> rows,
                  const older::AnalogBits& bits);
};
