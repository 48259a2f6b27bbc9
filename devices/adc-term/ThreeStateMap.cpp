/*
 * Lays out the rows of three-state analog inputs and ties each setting to its XML element.
 * AnalogElements gives the usual element list, which a unit puts into its plan; AnalogRows then
 * makes the eight string groups, fills every row's texts, links texts, option bits and levels to
 * elements in the plan's order, and finally adds the constraints. The level settings and scales
 * must already be in the rows, because they are only read here, while the text pointers are
 * written into the rows for the caller.
 */
#include "devices/adc-term/ThreeStateMap.h"

#include "analog/AinPoolTables.h"
#include "analog/AnalogXml.h"
#include "devices/adc-term/AnalogLevelXml.h"
#include "foundation/XmlUtils.h"
#include "model/BindingForms.h"
#include "model/TextConstraints.h"
#include "model/VSetting.h"
#include "model/VSettingWord.h"
#include "model/ValueConstraints.h"

#include <array>

namespace {

// Runs parallel to the texts array in AnalogRows: entry g names the group that text g is made in.
// Reordering one without the other would put, say, the low-state texts into the group of the
// middle states.
const char* const kAnalogRowGroups[] = {"eeAinNames",  "eeAinStatesL", "eeAinStatesM", "eeAinStatesH",
                                        "eeAinMsgsML", "eeAinMsgsLM",  "eeAinMsgsHM",  "eeAinMsgsMH"};

} // namespace

// The list holds the two given pointers, not copies of their characters, so both names must
// outlive it. String literals do, which also lets a plan at namespace scope keep the result.
std::vector<older::AnalogElement> older::AnalogElements(const char* mentionValue, const char* mentionState)
{
  return {{AnalogPart::MessLM, "TextOnTransitionLM"},
          {AnalogPart::MessML, "TextOnTransitionML"},
          {AnalogPart::MessMH, "TextOnTransitionMH"},
          {AnalogPart::MessHM, "TextOnTransitionHM"},
          {AnalogPart::MentionValue, mentionValue},
          {AnalogPart::MentionState, mentionState},
          {AnalogPart::Name, "Name"},
          {AnalogPart::Negate, "Negate"},
          {AnalogPart::StateL, "StateL"},
          {AnalogPart::SendLM, "SendOnTransitionLM"},
          {AnalogPart::SendML, "SendOnTransitionML"},
          {AnalogPart::LevelLM, "Level1"},
          {AnalogPart::HystLM, "Hyst1"},
          {AnalogPart::StateM, "StateM"},
          {AnalogPart::SendMH, "SendOnTransitionMH"},
          {AnalogPart::SendHM, "SendOnTransitionHM"},
          {AnalogPart::LevelMH, "Level2"},
          {AnalogPart::HystMH, "Hyst2"},
          {AnalogPart::StateH, "StateH"}};
}

