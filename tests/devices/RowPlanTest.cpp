// The input, output, analog-input and phone rows of every unit built on the older layout, as the
// unit's files show them: the row's elements in order, which command word yields when a file gives
// an output's words with one the beginning of another (the units match commands by their first
// characters), and which input texts lose reserved words and 8-bit letters; each such change is
// reported as a load problem of its element.
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"

#include "devices/legacy/OlderRig.h"

#include "foundation/XmlUtils.h"
#include "platform/CodePage.h"

#include <set>

namespace kxtest {
namespace {

struct RowPlanCase {
  const char* unit;
  uint32_t type;
  uint16_t version;
  std::vector<std::string> outputElements;  // of "DigitalOutput name=1"
  std::string firstPhone;                   // the first phone row's start tag; empty: none
  std::vector<std::string> phoneElements;
  // Output 1's state L, state H and pulse command after a file gave "ON", "ONE" and "ONEX"; its name,
  // given as "stav Pump 1", is "Pump1" wherever the row has one.
  std::vector<std::string> loaded;
  std::vector<std::string> inputElements;   // of "DigitalInput name=1"; empty: none
  std::vector<std::string> analogElements;  // of "AnalogInput name=1"; empty: none
  // Input 1's name, state L, state H, state X, L->H and H->L messages after a file gave
  // "stavČerpadlo", then "Zavřeno", "Otevřeno", "Dveře", "Poplach ř", "Klid ž".
  std::vector<std::string> inputLoaded;
};

void PrintTo(const RowPlanCase& c, std::ostream* out) { *out << c.unit; }

const std::vector<std::string> kGroupOutput{"Name",           "StateL",      "StateH", "Impulse",
                                            "InStateMessage", "PulseLength", "Negate"};
const std::vector<std::string> kNumberOnly{"Phone", "AcceptSMSFrom", "SendEventsTo"};
// State H and the pulse command hold against state L, the pulse command against state H: the words a
// file gives both keep, the earlier one steps.
const std::vector<std::string> kLaterAgainstEarlier{"OO", "ONF", "ONEX"};
// The output group: state L holds against state H and the pulse command, state H against the pulse
// command.
const std::vector<std::string> kEarlierAgainstLater{"ON", "OOE", "OOFX"};

// The older units' inputs: each transition's bit before its text.
const std::vector<std::string> kTransitionInput{"Name",
                                                "StateL",
                                                "StateH",
                                                "SendOnTransitionLH",
                                                "TextOnTransitionLH",
                                                "SendOnTransitionHL",
                                                "TextOnTransitionHL",
                                                "Negate",
                                                "InStateMessage"};
const std::vector<std::string> kUnitInput{"Name", "StateL", "StateH", "StateX", "TextOnTransitionLH",
                                          "TextOnTransitionHL", "InStateMessage", "SendOnTransitionLH",
                                          "SendOnTransitionHL", "Negate"};
// Texts first, then each transition's bits and levels beside the state they leave.
std::vector<std::string> AnalogElements(const char* mentionValue, const char* mentionState)
{
  return {"TextOnTransitionLM", "TextOnTransitionML", "TextOnTransitionMH", "TextOnTransitionHM", mentionValue,
          mentionState,         "Name",               "Negate",             "StateL",             "SendOnTransitionLM",
          "SendOnTransitionML", "Level1",             "Hyst1",              "StateM",             "SendOnTransitionMH",
          "SendOnTransitionHM", "Level2",             "Hyst2",              "StateH"};
}
std::vector<std::string> UnitInputV3()
{
  std::vector<std::string> elements = kUnitInput;
  std::erase(elements, "StateX");
  return elements;
}
const std::vector<std::string> kUnitInput_v3 = UnitInputV3();
const std::vector<std::string> kByteAnalog = AnalogElements("InStateMessage", "InStateMessageState");
const std::vector<std::string> kWordAnalog = AnalogElements("ValueInState", "MentionInState");
// Every unit takes "stav" off a name and folds names, states and the H->L message to plain letters; the
// third state text and the L->H message keep what the file gave.
const std::vector<std::string> kPlainInput{"Cerpadlo", "Zavreno", "Otevreno", "", "Poplach \xF8", "Klid z"};
const std::vector<std::string> kPlainInputX{"Cerpadlo", "Zavreno", "Otevreno", "Dve\xF8" "e", "Poplach \xF8", "Klid z"};
// The 01-DA, 03-D3-02 and A0-D3-02 of version 1 fold both messages.
const std::vector<std::string> kOlderInput{"Cerpadlo", "Zavreno", "Otevreno", "", "Poplach r", "Klid z"};

const RowPlanCase kRowPlanCases[] = {
    {"KX2_01DA02", 0x01DA02, 0x0200, {"Name", "StateL", "StateH", "Impulse", "Negate", "InStateMessage"},
     R"(Phone name="T0")", {"Phone", "AcceptSMSFrom", "SendEventsTo", "Prefix"}, kLaterAgainstEarlier,
     kTransitionInput, {}, kOlderInput},
    {"KX4_03D302", 0x03D302, 0x0105, {"Name", "StateL", "StateH", "Negate", "InStateMessage"},
     R"(Phone name="T1")", kNumberOnly, {"OO", "ONE", ""},
     kTransitionInput, {}, kOlderInput},
    {"KX6v1_A0D302", 0xA0D302, 0x0100, {"Name", "StateL", "StateH", "Impulse", "Negate", "InStateMessage"},
     R"(Phone name="T1")", kNumberOnly, kEarlierAgainstLater,
     {"Name", "StateL", "StateH", "InStateMessage", "Negate", "SendOnTransitionLH", "TextOnTransitionLH", "SendOnTransitionHL", "TextOnTransitionHL"}, {}, kOlderInput},
    {"TR5500_08D302", 0x08D302, 0x0700, {"ImpulseCommand", "Negate"}, "", {}, {"", "", "ONEX"},
     {"MessageLH", "SendOnTransitionLH", "SendFaxOnTransitionLH", "SendToDisplay", "Phones"}, {}, {"", "", "", "", "Poplach \xF8", ""}},
    {"KXTERM_30D382", 0x30D382, 0x0100,
     {"Name", "StateL", "StateH", "ImpulseCommand", "MentionInState", "ImpulseLength", "Negate"},
     R"(User name="T0")", kNumberOnly, kEarlierAgainstLater,
     {"Name", "StateL", "StateH", "MessageLH", "MessageHL", "MentionInState", "SendOnTransitionLH", "SendOnTransitionHL", "Invert"}, kWordAnalog, kPlainInput},
    {"KXTERMs_31D382_v1", 0x31D382, 0x0107, kGroupOutput, R"(User name="T1")", kNumberOnly, kEarlierAgainstLater,
     {}, {}, {}},
    {"KXTERMs_31D382_v2", 0x31D382, 0x0200, kGroupOutput, R"(User name="T1")", {"Phone", "AcceptSMSFrom"},
     kEarlierAgainstLater,
     {}, {}, {}},
    {"KXADC3_19D382_v1", 0x19D382, 0x0107,
     {"Name", "StateL", "StateH", "Impulse", "InStateMessage", "PulseLength", "Negate"}, R"(User name="T1")",
     kNumberOnly, kEarlierAgainstLater,
     kUnitInput, kByteAnalog, kPlainInputX},
    {"KXADC3_19D382_v3", 0x19D382, 0x0300, kGroupOutput, "", {}, kEarlierAgainstLater,
     kUnitInput_v3, kByteAnalog, kPlainInput},
    {"Ostrel_23D382_v2", 0x23D382, 0x0200, kGroupOutput, R"(User name="T1")", kNumberOnly, kEarlierAgainstLater,
     kUnitInput, kWordAnalog, kPlainInputX},
};

std::vector<std::string> ChildNames(const VZelXmlNode* node)
{
  std::vector<std::string> names;
  for (int i = 0; node && i < node->GetChildCount(); ++i) names.push_back(node->GetChild(i)->GetName());
  return names;
}

VZelXmlNode* PhoneList(VZelXmlNode& configuration)
{
  VZelXmlNode* list = configuration.FindChild("Phones");
  return list ? list : configuration.FindChild("PhoneNumbers");
}

// The program's modules; the older layouts get frames that only stand in.
class RowPlan : public ::testing::TestWithParam<RowPlanCase>, public OlderFrameLogHolder {
protected:
  std::vector<ModuleClass> Modules()
  {
    DeviceFrameFactories frames;
    for (OlderFrameFactory* f :
         {&frames.kx2, &frames.kx4, &frames.kx6, &frames.kxterm, &frames.kxadc3, &frames.kxterms, &frames.kx4x,
          &frames.ostrel})
      *f = Fake();
    return DeviceModuleClasses(frames);
  }
  static VZelXmlNode& Configuration(DeviceRig& rig)
  {
    rig.controller->UpdateXml();
    return *rig.controller->GetXml().FindPath("configuration", false);
  }
};

TEST_P(RowPlan, RowsHoldTheUnitsElementsAndAFileLoadsAsItsWordPairsHold)
{
  const RowPlanCase& c = GetParam();
  DeviceRig rig(Modules());
  ASSERT_EQ(rig.New(c.type, c.version >> 8, c.version & 0xFF), CreateeepGoOn);
  VZelXmlNode& configuration = Configuration(rig);
  VZelXmlNode* output = configuration.FindPath(R"(DigitalOutputs/DigitalOutput[name=1])", false);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(ChildNames(output), c.outputElements);
  VZelXmlNode* phones = PhoneList(configuration);
  if (c.firstPhone.empty()) {
    EXPECT_EQ(phones, nullptr);
  } else {
    ASSERT_NE(phones, nullptr);
    ASSERT_EQ(phones->GetChildCount(), 8);
    EXPECT_EQ(phones->GetChild(0)->StartTag(), c.firstPhone);
    EXPECT_EQ(ChildNames(phones->GetChild(0)), c.phoneElements);
  }

  VZelXmlNode* input = configuration.FindPath(R"(DigitalInputs/DigitalInput[name=1])", false);
  EXPECT_EQ(ChildNames(input), c.inputElements);
  EXPECT_EQ(ChildNames(configuration.FindPath(R"(AnalogInputs/AnalogInput[name=1])", false)), c.analogElements);
  const char* const inputTexts[] = {"Name",      "StateL",    "StateH",   "StateX",
                                    "MessageLH", "MessageHL", "TextOnTransitionLH", "TextOnTransitionHL"};
  // In the device's code page.
  const char* const inputGiven[] = {"stav\xC8" "erpadlo", "Zav\xF8" "eno",    "Otev\xF8" "eno", "Dve\xF8" "e",
                                    "Poplach \xF8",       "Klid \x9E", "Poplach \xF8",      "Klid \x9E"};
  for (size_t t = 0; input && t < 8; ++t)
    if (VZelXmlNode* e = input->FindChild(inputTexts[t])) e->SetTextIn(inputGiven[t], kDeviceCodePage);

  const char* const words[] = {"Name", "StateL", "StateH", "Impulse", "ImpulseCommand"};
  // A command word takes no blank (a blank would refuse it whole); its reserved start goes.
  const char* const given[] = {"stavPump1", "ON", "ONE", "ONEX", "ONEX"};
  for (size_t w = 0; w < 5; ++w)
    if (VZelXmlNode* e = output->FindChild(words[w])) e->SetText(given[w]);
  DeviceRig loaded(Modules());
  ASSERT_TRUE(loaded.LoadXml(rig.controller->GetXml().SaveToString()));
  VZelXmlNode* back = Configuration(loaded).FindPath(R"(DigitalOutputs/DigitalOutput[name=1])", false);
  ASSERT_NE(back, nullptr);
  const auto text = [&](const char* element) {
    const VZelXmlNode* e = back->FindChild(element);
    return e ? e->GetText() : std::string();
  };
  const std::string pulse = text("Impulse") + text("ImpulseCommand");
  EXPECT_EQ((std::vector<std::string>{text("StateL"), text("StateH"), pulse}), c.loaded);
  EXPECT_EQ(text("Name"), c.outputElements.front() == "Name" ? "Pump1" : "");

  VZelXmlNode* inputBack = Configuration(loaded).FindPath(R"(DigitalInputs/DigitalInput[name=1])", false);
  // Every text the unit changed is reported at its element, and nothing else is.
  std::set<std::string> changed, reported;
  for (size_t w = 0; w < 5; ++w)
    if (const VZelXmlNode* e = back->FindChild(words[w]); e && e->GetText() != given[w]) changed.insert(e->GetPath());
  for (size_t t = 0; inputBack && t < 8; ++t) {
    bool lost = false;
    if (const VZelXmlNode* e = inputBack->FindChild(inputTexts[t]); e && e->GetTextIn(kDeviceCodePage, lost) != inputGiven[t])
      changed.insert(e->GetPath());
  }
  for (const TLoadProblem& p : loaded.controller->LoadProblems()) reported.insert(p.where);
  // Where the row has an input name, its "stavČerpadlo" is changed; the 08-D3-02 keeps its only text.
  if (std::find(c.inputElements.begin(), c.inputElements.end(), "Name") != c.inputElements.end()) {
    EXPECT_FALSE(changed.empty());
  }
  EXPECT_EQ(reported, changed);

  if (c.inputLoaded.empty()) {
    EXPECT_EQ(inputBack, nullptr);
    return;
  }
  ASSERT_NE(inputBack, nullptr);
  const auto inputText = [&](const char* element) {
    const VZelXmlNode* e = inputBack->FindChild(element);
    bool lost = false;
    return e ? e->GetTextIn(kDeviceCodePage, lost) : std::string();
  };
  EXPECT_EQ((std::vector<std::string>{inputText("Name"), inputText("StateL"), inputText("StateH"), inputText("StateX"),
                                      inputText("MessageLH") + inputText("TextOnTransitionLH"),
                                      inputText("MessageHL") + inputText("TextOnTransitionHL")}),
            c.inputLoaded);
}

INSTANTIATE_TEST_SUITE_P(Units, RowPlan, ::testing::ValuesIn(kRowPlanCases),
                         [](const auto& info) { return std::string(info.param.unit); });

} // namespace
} // namespace kxtest
