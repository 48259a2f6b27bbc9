/*
 * Checks the wizard's functions that work without its window, from reading the command line to
 * starting the configuration tool. Rules that need many examples run from tables, one row for a
 * test. The filling tests parse a small document with Document, let FillConfiguration change that
 * tree in place, read the nodes back and in places save and parse it again to prove the escaping.
 * The starting test runs a real shell and changes the signal handling of the whole process, so it
 * sets the default back before its first fatal check.
 */
#include "foundation/XmlUtils.h"
#include "platform/SaveFile.h"
#include "support/RunUntil.h"
#include "wizard/WizardConfiguration.h"
#include "support/CardNumbers.h"
#include "wizard/WizardDevices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sstream>
#include <thread>

using namespace wizard;

namespace {

struct CommandLineCase {
  std::vector<std::string> params;
  const char* deviceId;
  // True goes with the default device B5_12_F0_A, but that id alone does not prove it:
  // "/DEV=B5_12_F0" gives the same id with false.
  bool noDeviceGiven;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, NamesTheDevice)
{
  const CommandLineDevice d = DeviceFromCommandLine(GetParam().params);
  EXPECT_EQ(d.deviceId, GetParam().deviceId);
  EXPECT_EQ(d.noDeviceGiven, GetParam().noDeviceGiven);
}

// The last /DEV= decides, even if it is unknown: KXA7 followed by KX99 gives the default device
// and the warning flag, not KXA7. An empty value counts as no device, and /DEVICE= is not the
// switch, because the equals sign must follow DEV directly.
INSTANTIATE_TEST_SUITE_P(
    Wizard, CommandLine,
    testing::Values(CommandLineCase{{"/DEV=kxa7exp"}, "A4_D3_81", false},
                    CommandLineCase{{}, "B5_12_F0_A", true},
                    CommandLineCase{{"C:\\file.xml"}, "B5_12_F0_A", true},
                    CommandLineCase{{"/dev=KX8", "/DEV=a4_d3_80"}, "A4_D3_80", false},
                    CommandLineCase{{"/DEV=KXA7", "/DEV=KX99"}, "B5_12_F0_A", true},
                    CommandLineCase{{"/DEV=KX9-T"}, "B5_12_F0_T", false},
                    CommandLineCase{{"/DEV=b5_12_f0_d"}, "B5_12_F0_D", false},
                    CommandLineCase{{"/DEV=KXA7X"}, "A4_D3_81", false},
                    CommandLineCase{{"/DEV=KXA8"}, "A8_D3_81", false},
                    CommandLineCase{{"/DEV="}, "B5_12_F0_A", true},
                    CommandLineCase{{"/DEVICE=KXA7"}, "B5_12_F0_A", true},
                    // The family without its variant: the first variant, without the warning.
                    CommandLineCase{{"/DEV=B5_12_F0"}, "B5_12_F0_A", false}));

TEST(WizardDevices, ListEntriesAndIdsGoBothWays)
{
  const char* const ids[] = {"B5_12_F0_A", "B5_12_F0_D", "B5_12_F0_T", "A8_D3_80", "A8_D3_81", "A4_D3_80", "A4_D3_81"};
  ASSERT_EQ(Devices().size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(DeviceListIndex(ids[i]), i);
    EXPECT_EQ(DeviceIdOfListIndex(i), ids[i]);
  }
  EXPECT_STREQ(Devices()[6].listEntry, "KXA7+KXA7EXP");
  // An index outside 0 to 6 gives A4_D3_80, which is entry 5 and not the default device of the
  // command line.
  EXPECT_EQ(DeviceIdOfListIndex(-1), "A4_D3_80");
  EXPECT_EQ(DeviceIdOfListIndex(7), "A4_D3_80");
  // A family name without its variant is no list entry, although the command line accepts it.
  EXPECT_EQ(DeviceListIndex("B5_12_F0"), -1);
}

// At most 20 digits are taken and the leading plus is not counted: "+12345678901234567890" passes
// and one digit more fails. A single digit is enough; a number without one is refused.
TEST(WizardDevices, PhoneNumbers)
{
  // What the configuration tool cleans (blanks, dashes, dots, slashes, brackets, "00") is taken.
  for (const char* good : {"+420123", " 777000111 ", "0", "+ 1", "420 123", "-1",
                           "+420 777-111 222", "(0042) 0.777/111", "+12345678901234567890"})
    EXPECT_TRUE(PhoneNumberAccepted(good)) << good;
  // "*" and "#" after a digit begin an extension.
  for (const char* bad : {"+", "   ", "", "++420", "12a", "- ()", "+123456789012345678901", "777,1", "*#", "+4*#0"})
    EXPECT_FALSE(PhoneNumberAccepted(bad)) << bad;
  // What a refusal names: each character besides them once, in order; none where only the length or
  // an empty number is at fault.
  EXPECT_EQ(PhoneNumberRefusedCharacters("12a4"), "a");
  // The first plus is allowed, so only the second is named; the semicolon occurs twice and is
  // named once.
  EXPECT_EQ(PhoneNumberRefusedCharacters("++420 7;7;7"), "+;");
  EXPECT_EQ(PhoneNumberRefusedCharacters("(0)777 111-222"), "");
  EXPECT_EQ(PhoneNumberRefusedCharacters(" "), "");
}

// Numbers as cards print them: the wizard takes what the configuration tool keeps and names what
// it refuses, whole characters.
class WizardCardNumbers : public ::testing::TestWithParam<kxtest::CardNumber> {};

TEST_P(WizardCardNumbers, KeptOrRefusedByTheToolsRule)
{
  // Each row ties three functions together: acceptance, the named characters and the fault have to
  // agree, or the wizard could refuse a number and give the wrong reason.
  const kxtest::CardNumber& c = GetParam();
  EXPECT_EQ(PhoneNumberAccepted(c.given), c.fault == PhoneFault::None);
  EXPECT_EQ(PhoneNumberRefusedCharacters(c.given), c.named);
  // The red line gives the same reason as the configuration tool.
  EXPECT_EQ(PhoneNumberFault(c.given), c.fault);
}

INSTANTIATE_TEST_SUITE_P(Table, WizardCardNumbers, ::testing::ValuesIn(kxtest::kCardNumbers),
                         [](const auto& info) { return kxtest::CardNumberName(info.param); });

TEST(WizardDevices, AccessCodes)
{
  EXPECT_TRUE(AccessCodeAccepted("12345678901234567890"));
  EXPECT_TRUE(AccessCodeAccepted(" 1234 "));
  EXPECT_FALSE(AccessCodeAccepted("123456789012345678901"));
  EXPECT_FALSE(AccessCodeAccepted("12a4"));
  EXPECT_FALSE(AccessCodeAccepted(""));
  EXPECT_FALSE(AccessCodeAccepted("  "));
  EXPECT_EQ(FirstUserCodeOf("1234"), "1234");
  // Stricter than AccessCodeAccepted: a blank in front, as in " 12", is enough to fall back to
  // 9573 instead of being trimmed.
  for (const char* bad : {"", "12a", " 12", "123456789012345678901"}) EXPECT_EQ(FirstUserCodeOf(bad), "9573") << bad;
}

TEST(WizardDevices, PlaceholdersAreReplacedOnceLeftToRight)
{
  // The inserted text holds the placeholder itself, so the search has to go on behind it; starting
  // again from the front would find it for ever.
  EXPECT_EQ(ReplacePlaceholder("a%X%b%X%", "%X%", "<%X%>"), "a<%X%>b<%X%>");
  EXPECT_EQ(ReplacePlaceholder("%X%%X%", "%X%", ""), "");
  EXPECT_EQ(FillExamplePlaceholders("%ACODE% OUT1 from %PHONE%, %ACODE%", " 1234 ", "+420123 "),
            "1234 OUT1 from +420123, 1234");
}

// Czech (0x0405) leads to the CSY templates; English (0x0809) and Swedish (0x041D) share the ENU
// ones.
TEST(WizardDevices, TemplateByLanguage)
{
  EXPECT_EQ(TemplateResourceName(0x0405, "A4_D3_80"), "CSY_A4_D3_80");
  EXPECT_EQ(TemplateResourceName(0x0809, "A4_D3_80"), "ENU_A4_D3_80");
  EXPECT_EQ(TemplateResourceName(0x041D, "B5_12_F0_T"), "ENU_B5_12_F0_T");
}

std::unique_ptr<VZelXmlNode> Document(const std::string& text)
{
  std::istringstream in(text);
  return VZelXmlNode::CreateFromStream(in, 0);
}

TEST(WizardFill, FillsTheFirstUserAndTheInputs)
{
  std::string inputs;
  // Input 1 starts as False and the others as True, while the answers below want 1, 3 and 8 on. So
  // input 1 has to be switched on, 2 and 4 to 7 off, and 3 and 8 stay, which shows that values are
  // set both ways.
  for (int n = 1; n <= 8; ++n)
    inputs += "<DigitalInput name=\"" + std::to_string(n) + "\"><InStateMessage>" + (n == 1 ? "False" : "True") +
              "</InStateMessage><ActionsLH/></DigitalInput>";
  auto doc = Document("<?xml version=\"1.0\" encoding=\"UTF-8\"?><EEPROMmap><configuration><UserLists><UsersNotify>"
                      "<User id=\"0\" x-name=\"x\"/><User id=\"1\" x-name=\"y\"/></UsersNotify></UserLists><UserList>"
                      "<User id=\"0\" name=\"x\"/><User id=\"1\" name=\"y\"/></UserList><DigitalInputs>" +
                      inputs + "</DigitalInputs><Events><SMS><User id=\"0\" x-name=\"x\"/></SMS></Events>"
                      "</configuration></EEPROMmap>");
  // FillConfiguration neither checks nor cleans: PhoneNumberAccepted refuses "+4*#0" and the form
  // would trim the code, yet both must arrive here unchanged. The name carries characters that XML
  // has to escape.
  Answers a{QString::fromUtf8("+4*#0"), QString::fromUtf8("Žluťoučký kůň <&\">"), " 1234", {}, {}};
  a.inputs = {true, false, true, false, false, false, false, true};
  const FillResult r = FillConfiguration(*doc, a);
  EXPECT_TRUE(r.userFound);
  EXPECT_TRUE(r.inputsFound);
  EXPECT_EQ(r.inputsMissing, 0);
  VZelXmlNode* user = doc->FindPath("configuration/UserList/User", false);
  EXPECT_EQ(user->GetAttributeW("phone"), u"+4*#0");
  EXPECT_EQ(QString::fromStdU16String(user->GetAttributeW("name")), QString::fromUtf8("Žluťoučký kůň <&\">"));
  EXPECT_EQ(user->GetAttributeW("code"), u" 1234");
  EXPECT_EQ(doc->FindPath("configuration/UserList", false)->GetChild(1)->GetAttributeW("name"), u"y");
  // The lists and actions naming the first user name it as renamed; the others keep theirs.
  VZelXmlNode* notify = doc->FindPath("configuration/UserLists/UsersNotify", false);
  EXPECT_EQ(QString::fromStdU16String(notify->GetChild(0)->GetAttributeW("x-name")), QString::fromUtf8("Žluťoučký kůň <&\">"));
  EXPECT_EQ(notify->GetChild(1)->GetAttributeW("x-name"), u"y");
  EXPECT_EQ(QString::fromStdU16String(doc->FindPath("configuration/Events/SMS/User", false)->GetAttributeW("x-name")),
            QString::fromUtf8("Žluťoučký kůň <&\">"));
  VZelXmlNode* list = doc->FindPath("configuration/DigitalInputs", false);
  for (int n = 1; n <= 8; ++n) {
    VZelXmlNode* input = list->GetChild(n - 1);
    // ActionsLH has no Enabled attribute in the source text, so filling has to add it. Both places
    // follow the same answer, inputs[n - 1] for input n.
    EXPECT_EQ(input->FindChild("InStateMessage")->GetRawText(), a.inputs[size_t(n - 1)] ? "True" : "False");
    EXPECT_EQ(input->FindChild("ActionsLH")->GetAttribute("Enabled"), a.inputs[size_t(n - 1)] ? "1" : "0");
  }
  // What was written reads back the same.
  auto again = Document(doc->SaveToString());
  EXPECT_EQ(QString::fromStdU16String(again->FindPath("configuration/UserList/User", false)->GetAttributeW("name")),
            QString::fromUtf8("Žluťoučký kůň <&\">"));
}

TEST(WizardFill, ATemplateWithoutUserOrInputsIsFilledAsFarAsItGoes)
{
  auto noUser = Document("<?xml version=\"1.0\"?><EEPROMmap><configuration><DigitalInputs>"
                         "<DigitalInput name=\"2\"><ActionsLH/></DigitalInput><DigitalInput name=\"01\"/>"
                         "</DigitalInputs></configuration></EEPROMmap>");
  Answers a{"1", "n", "2", {}, {}};
  a.inputs[1] = true;
  FillResult r = FillConfiguration(*noUser, a);
  EXPECT_FALSE(r.userFound);
  EXPECT_TRUE(r.inputsFound);
  // "01" is not input 1: the name must be written exactly.
  EXPECT_EQ(r.inputsMissing, 7);
  EXPECT_EQ(noUser->FindPath("configuration/DigitalInputs", false)->GetChild(0)->FindChild("ActionsLH")->GetAttribute("Enabled"),
            "1");
  // With neither list there is nothing to fill; the call reports this by its flags and leaves the
  // decision to the caller.
  auto nothing = Document("<?xml version=\"1.0\"?><EEPROMmap><configuration/></EEPROMmap>");
  r = FillConfiguration(*nothing, a);
  EXPECT_FALSE(r.userFound);
  EXPECT_FALSE(r.inputsFound);
}

// The texts the configuration tool sets by its language go to their places in the template, a node's
// text or an attribute's value, escaped; a place the document lacks is counted, and the rest stands.
TEST(WizardFill, LanguageTextsGoToTheirPlaces)
{
  const std::string input = "<Name>BatNab</Name><StatesEvents x-Count=\"2\"><State Name=\"Low\"/>"
                            "<Transition level=\"1\"/><State Name=\"OK\"/></StatesEvents>";
  const std::string text = "<?xml version=\"1.0\"?><EEPROMmap><configuration><AnalogInputs><AnalogInput name=\"1\">" +
                           input + "</AnalogInput><AnalogInput name=\"2\">" + input +
                           "</AnalogInput></AnalogInputs></configuration></EEPROMmap>";
  auto doc = Document(text);
  // Each step is a name and a number from 0 among siblings of that name; "@" adds an attribute.
  // AnalogInput#1 is therefore the second input, and State#1 below is the third child of its
  // parent, because the Transition between the states is not counted.
  const std::string battery = "configuration#0/AnalogInputs#0/AnalogInput#1/";
  Answers a{"1", "n", "2", {}, {}};
  a.languageTexts = {{battery + "Name#0", "Batteriladdning"},
                     {battery + "StatesEvents#0/State#0@Name", QString::fromUtf8("Urladdat <&>")},
                     {battery + "StatesEvents#0/State#1@Name", "Fin"},
                     {"configuration#0/AnalogInputs#0/AnalogInput#2/Name#0", "none"},
                     {"configuration/AnalogInputs#0", "no number"},
                     {"configuration#0/AnalogInputs#0/AnalogInput#-1/Name#0", "below"}};
  // Missing are AnalogInput#2 in a list of two, the step without a number and the step with -1.
  // The three texts for the second input are still written.
  EXPECT_EQ(FillConfiguration(*doc, a).textsMissing, 3);
  auto again = Document(doc->SaveToString());
  VZelXmlNode* inputs = again->FindPath("configuration/AnalogInputs", false);
  VZelXmlNode* filled = inputs->GetChild(1);
  EXPECT_EQ(filled->FindChild("Name")->GetTextUtf8(), "Batteriladdning");
  VZelXmlNode* states = filled->FindChild("StatesEvents");
  EXPECT_EQ(QString::fromStdU16String(states->GetChild(0)->GetAttributeW("Name")), QString::fromUtf8("Urladdat <&>"));
  EXPECT_EQ(states->GetChild(1)->GetAttributeW("level"), u"1");
  EXPECT_EQ(states->GetChild(2)->GetAttributeW("Name"), u"Fin");
  EXPECT_EQ(inputs->GetChild(0)->FindChild("Name")->GetTextUtf8(), "BatNab");
  // Without texts the template's stand.
  auto untouched = Document(text);
  FillConfiguration(*untouched, Answers{"1", "n", "2", {}, {}});
  // Compared with a saved copy of the same source and not with the source text, so what loading
  // and saving do to the layout plays no part.
  EXPECT_EQ(untouched->SaveToString(), Document(text)->SaveToString());
}

TEST(WizardStart, OneArgumentWithoutQuotingGames)
{
  // The path is one list element, so blanks and quotes in it are passed on without escaping; for
  // writing, the switch is joined to it in the same element.
  EXPECT_EQ(ToolArguments("/home/a b/\"x\".xml", false), QStringList{"/home/a b/\"x\".xml"});
  EXPECT_EQ(ToolArguments("/home/a b/x.xml", true), QStringList{"/write2=/home/a b/x.xml"});
}

// The wizard handles SIGXFSZ from its start, so that its saves fail under a file-size limit rather
// than end it; the configuration tool it starts gets the signal as the system sets it, and the
// wizard's language in its environment; the wizard's own handling never changes meanwhile (its other
// threads may write).
TEST(WizardStart, TheToolStartsWithTheSystemsFileSizeSignalAndTheWizardsLanguage)
{
  QTemporaryDir dir;
  const QString status = dir.filePath("status");
  platform::LetWritesPastTheSizeLimitFail();
  struct sigaction own {};
  sigaction(SIGXFSZ, nullptr, &own);
  std::atomic<bool> starting{true};
  std::atomic<int> changes{0};
  // A swap put back before Start returns would not show in the later comparison, so a second
  // thread samples the handling while the start runs.
  std::thread watcher([&] {
    while (starting) {
      struct sigaction seen {};
      sigaction(SIGXFSZ, nullptr, &seen);
      if (seen.sa_handler != own.sa_handler) ++changes;
    }
  });
  DetachedStarter starter;
  // The shell takes the argument after the script as $0, here the status path. It writes to a
  // .part file and renames it, so the file appears under its final name only when both lines are
  // in it.
  const bool started = starter.Start(
      "/bin/sh",
      {"-c", "{ echo \"$KXINIT_LANGUAGE\"; grep '^SigIgn:' /proc/self/status; } > \"$0.part\" && mv \"$0.part\" \"$0\"", status},
      ToolEnvironment(0x041D));
  // The thread is joined before any fatal check: leaving the test with a joinable thread would end
  // the program.
  starting = false;
  watcher.join();
  struct sigaction now {};
  sigaction(SIGXFSZ, nullptr, &now);
  // Put back before the assertions, so that a failed one cannot leave the changed handling to
  // later tests.
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_TRUE(started);
  EXPECT_EQ(now.sa_handler, own.sa_handler) << "the wizard's own handling was not kept";
  EXPECT_NE(own.sa_handler, SIG_DFL);
  EXPECT_EQ(changes, 0) << "the process's handling changed while the tool started";
  ASSERT_TRUE(kxtest::RunUntil([&] { return QFile::exists(status); }, 20000));
  QFile file(status);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "1053");
  // /proc separates the label from the mask with a tab; simplified() turns it into the blank that
  // is searched next.
  const QByteArray line = lines[1].simplified();
  bool ok = false;
  const qulonglong ignored = line.mid(line.indexOf(' ') + 1).toULongLong(&ok, 16);
  ASSERT_TRUE(ok) << line.toStdString();
  // Bit n - 1 of the mask stands for signal n. An ignored signal stays ignored in a started
  // program while a caught one returns to the default, so a clear bit means the tool does not
  // inherit an ignored SIGXFSZ.
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line.toStdString();
}

TEST(WizardTemplates, AMissingTemplateSaysSo)
{
  std::string error;
  // When no template is found the caller gets null and a text that names the resource asked for.
  EXPECT_EQ(LoadTemplate("NO_SUCH_DEVICE", error), nullptr);
  EXPECT_NE(error.find("NO_SUCH_DEVICE"), std::string::npos);
}

} // namespace
