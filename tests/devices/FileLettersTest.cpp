// Texts of a file with letters the device's code page lacks, through the program's loaders: each such
// letter becomes the device's plain letter, the element is reported once with the letter, and the
// message quotes the file's text as it stands there in any interface language.
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"

#include "controller/ui/AppServices.h"
#include "devices/ui/DeviceFrames.h"

#include "foundation/Utf8Text.h"
#include "platform/CodePage.h"
#include "foundation/XmlUtils.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"
#include "platform/UiText.h"
#include "support/LanguageState.h"
#include "support/UnattendedWrite.h"
#include "DocumentPlace.h"

#include "controller/VUniModule.h"
#include "controller/ControllerRig.h"
#include "tools/devsim/DeviceSim.h"

namespace kxtest {
namespace {

constexpr int kNone = -1;

struct LetterRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* path;       // the element below the document's root
  const char* attribute;  // empty: the element's text
  const char* given;      // UTF-8
  const char* held;       // what the saved document says afterwards, UTF-8
  int kind;               // the one problem reported (TLoadProblem::TKind), kNone for none
  const char* letters;    // lpLetters: the letters named
};

void PrintTo(const LetterRow& r, std::ostream* out) { *out << r.name; }

// The program's modules with their page frames.
std::vector<ModuleClass> Modules()
{
  static AppServices services;
  return DeviceModuleClasses(ProgramDeviceFrames(services));
}

class FileLetters : public ::testing::TestWithParam<LetterRow> {
public:
  // The document of a new configuration of the row's type with the row's text in place.
  static std::string Document(const LetterRow& r)
  {
    DeviceRig rig(Modules());
    EXPECT_EQ(rig.New(r.type, r.major, r.minor), CreateeepGoOn);
    rig.controller->UpdateXml();
    VZelXmlNode& root = rig.controller->GetXml();
    VZelXmlNode* e = Element(root, r.path);
    // A user is one with a number.
    if (std::string(r.path).ends_with("]") && e->GetAttribute("phone").empty()) {
      e->SetAttribute("phone", "+420777000111", true);
      e->SetAttribute("code", "5555", true);
    }
    if (*r.attribute) e->SetAttributeW(r.attribute, Utf8ToWide(r.given), true);
    else e->SetTextIn(r.given, 65001);
    return root.SaveToString();
  }
  // The element of a path, made when missing; a last step "User[id=0]" is made with its key.
  static VZelXmlNode* Element(VZelXmlNode& root, const std::string& path) { return ElementAt(root, path); }
  static std::string Held(DeviceRig& rig, const LetterRow& r)
  {
    rig.controller->UpdateXml();
    VZelXmlNode* e = rig.controller->GetXml().FindPath(r.path, false);
    if (!e) return "(gone)";
    return *r.attribute ? WideToUtf8(e->GetAttributeW(r.attribute)) : e->GetTextUtf8();
  }
};

TEST_P(FileLetters, ReachTheDeviceAsItsPlainLettersAndAreToldOnce)
{
  const LetterRow& r = GetParam();
  const std::string xml = Document(r);
  DeviceRig rig(Modules());
  ASSERT_TRUE(rig.LoadXml(xml));
  EXPECT_EQ(Held(rig, r), r.held);
  const std::vector<TLoadProblem>& problems = rig.controller->LoadProblems();
  if (r.kind == kNone) {
    for (const TLoadProblem& p : problems) ADD_FAILURE() << p.where << " " << p.kind;
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(int(problems[0].kind), r.kind);
  EXPECT_NE(problems[0].where.find(std::string(r.path).substr(std::string(r.path).rfind('/') + 1)), std::string::npos)
      << problems[0].where;
  EXPECT_EQ(problems[0].text, r.given);
  EXPECT_EQ(problems[0].letters, r.letters);
}

constexpr uint32_t A4 = 0xA4D380, KX4 = 0x03D302, Term30 = 0x30D382, Adc19 = 0x19D382;

INSTANTIATE_TEST_SUITE_P(
    Texts, FileLetters,
    ::testing::Values(
        // Attributes of the user table.
        LetterRow{"UserNameCapital", A4, 2, 0, "configuration/UserList/User[id=0]", "name", "Åsa", "Asa",
                  TLoadProblem::lpLetters, "Å"},
        LetterRow{"UserNameSmall", A4, 2, 0, "configuration/UserList/User[id=0]", "name", "Håkan", "Hakan",
                  TLoadProblem::lpLetters, "å"},
        LetterRow{"UserNameCzech", A4, 2, 0, "configuration/UserList/User[id=0]", "name", "Jiří Dvořák",
                  "Jiří Dvořák", kNone, ""},
        LetterRow{"UserNameNoPlainLetter", A4, 2, 0, "configuration/UserList/User[id=0]", "name", "Åsa ✓", "",
                  TLoadProblem::lpValue, ""},
        // Composed first: the device holds "á" and "ř" as given decomposed.
        LetterRow{"UserNameComposed", A4, 2, 0, "configuration/UserList/User[id=0]", "name",
                  "Bra\xCC\x81na otevr\xCC\x8C" "ena", "Brána otevřena", kNone, ""},
        LetterRow{"UserPrefixAsGiven", A4, 2, 0, "configuration/UserList/User[id=0]", "prefix", "Straße A€B",
                  "Straße A€B", kNone, ""},
        // Element texts: an input name with its own fold rule, told once; an SMS text.
        LetterRow{"InputName", A4, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/Name", "",
                  "Håkan Öberg", "Hakan Oberg", TLoadProblem::lpPlain, "åÖ"},
        LetterRow{"SmsText", A4, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/ActionsLH/SMS/Text", "",
                  "på gården", "pa garden", TLoadProblem::lpLetters, "å"},
        LetterRow{"SmsTextAsGiven", A4, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/ActionsLH/SMS/Text", "",
                  "Straße Dveře A€B åsa", "Straße Dveře A€B asa", TLoadProblem::lpLetters, "å"},
        LetterRow{"SmsTextComposed", A4, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/ActionsLH/SMS/Text",
                  "", "Bra\xCC\x81na otevr\xCC\x8C" "ena", "Brána otevřena", kNone, ""},
        LetterRow{"InputNamePlain", A4, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/Name", "", "čep A€B",
                  "cep AEURB", TLoadProblem::lpPlain, "č€"},
        LetterRow{"StationNameSharpS", A4, 2, 0, "configuration/General/StationName", "", "Straße", "Strasse",
                  TLoadProblem::lpPlain, "ß"},
        // A PIN holds digits only: a letter in it refuses it whole, never "124".
        // A refused text names the characters its field cannot hold.
        LetterRow{"PinWithLetter", A4, 2, 0, "configuration/General/PIN", "", "12a4", "", TLoadProblem::lpValue, "a"},
        // So does a user's access code, as its cell refuses it.
        LetterRow{"UserCodeWithLetter", A4, 2, 0, "configuration/UserList/User[id=0]", "code", "12a4", "",
                  TLoadProblem::lpValue, ""},
        LetterRow{"UserCodeTooLong", A4, 2, 0, "configuration/UserList/User[id=0]", "code",
                  "123456789012345678901", "", TLoadProblem::lpValue, ""},
        // The L->H message of the analog units and terminals goes whole; the older units keep it
        // to plain letters as their other texts.
        // A letter the code page holds in a field that takes plain letters: told as the field's
        // rule, with the characters it changed.
        LetterRow{"OlderMessageLH", KX4, 1, 5, "configuration/DigitalInputs/DigitalInput[name=1]/TextOnTransitionLH",
                  "", "Dveře otevřeny", "Dvere otevreny", TLoadProblem::lpPlain, "ř"},
        LetterRow{"OlderMessageLHAll", KX4, 1, 5,
                  "configuration/DigitalInputs/DigitalInput[name=1]/TextOnTransitionLH", "", "Straße Dveře A€B åsa",
                  "Strasse Dvere AEURB asa", TLoadProblem::lpPlain, "åßř€"},
        LetterRow{"OlderMessageLHComposed", KX4, 1, 5,
                  "configuration/DigitalInputs/DigitalInput[name=1]/TextOnTransitionLH", "", "Bra\xCC\x81na",
                  "Brana", TLoadProblem::lpPlain, "á"},
        LetterRow{"OlderMessageLHLetter", KX4, 1, 5,
                  "configuration/DigitalInputs/DigitalInput[name=1]/TextOnTransitionLH", "", "på gården",
                  "pa garden", TLoadProblem::lpLetters, "å"},
        LetterRow{"OlderStateKeepsItsRule", KX4, 1, 5, "configuration/DigitalInputs/DigitalInput[name=1]/StateL", "",
                  "Dveře", "Dvere", TLoadProblem::lpPlain, "ř"},
        LetterRow{"OlderStationName", KX4, 1, 5, "configuration/General/InitStrings/StationName", "", "čep", "cep",
                  TLoadProblem::lpPlain, "č"},
        // A text not taken is told so alone, not also as one changed to plain letters.
        LetterRow{"OlderStationNoPlainLetter", KX4, 1, 5, "configuration/General/InitStrings/StationName", "", "Åsa ✓", "",
                  TLoadProblem::lpValue, ""},
        LetterRow{"TerminalMessageLH", Term30, 1, 0, "configuration/DigitalInputs/DigitalInput[name=1]/MessageLH", "",
                  "Dveře otevřeny", "Dveře otevřeny", kNone, ""},
        LetterRow{"AnalogUnitMessageLH", Adc19, 3, 0,
                  "configuration/DigitalInputs/DigitalInput[name=1]/TextOnTransitionLH", "", "Dveře otevřeny",
                  "Dveře otevřeny", kNone, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A .eep holds a field's bytes as the device does: a letter of the code page that the field's own
// rule takes as a plain letter is told as a document's is, by the field's element and its rule.
struct EepLetterRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* path;
  const char* given;    // UTF-8; the .eep holds it in the device's code page
  const char* held;     // the device's text after the load
  const char* letters;  // the letters named
};

void PrintTo(const EepLetterRow& r, std::ostream* out) { *out << r.name; }

class EepLetters : public ::testing::TestWithParam<EepLetterRow> {
public:
  // A new configuration's .eep with the row's text where the field stands.
  static std::string File(const EepLetterRow& r)
  {
    const std::string bytes = WideToCodePage(Utf8ToWide(r.given), 1250);
    std::string marker;
    for (size_t i = 0; marker.size() < bytes.size(); ++i) marker += "QZ"[i % 2];
    DeviceRig rig(Modules());
    EXPECT_TRUE(rig.LoadXml(FileLetters::Document({r.name, r.type, r.major, r.minor, r.path, "", marker.c_str(),
                                                   "", kNone, ""})));
    std::string file = rig.SaveEep();
    const size_t at = file.find(marker);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(file.find(marker, at + 1), std::string::npos);
    if (at != std::string::npos) file.replace(at, marker.size(), bytes);
    return file;
  }
};

TEST_P(EepLetters, APlainLetterFieldTellsItsRuleAsADocumentDoes)
{
  const EepLetterRow& r = GetParam();
  DeviceRig rig(Modules());
  ASSERT_TRUE(rig.LoadEep(File(r)));
  EXPECT_EQ(FileLetters::Held(rig, {r.name, r.type, r.major, r.minor, r.path, "", "", "", kNone, ""}), r.held);
  const std::vector<TLoadProblem>& problems = rig.controller->LoadProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, TLoadProblem::lpPlain);
  EXPECT_NE(problems[0].where.find(std::string(r.path).substr(std::string(r.path).rfind('/') + 1)), std::string::npos)
      << problems[0].where;
  EXPECT_EQ(problems[0].text, r.given);
  EXPECT_EQ(problems[0].letters, r.letters);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EepLetters,
    ::testing::Values(
        EepLetterRow{"StationName", 0xA4D380, 2, 0, "configuration/General/StationName", "Straße", "Strasse", "ß"},
        EepLetterRow{"InputName", 0xA4D380, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/Name", "čep",
                     "cep", "č"},
        EepLetterRow{"OlderStationName", 0x03D302, 1, 5, "configuration/General/InitStrings/StationName", "čep", "cep",
                     "č"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file's references decode whole, "&apos;" and numeric ones too; one that cannot be decoded keeps the
// value in force and is told with the text as the file writes it, never with a "?".
struct ReferenceRow {
  const char* name;
  const char* path;
  const char* attribute;  // empty: the element's text
  const char* raw;        // as the file writes it
  const char* held;       // UTF-8
  bool refused;
};

void PrintTo(const ReferenceRow& r, std::ostream* out) { *out << r.name; }

class FileReferences : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(FileReferences, DecodeWholeOrAreToldAsTheFileWritesThem)
{
  const ReferenceRow& r = GetParam();
  const LetterRow row{r.name, A4, 2, 0, r.path, r.attribute, "QZQZQZ", "", kNone, ""};
  std::string xml = FileLetters::Document(row);
  const size_t at = xml.find(row.given);
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, std::string(row.given).size(), r.raw);
  DeviceRig rig(Modules());
  rig.window.language.texts["LoadProblemUserCell"] = "User %1, column %2";
  ASSERT_TRUE(rig.LoadXml(xml));
  // As the window lists them, at once after the load.
  const std::string text = rig.controller->LoadProblemsText("heading");
  EXPECT_EQ(FileLetters::Held(rig, row), r.held);
  const std::vector<TLoadProblem>& problems = rig.controller->LoadProblems();
  if (!r.refused) {
    for (const TLoadProblem& p : problems) ADD_FAILURE() << p.where << " " << p.kind << " " << p.text;
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, TLoadProblem::lpValue);
  EXPECT_EQ(problems[0].text, r.raw);
  EXPECT_NE(text.find(std::string("\"") + r.raw + "\""), std::string::npos) << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  // A user whose name is refused is named by it as the file writes it, not as far as it decodes.
  if (std::string(r.attribute) == "name") {
    EXPECT_NE(text.find("User " + std::string(r.raw) + ", column"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FileReferences,
    ::testing::Values(
        ReferenceRow{"UserNameApos", "configuration/UserList/User[id=0]", "name", "Pat O&apos;Neil", "Pat O'Neil",
                     false},
        ReferenceRow{"UserNameNumeric", "configuration/UserList/User[id=0]", "name", "&#x10D;ern&#253; &#269;ap",
                     "\xC4\x8D" "ern\xC3\xBD \xC4\x8D" "ap", false},
        ReferenceRow{"UserNameUnknown", "configuration/UserList/User[id=0]", "name", "Pat O&rsquo;Neil", "", true},
        ReferenceRow{"UserNameNoCharacter", "configuration/UserList/User[id=0]", "name", "Pat&#0;", "", true},
        ReferenceRow{"SmsTextApos", "configuration/DigitalInputs/DigitalInput[name=1]/ActionsLH/SMS/Text", "",
                     "O&apos;Neil &#x10D;", "O'Neil \xC4\x8D", false},
        ReferenceRow{"SmsTextUnknown", "configuration/DigitalInputs/DigitalInput[name=1]/ActionsLH/SMS/Text", "",
                     "alarm &bogus; x", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A value an older unit's file gives that does not read is named as the unit's pages name it: the
// page's caption, the caption of the group the label stands under where it reads only there, and the
// label beside the field; or the page, the row's number as the page shows it and the column. Every
// word is looked up: a text the language lacks shows as its key.
struct PageWordsRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* path;
  const char* place;  // the line's place, in keys
};

void PrintTo(const PageWordsRow& r, std::ostream* out) { *out << r.name; }

class OlderPageWords : public ::testing::TestWithParam<PageWordsRow> {};

TEST_P(OlderPageWords, NameTheValueAsThePageDoes)
{
  const PageWordsRow& r = GetParam();
  std::string xml = FileLetters::Document({r.name, r.type, r.major, r.minor, r.path, "", "QZQZQZ", "", kNone, ""});
  const size_t at = xml.find("QZQZQZ");
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, 6, "x &bogus; y");
  DeviceRig rig(Modules());
  rig.window.language.texts = {{"LoadProblemPageField", "%1: %2"},
                               {"LoadProblemPageGroupField", "%1, %2: %3"},
                               {"LoadProblemPageRow", "%1 row %2"},
                               {"LoadProblemRowCell", "%1, column %2"}};
  ASSERT_TRUE(rig.LoadXml(xml));
  EXPECT_EQ(rig.controller->LoadProblemsText("heading"),
            std::string("heading\n") + r.place + " = \"x &bogus; y\": LoadProblemValue");
}

constexpr uint32_t kKx2 = 0x01DA02, kKx4 = 0x03D302, kKx6 = 0xA0D302, kTr08 = 0x08D302, kTerm30 = 0x30D382,
                   kTerm31 = 0x31D382, kAdc19 = 0x19D382, kAdc23 = 0x23D382;

INSTANTIATE_TEST_SUITE_P(
    Families, OlderPageWords,
    ::testing::Values(
        PageWordsRow{"Kx2Pin", kKx2, 2, 0, "configuration/General/InitStrings/PIN", "SheetGeneral: LabelPIN"},
        // The 01-DA numbers its rows from 0.
        PageWordsRow{"Kx2OutputName", kKx2, 2, 0, "configuration/DigitalOutputs/DigitalOutput[name=1]/Name",
                     "SheetDOuts row 0, column LabelDoutName"},
        PageWordsRow{"Kx4StationName", kKx4, 1, 5, "configuration/General/InitStrings/StationName",
                     "SheetGeneral: LabelStationName"},
        PageWordsRow{"Kx4InputName", kKx4, 1, 5, "configuration/DigitalInputs/DigitalInput[name=2]/Name",
                     "SheetDIns row 2, column LabelDinName"},
        PageWordsRow{"Kx6InputStateL", kKx6, 1, 0, "configuration/DigitalInputs/DigitalInput[name=1]/StateL",
                     "SheetDIns row 1, column LabelDinStateL"},
        PageWordsRow{"Tr08Sca", kTr08, 7, 0, "configuration/General/InitStrings/SCA", "SheetGeneral: LabelSCA"},
        PageWordsRow{"Term30Pin", kTerm30, 1, 0, "configuration/General/InitStrings/PIN", "SheetGeneral: LabelPIN"},
        PageWordsRow{"Adc19InputName", kAdc19, 2, 0, "configuration/DigitalInputs/DigitalInput[name=1]/Name",
                     "SheetDIns row 1, column LabelDinName"},
        // An event message by its group's caption and the caption of its check box.
        PageWordsRow{"Kx2NotAuthorized", kKx2, 2, 0, "configuration/General/InitStrings/TextNotAuthorized",
                     "SheetGeneral, GroupMsgSendOn: CheckNotAuthorized"},
        PageWordsRow{"Kx2DeviceOff", kKx2, 2, 0, "configuration/General/InitStrings/TextDeviceOff",
                     "SheetGeneral, GroupMsgSendOn: CheckSendOffMsg"},
        PageWordsRow{"Kx4NotAuthorized", kKx4, 1, 5, "configuration/General/InitStrings/TextNotAuthorized",
                     "SheetGeneral, GroupMsgSendOn: CheckNotAuthorized"},
        PageWordsRow{"Kx6MainPowerOn", kKx6, 1, 0, "configuration/General/InitStrings/TextMainPowerOn",
                     "SheetGeneral, LabelMainPwrKX6: CheckMainPwrOnKX6"},
        PageWordsRow{"Kx6DeviceOff", kKx6, 1, 0, "configuration/General/InitStrings/TextDeviceOff",
                     "SheetGeneral, LabelDevicePwrKX6: CheckSendOffMsgKX6"},
        PageWordsRow{"Term30SwitchOff", kTerm30, 1, 0, "configuration/General/InitStrings/MsgOnSwitchOff",
                     "SheetMsg: LabelSwitchOff"},
        PageWordsRow{"Tr08FaxPrefix", kTr08, 7, 0, "configuration/General/InitStrings/FaxPrefix",
                     "SheetGeneral: LabelFaxPrefix"},
        PageWordsRow{"Tr08DeviceCodeEnable", kTr08, 7, 0, "configuration/General/InitStrings/DeviceCodeEnable",
                     "SheetGeneral: CheckDeviceCode"},
        PageWordsRow{"Tr08CreditQuestion", kTr08, 7, 0, "configuration/General/Credit/Question",
                     "SheetGeneral, GroupBoxCredit: LabelCreditQuestion"},
        PageWordsRow{"Tr08CreditTestAfter", kTr08, 7, 0, "configuration/General/Credit/TestAfter",
                     "SheetGeneral, GroupBoxCredit: RBtnCreditTestEnable"},
        PageWordsRow{"Tr08BoundLow", kTr08, 7, 0, "configuration/General/Temperature/BoundLow",
                     "SheetTemp: LabelTempBoundLo"},
        // A transition's message and boxes by the caption heading their row and the column.
        PageWordsRow{"Tr08TemperatureMessage", kTr08, 7, 0, "configuration/General/Temperature/MessageTextMH",
                     "SheetTemp, LabelTempMH: LabelTempMess"},
        PageWordsRow{"Tr08TemperatureFax", kTr08, 7, 0,
                     "configuration/General/Temperature/Options/SendFaxOnTransitionHM",
                     "SheetTemp, LabelTempHM: CheckSendTempFaxHM"},
        PageWordsRow{"Tr08InputMessage", kTr08, 7, 0, "configuration/DigitalInputs/DigitalInput[name=3]/MessageLH",
                     "SheetDIns row 3, column LabelDinMessLH"},
        PageWordsRow{"Tr08InputDisplay", kTr08, 7, 0,
                     "configuration/DigitalInputs/DigitalInput[name=1]/SendToDisplay",
                     "SheetDIns row 1, column LabelDinNadisp"},
        // The page numbers the outputs from 1 as it does the inputs.
        PageWordsRow{"Tr08OutputPulse", kTr08, 7, 0,
                     "configuration/DigitalOutputs/DigitalOutput[name=1]/ImpulseCommand",
                     "SheetDOuts row 1, column LabelDoutImp"},
        PageWordsRow{"Term31Language", kTerm31, 2, 0, "configuration/General/InitStrings/KXLanguage",
                     "SheetGeneral: LabelKXLanguage"},
        PageWordsRow{"Term31GprsApn", kTerm31, 3, 0, "configuration/General/InitStrings/GprsApn",
                     "SheetGeneral: LabelGprsApn"},
        // The analog units' pages label the station apart.
        PageWordsRow{"Adc19StationName", kAdc19, 2, 0, "configuration/General/InitStrings/StationName",
                     "SheetGeneral: LabelADC3StationName"},
        PageWordsRow{"Adc23Pin", kAdc23, 2, 0, "configuration/General/InitStrings/PIN", "SheetGeneral: LabelOstrelPIN"},
        PageWordsRow{"Adc19SwitchOn", kAdc19, 2, 0, "configuration/General/InitStrings/MsgOnSwitchOn",
                     "SheetMsg, CheckSwitchReport: LabelADC3MsgOn"}),
    [](const auto& info) { return std::string(info.param.name); });

// A call-pulse output in the file of a type whose user table keeps none is told as the user tree
// and a conversion name it: the user and the output, never the attribute's path.
struct CallPulseRow {
  const char* name;
  uint32_t type;
  int major;
};

void PrintTo(const CallPulseRow& r, std::ostream* out) { *out << r.name; }

class FileCallPulse : public ::testing::TestWithParam<CallPulseRow> {};

TEST_P(FileCallPulse, IsToldByTheUserAndTheOutput)
{
  const CallPulseRow& r = GetParam();
  DeviceRig rig(Modules());
  ASSERT_EQ(rig.New(r.type, r.major, 0), CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  for (const char* id : {"0", "1"}) {
    VZelXmlNode* user = FileLetters::Element(root, std::string("configuration/UserList/User[id=") + id + "]");
    user->SetAttribute("name", "AU0N", true);
    user->SetAttribute("phone", std::string("+42060111100") + id, true);
  }
  FileLetters::Element(root, "configuration/UserList/User[id=1]")->SetAttribute("prozvoneni", "$05", true);
  DeviceRig back(Modules());
  back.window.language.texts = {{"NotCarriedUser", "User %1"},
                                {"NotCarriedField_CallPulse", "pulse on call"},
                                {"LoadProblemElement", "not used"}};
  ASSERT_TRUE(back.LoadXml(root.SaveToString()));
  const std::string text = back.controller->LoadProblemsText("heading");
  // Two users of one name: the one meant is told by the phone.
  EXPECT_EQ(text, "heading\nUser AU0N (+420601111001): pulse on call DOut 6: not used");
}

INSTANTIATE_TEST_SUITE_P(Types, FileCallPulse,
                         ::testing::Values(CallPulseRow{"A4", 0xA4D380, 2}, CallPulseRow{"A8", 0xA8D380, 2},
                                           CallPulseRow{"A0v2", 0xA0D302, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The message quotes the file's text as the file holds it, also where the interface's code page
// lacks its letters, and names the letter with the one the device holds.
TEST(FileLettersMessage, QuotesTheFileAsGivenInEveryLanguage)
{
  LanguageState language;
  for (int codePage : {1250, 1252}) {
    platform::SetUiCodePage(codePage);
    DeviceRig rig(Modules());
    ASSERT_EQ(rig.New(A4, 2, 0), CreateeepGoOn);
    rig.controller->UpdateXml();
    VZelXmlNode& root = rig.controller->GetXml();
    for (const auto& [id, name] : {std::pair{"0", u"Åsa Dvořák"}, std::pair{"1", u"Jiří ✓"}}) {
      VZelXmlNode* user = FileLetters::Element(root, std::string("configuration/UserList/User[id=") + id + "]");
      user->SetAttribute("phone", std::string("+42077700011") + id, true);
      user->SetAttributeW("name", name, true);
    }
    const std::string xml = root.SaveToString();
    DeviceRig back(Modules());
    back.window.language.texts["LoadProblemLetters"] = "letters: %1";
    ASSERT_TRUE(back.LoadXml(xml));
    const QString text = platform::UiToQString(back.controller->LoadProblemsText("heading"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\"Åsa Dvořák\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("letters: Å → A\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("\"Jiří ✓\""))) << text.toStdString();
    EXPECT_FALSE(text.contains('?')) << text.toStdString();
  }
}

// The unattended write of a file meets the same rule with its true reason: a text written decomposed
// reaches the device composed; a letter in a field that takes plain letters ends the run before
// anything is written, saying so rather than that the device cannot hold it.
TEST(FileLettersUnattended, ComposedTextIsWrittenAndAPlainFieldNamesItsRule)
{
  const char* const sms = "configuration/DigitalInputs/DigitalInput[name=1]/ActionsLH/SMS/Text";
  const char* const name = "configuration/DigitalInputs/DigitalInput[name=1]/Name";
  const UnattendedWrite composed = WriteUnattended(
      {"--type", "A4-D3-80"},
      FileLetters::Document({"", A4, 2, 0, sms, "", "Bra\xCC\x81na otevr\xCC\x8C" "ena", "", kNone, ""}),
      "composed.xml", "en_US.UTF-8");
  EXPECT_EQ(composed.exitCode, ExitSuccess) << composed.errors.toStdString();
  EXPECT_TRUE(composed.memory.contains("Br\xE1na otev\xF8" "ena"));
  const UnattendedWrite plain = WriteUnattended(
      {"--type", "A4-D3-80"}, FileLetters::Document({"", A4, 2, 0, name, "", "čep", "", kNone, ""}), "plain.xml",
      "en_US.UTF-8");
  EXPECT_EQ(plain.exitCode, ExitFailure);
  EXPECT_TRUE(plain.errors.contains("takes plain letters only")) << plain.errors.toStdString();
  EXPECT_TRUE(plain.errors.contains("\xC4\x8D \xE2\x86\x92 c")) << plain.errors.toStdString();  // "č → c"
  EXPECT_FALSE(plain.errors.contains("cannot hold")) << plain.errors.toStdString();
  EXPECT_FALSE(plain.memory.contains("cep"));
  // The same bytes in a .eep: the same line, nothing written.
  const UnattendedWrite eep = WriteUnattended(
      {"--type", "A4-D3-80"}, EepLetters::File({"", A4, 2, 0, name, "čep", "", ""}), "plain.eep", "en_US.UTF-8");
  EXPECT_EQ(eep.exitCode, ExitFailure);
  EXPECT_TRUE(eep.errors.contains("takes plain letters only")) << eep.errors.toStdString();
  EXPECT_FALSE(eep.memory.contains("cep"));
}

// A .eep text holding a NUL or another control character: the run ends with 2 before it writes, and
// its line on standard error is whole, the characters shown as their codes.
TEST(FileLettersUnattended, AControlCharacterInAnEepTextIsShownWholeOnTheLine)
{
  const char* const name = "configuration/General/StationName";
  std::string file = EepLetters::File({"", A4, 2, 0, name, "QZQZQZQ", "", ""});
  const size_t at = file.find("QZQZQZQ");
  ASSERT_NE(at, std::string::npos);
  file.replace(at, 7, std::string("ab\0cd\x1B" "e", 7));
  const UnattendedWrite run = WriteUnattended({"--type", "A4-D3-80"}, file, "nul.eep", "en_US.UTF-8");
  EXPECT_EQ(run.exitCode, ExitFailure);
  EXPECT_FALSE(run.errors.contains('\0')) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("ab\\x00cd\\x1be")) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("Nothing was written")) << run.errors.toStdString();
  EXPECT_FALSE(run.memory.contains(QByteArray("cd\x1B" "e", 4)));
}

// A user's access code with a letter ends an unattended write before it connects, saying why; the
// device never holds it.
TEST(FileLettersUnattended, AUserCodeWithALetterEndsTheRunUnwritten)
{
  const UnattendedWrite run = WriteUnattended(
      {"--type", "A4-D3-81"},
      FileLetters::Document({"", 0xA4D381, 2, 0, "configuration/UserList/User[id=0]", "code", "12a4", "", kNone, ""}),
      "code.xml", "en_US.UTF-8");
  EXPECT_EQ(run.exitCode, ExitFailure);
  EXPECT_TRUE(run.errors.contains("\"12a4\": the field takes digits only")) << run.errors.toStdString();
  EXPECT_FALSE(run.memory.contains("12a4"));
}

// A device's memory holding a text its field's rule changes (and, for an analog unit, a level its
// thresholds' rules move): a read tells the user as a load of the same bytes from an .eep does, the
// message window naming the port, an unattended run in its output; the mirror stays what the device
// holds.
struct DeviceReadRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* given;    // the station's name, UTF-8; the device holds it in its code page
  int levelAt;          // image offset of a level given 255, or kNone
  const char* moved;    // the change line told for it, or none
};

void PrintTo(const DeviceReadRow& r, std::ostream* out) { *out << r.name; }

struct ReadTold {
  std::vector<TLoadProblem> problems;
  std::vector<std::string> changes;
  std::vector<std::string> messages;
  std::vector<int> exitCodes;
  std::string output;
};

std::vector<std::string> Problems(const std::vector<TLoadProblem>& list)
{
  std::vector<std::string> lines;
  for (const TLoadProblem& p : list) lines.push_back(std::to_string(p.kind) + " " + p.where + " " + p.text + " " + p.letters);
  return lines;
}

class DeviceReadNotes : public ::testing::TestWithParam<DeviceReadRow> {
public:
  static ReadTold Read(const DeviceReadRow& r, const std::vector<uint8_t>& image, bool unattended)
  {
    devsim::DeviceConfig device;
    device.type = r.type;
    device.version = uint16_t(r.major << 8 | r.minor);
    device.memorySize = 2048;
    ControllerRig<devsim::DeviceSim> rig(device, Modules());
    rig.window.unattended = unattended;
    rig.window.language.texts["LevelMoved"] = "%1 moved";
    rig.window.language.texts["ReadProblems"] = "Device on %1:";
    std::fill(rig.device.memory.begin(), rig.device.memory.end(), uint8_t(0xFF));
    std::copy(image.begin(), image.end(), rig.device.memory.begin());
    if (unattended) ::testing::internal::CaptureStdout();
    rig.controller->Read();
    // An unattended run ends with its exit code, the window's with the result's message.
    const bool ended = rig.RunUntil([&] {
      if (unattended) return !rig.window.exitCodes.empty();
      return !rig.messages.messages.empty() && rig.messages.messages.back().text.rfind("EepRead", 0) == 0;
    }, 60000);
    ReadTold told;
    if (unattended) told.output = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ended);
    told.problems = rig.controller->LoadProblems();
    told.changes = rig.controller->LoadChanges();
    told.messages = rig.messages.Texts();
    told.exitCodes = rig.window.exitCodes;
    const VConfigByteArray& held = rig.controller->GetImage();
    for (size_t a = 0; a < image.size(); ++a) EXPECT_EQ(held.GetMirrorByte(int(a)), image[a]) << a;
    return told;
  }
};

TEST_P(DeviceReadNotes, AreToldAsTheLoadOfItsBytesTellsThem)
{
  const DeviceReadRow& r = GetParam();
  // Laid out as the device would hold it, check sums and all: a value set goes in before any rule.
  const std::string held = WideToCodePage(Utf8ToWide(r.given), 1250);
  std::string file;
  {
    DeviceRig made(Modules());
    ASSERT_EQ(made.New(r.type, r.major, r.minor), CreateeepGoOn);
    made.controller->CurrentModule()->StationName->SetValue(held);
    file = made.SaveEep();
  }
  ASSERT_NE(file.find(held + '\0'), std::string::npos);
  // The file's header, then the image.
  constexpr size_t kHeader = 14;
  if (r.levelAt != kNone) file[kHeader + size_t(r.levelAt)] = char(0xFF);
  const std::vector<uint8_t> image(file.begin() + kHeader, file.end());
  std::vector<TLoadProblem> loaded;
  std::vector<std::string> loadedChanges;
  {
    DeviceRig rig(Modules());
    rig.window.language.texts["LevelMoved"] = "%1 moved";
    ASSERT_TRUE(rig.LoadEep(file));
    loaded = rig.controller->LoadProblems();
    loadedChanges = rig.controller->LoadChanges();
  }
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].text, r.given);
  const std::vector<std::string> moved = r.moved ? std::vector<std::string>{r.moved} : std::vector<std::string>{};
  EXPECT_EQ(loadedChanges, moved) << (loadedChanges.empty() ? "" : loadedChanges[0]);

  const ReadTold window = Read(r, image, false);
  EXPECT_EQ(Problems(window.problems), Problems(loaded));
  EXPECT_EQ(window.changes, moved);
  ASSERT_EQ(window.messages.size(), r.moved ? 3u : 2u);
  if (r.moved) {
    EXPECT_EQ(window.messages[0], std::string("LoadChanges\n") + r.moved);
  }
  const std::string& problems = window.messages[window.messages.size() - 2];
  EXPECT_EQ(problems.rfind("Device on FAKE:\n", 0), 0u) << problems;
  EXPECT_NE(problems.find(platform::Utf8ToUi(std::string("\"") + r.given + "\"")), std::string::npos) << problems;
  EXPECT_EQ(window.messages.back(), "EepReadOK");

  const ReadTold unattended = Read(r, image, true);
  EXPECT_EQ(Problems(unattended.problems), Problems(loaded));
  EXPECT_NE(unattended.output.find(platform::UiToConsole(problems)), std::string::npos) << unattended.output;
  EXPECT_EQ(unattended.messages, std::vector<std::string>{});
  EXPECT_EQ(unattended.exitCodes, std::vector<int>{ExitSuccess});
}

INSTANTIATE_TEST_SUITE_P(
    Families, DeviceReadNotes,
    ::testing::Values(
        DeviceReadRow{"A4StationName", 0xA4D380, 2, 0, "Straße", kNone, nullptr},
        // Input 1's low/middle level: the 64-byte header, 86 bytes into the options.
        DeviceReadRow{"OstrelStationAndLevel", 0x23D382, 1, 7, "čep", 64 + 86, "configuration/AnalogInputs/AnalogInput[name=1]/Level1 moved"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
