#pragma once
#include "devices/adc-term/AnalogDescriptors.h"
#include "devices/adc-term/ThreeStateMap.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TReport;
class VGlobalUserList;
class VOneEvent;
class VSettingVarByteArray;
class VSettingWord;
class VUserList;
class XmlNodeElement;

// The analog units share one image layout in three generations: 1 and 2 with zero-terminated texts
// and eight phone numbers (generation 2 with word levels), 3 with length-prefixed texts and a user
// table with per-event user lists. The types built on it differ only in which settings the page
// and the configuration file offer; a profile names those differences, the builder is one.
//
// The profiles: 19-D3-82 the defaults; A2-D3-80/A3-D3-80 (generation 1 only) Variant with 8
// outputs; 23-D3-82 AllOptionsA = false, OptionsBMask = 0x75, OptionsBAndValidity = false,
// MessageElements = false (in generation 3 the messages' events keep their elements),
// EveryPulseLength = true. A frame binds only what its page has; the layout is the same for all.
struct TAnalogUnitProfile {
  uint32_t Type = 0;             // the type the descriptor file is chosen for
  const char* ModelName = "";    // also the default file name
  int Outputs = 4;
  // The A2/A3 units: no unauthorised-access and low-battery bits, no analog invert, no counter page.
  bool Variant = false;
  // Options A: every bit gets an element, or only "SendStateToT0".
  bool AllOptionsA = true;
  // Generations 1 and 2: the mask of options B (bit 7, the PIN, is the one that can be set).
  uint8_t OptionsBMask = 0x7F;
  // Options B bits and the validity period get elements.
  bool OptionsBAndValidity = true;
  // The four power and switch messages get elements of their own.
  bool MessageElements = true;
  // Every output has its pulse length in the file; else only output 1 (generations 1 and 2).
  bool EveryPulseLength = false;
};

using TAnalogUnitInput = older::InputRow;   // generation 3 with its users, the others with state X
using TAnalogUnitOutput = older::OutputRow;  // with its pulse length
using TAnalogUnitAnalog = TAnalogRow;        // generation 2 with word levels, generation 3 with its users

// What a build made, for the page to bind; what a build lacks stays none.
struct TAnalogUnitSettings {
  static constexpr int kRows = 8;
  int Generation = 0;
  bool Variant = false;
  bool A3 = false;
  older::OptionByte OptionsA, OptionsB;
  VSettingByte* ValidityPeriod = nullptr;
  older::OptionByte Accept, Events;
  std::array<older::OptionByte, 2> DinMention, DinLH, DinHL, DinNegate;
  older::OptionByte DoutMention, DoutNegate, CntMention;
  older::OptionByte AinMentionState, AinMentionValue, AinML, AinLM, AinHM, AinMH, AinNegate;
  VSettingVarByteArray *StationName = nullptr, *PIN = nullptr, *SCA = nullptr;
  std::array<VSettingVarByteArray*, 4> Messages{};  // power-up, power-down, switch-on, switch-off
  std::array<VUserList*, 4> MessageUsers{};        // generation 3
  VSettingVarByteArray* CounterName = nullptr;
  std::array<TAnalogUnitInput, kRows> Inputs{};
  std::vector<TAnalogUnitOutput> Outputs;
  std::array<TAnalogUnitAnalog, kRows> Analogs{};
  std::vector<older::PhoneRow> Phones;  // generations 1 and 2
  VSettingBit* AlwaysInternational = nullptr;
  VGlobalUserList* Users = nullptr;             // generation 3
  TAnalogScales Scales;
};

// The module base of the analog units: the match by major version and the two builders.
class VAnalogUnitMap : public VThreeStateMap {
public:
  static constexpr int kHeader = 64;
  static constexpr int kInputs = 8, kAnalogs = 8, kPhones = 8, kCounters = 1;
  // Event codes of generation 3.
  static constexpr uint8_t kEventPowerUp = 130;

  VAnalogUnitMap(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory);
  ~VAnalogUnitMap() override;

  // The profile of the build running or current.
  virtual TAnalogUnitProfile Profile() const = 0;
  std::string BuiltModelName() const override { return Profile().ModelName; }
  bool FileNamedByModel() const override { return true; }
  void Teardown() override;
  bool LiveInput(int index, KxDigInputTexts& out) const override;
  bool LiveOutput(int index, KxDigOutputTexts& out) const override;
  bool LiveAnalogInput(int index, KxAnalogTexts& out) const override;
  // An event of generation 3 ("Event", its code) by the caption of the window of its users.
  std::string PageName(const std::string& element, int name) const override;

  // Majors 1, 2 and 3 build their generation, 4 and above generation 2, 0 nothing.
  static int GenerationOf(uint8_t major);
  // 4000000 for majors 1 to 3, 1002000 above, 998000 for major 0.
  static int ScoreOf(uint8_t major);

  void BuildSettings(int generation);
  void BuildSettingsV3();

  int InputCount() const { return Counts.inputs; }
  int OutputCount() const { return Counts.outputs; }
  int AnalogCount() const { return Counts.analogs; }
  int PhoneCount() const { return Counts.phones; }
  int CounterCount() const { return Counts.counters; }

  TAnalogUnitSettings Unit;

protected:
  // The match of a unit of its own type: the score by major version and, with build, the layout of
  // that generation; the base match runs afterwards for every type.
  int MatchUnit(uint32_t ownType, uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                bool build);
  // The report of a generation-1/2 build (phone book) or of a generation-3 build (user accounts).
  virtual std::unique_ptr<TReport> MakeReport(bool generation3);
  // The scales of the analog inputs: the descriptor file's lines (tests give the built-in ones).
  virtual TAnalogScales ReadScales(TAnalogDescriptorFile file);

private:
  struct {
    int inputs = 0, outputs = 0, analogs = 0, phones = 0, counters = 0;
  } Counts;
  // What the steps of one build share.
  struct TUnitBuild {
    TAnalogUnitProfile profile;
    int generation = 0;
    VZelXmlNode *configuration = nullptr, *general = nullptr;
    VESGDakGroup* events = nullptr;  // generation 3: the event records
    VZelXmlNode* eventsXml = nullptr;
  };
  void BuildPhoneBook(int generation);
  void BuildAccounts();
  TUnitBuild StartUnit(int generation);
  void OptionBytes(const TUnitBuild& b);
  void BuildInputs(const TUnitBuild& b);
  void BuildOutputs(const TUnitBuild& b);
  void BuildAnalogs(const TUnitBuild& b);
  void InputEvents(const TUnitBuild& b, int input);
  void AnalogEvents(const TUnitBuild& b, int input);
  void BuildCounter(const TUnitBuild& b);
  VESGDakGroup& BuildInits(const TUnitBuild& b);
  void FinishUnit();
  VSettingVarByteArray& String(VESGDakGroup& group, VZelXmlNode* parent, const char* element);
  VUserList& Event(VEepSettingGroup& events, VZelXmlNode* eventsXml, uint8_t code, const std::string& name,
                   const char* captionKey, const char* captionDefault, int number);
  std::vector<std::unique_ptr<XmlNodeElement>> XmlViews;
  std::map<int, const VUserList*> EventLists;  // generation 3, by event code
  int Gen = 0;
};