// Each span in bits that the plan uses needs a byte for every eight rows begun: eight rows take
// one byte, nine take two. The index into it is not checked.
void VThreeStateMap::AnalogRows(const older::AnalogRowPlan& plan, VZelXmlNode& configuration,
                                std::span<TAnalogRow> rows, const older::AnalogBits& bits)
{
  using older::AnalogPart;
  VZelXmlNode* analogs = configuration.AddChild("AnalogInputs");
  analogs->SetKeyAttribute("name");
  // All eight groups are created before the first row, so their order follows the table and does
  // not depend on the rows or on the plan's elements.
  std::array<VESGDakGroup*, 8> groups{};
  for (size_t g = 0; g < groups.size(); ++g) groups[g] = &StringGroup(kAnalogRowGroups[g]);
  for (size_t i = 0; i < rows.size(); ++i) {
    VZelXmlNode* row = analogs->AddChild("AnalogInput name=\"" + std::to_string(i + 1) + "\"");
    TAnalogRow& a = rows[i];
    VSettingVarByteArray** texts[] = {&a.Name, &a.StateL, &a.StateM, &a.StateH,
                                      &a.MessML, &a.MessLM, &a.MessHM, &a.MessMH};
    // Every text is made whether or not the plan lists an element for it. Leaving a part out of
    // the plan drops it from the XML but not from its string group.
    for (size_t g = 0; g < groups.size(); ++g) *texts[g] = &RowText(*groups[g], nullptr, nullptr, plan.lengthPrefixed);
    const int rawLow = plan.rawFromScale ? a.Scale.RawLow : plan.rawLow;
    const int rawHigh = plan.rawFromScale ? a.Scale.RawHigh : plan.rawHigh;
    const auto text = [&](VSettingVarByteArray* s, const char* element) {
      s->MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(row, element));
    };
    // Row index 10, the input named "11", uses bit 2 of byte 1, as 10 / 8 is 1 and 10 % 8 is 2.
    const auto bit = [&](std::span<const older::OptionByte> bytes, const char* element) {
      BitElement(bytes[i / 8], int(i % 8), row, element);
    };
    // A byte setting takes precedence. Without one the word is dereferenced unchecked, so a row
    // needs one of the two for each level part in the plan. The raw range and the hysteresis flag
    // matter to word levels only.
    const auto level = [&](VSettingByte* byte, VSettingWord* word, bool hyst, const char* element) {
      VZelXmlNode* node = analogxml::FindOrAddElement(row, element);
      if (byte) LevelElement(*byte, node, a.Scale);
      else LevelElement(*word, node, a.Scale, hyst, rawLow, rawHigh);
    };
    for (const older::AnalogElement& e : plan.elements) {
      switch (e.part) {
      case AnalogPart::Name: text(a.Name, e.element); break;
      case AnalogPart::StateL: text(a.StateL, e.element); break;
      case AnalogPart::StateM: text(a.StateM, e.element); break;
      case AnalogPart::StateH: text(a.StateH, e.element); break;
      case AnalogPart::MessLM: text(a.MessLM, e.element); break;
      case AnalogPart::MessML: text(a.MessML, e.element); break;
      case AnalogPart::MessMH: text(a.MessMH, e.element); break;
      case AnalogPart::MessHM: text(a.MessHM, e.element); break;
      case AnalogPart::MentionValue: bit(bits.mentionValue, e.element); break;
      case AnalogPart::MentionState: bit(bits.mentionState, e.element); break;
      case AnalogPart::Negate: bit(bits.negate, e.element); break;
      case AnalogPart::SendLM: bit(bits.sendLM, e.element); break;
      case AnalogPart::SendML: bit(bits.sendML, e.element); break;
      case AnalogPart::SendMH: bit(bits.sendMH, e.element); break;
      case AnalogPart::SendHM: bit(bits.sendHM, e.element); break;
      case AnalogPart::LevelLM: level(a.ByteLevelLM, a.WordLevelLM, false, e.element); break;
      case AnalogPart::HystLM: level(a.ByteHystLM, a.WordHystLM, true, e.element); break;
      case AnalogPart::LevelMH: level(a.ByteLevelMH, a.WordLevelMH, false, e.element); break;
      case AnalogPart::HystMH: level(a.ByteHystMH, a.WordHystMH, true, e.element); break;
      }
    }
    a.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
    a.Name->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{ainpool::NameCharacters, "", true});
    // WordLevelLM alone decides the kind, so a row should carry all four thresholds as words or
    // all four as bytes. Words are also given the raw range chosen above, the same one their
    // elements use.
    if (a.WordLevelLM)
      AddThresholdConstraints(WordThresholds{a.WordLevelLM, a.WordHystLM, a.WordLevelMH, a.WordHystMH},
                              WordRange{rawLow, rawHigh});
    else
      AddThresholdConstraints(ByteThresholds{a.ByteLevelLM, a.ByteHystLM, a.ByteLevelMH, a.ByteHystMH});
  }
}
