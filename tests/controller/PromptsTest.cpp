#include "ControllerFakes.h"

#include "controller/TReport.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/Utf8Text.h"
#include "foundation/ZelLanguage.h"
#include "platform/MessageBox.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"
#include "protocol/Kx7v4.h"
#include "support/CardNumbers.h"
#include "support/FakeClock.h"
#include "support/MessageBoxResponder.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"

#include <QCoreApplication>
#include <QString>

namespace kxtest {
namespace {

class Prompts : public ::testing::Test, public ControllerFixtureBase {
protected:
  Prompts() { controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{}); }
  // The password the engine gets: at once, or from the question asked for it afterwards.
  std::string Password(Tristate prev)
  {
    std::string pw = "left over";
    TKX7v4 engine(nullptr, &channel, 4);
    controller->GetPassword(&engine, pw, prev);
    if (engine.PasswordDeferred()) {
      EXPECT_EQ(pw, "");
      pw = controller->AskPassword(prev);
    }
    return pw;
  }
  void EnterModemState()
  {
    modem.bypass = false;
    controller->SetMetaState(StateConnectingModem);
    controller->StepState();
    QCoreApplication::processEvents();  // the dial question comes after the step
  }

  FakeCommChannel channel;
  std::unique_ptr<TKXADCdect> controller;
  MessageBoxResponder boxes;
};

TEST_F(Prompts, FirstPasswordIsSentWithoutAQuestion)
{
  options.password = "1234";
  EXPECT_EQ(Password(TristateUnkn), "1234");
  EXPECT_TRUE(boxes.shown.empty());
}

// A refused stored password is not offered again: the user is asked for one at once, told which
// password the device refused, and never shown the password itself.
// A station the user gave no password has the program's built-in one: when the device refuses it,
// the question says so, not that the password stored in the options was refused.
TEST_F(Prompts, ARefusedBuiltInPasswordIsCalledThat)
{
  options.password = "9573";
  options.passwordIsDefault = true;
  EXPECT_EQ(Password(TristateUnkn), "9573");
  options.typedPassword = "typed";
  EXPECT_EQ(Password(TristateFalse), "typed");
  EXPECT_EQ(options.reason, VUniModule::Text("DefaultPassRefused", ""));
  EXPECT_NE(options.reason, VUniModule::Text("StoredPassRefused", ""));
}

TEST_F(Prompts, AfterARefusalTheUserIsAskedForAPasswordAndToldWhichWasRefused)
{
  options.password = "s3cret";
  EXPECT_EQ(Password(TristateUnkn), "s3cret");
  options.typedPassword = "typed";
  EXPECT_EQ(Password(TristateFalse), "typed");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(options.passwordDialogs, 1);
  EXPECT_EQ(options.reason, VUniModule::Text("StoredPassRefused", ""));
  EXPECT_EQ(options.reason.find("s3cret"), std::string::npos);

  // The typed one refused in turn: asked again, told so.
  options.typedPassword = "typed2";
  EXPECT_EQ(Password(TristateFalse), "typed2");
  EXPECT_EQ(options.reason, VUniModule::Text("TypedPassRefused", ""));
  EXPECT_NE(options.reason, VUniModule::Text("StoredPassRefused", ""));

  options.dialogOk = false;
  EXPECT_EQ(Password(TristateFalse), "");
  EXPECT_EQ(options.passwordDialogs, 3);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Prompts, CommandLinePasswordWinsEvenWhenEmpty)
{
  options.password = "stored";
  window.commandLine["/PASSWORD="] = "";
  EXPECT_EQ(Password(TristateFalse), "");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(options.passwordDialogs, 0);
}

TEST_F(Prompts, UnattendedRunNeverWaitsOnAPasswordQuestion)
{
  window.unattended = true;
  options.password = "stored";
  EXPECT_EQ(Password(TristateFalse), "");
  EXPECT_EQ(Password(TristateUnkn), "stored");
  options.password.clear();
  EXPECT_EQ(Password(TristateUnkn), "");
  EXPECT_EQ(options.passwordDialogs, 0);
}

// The login sends the password in the interface's code page, whichever way it came (the command line
// in the interface's escapes, the stored and the typed one in UTF-8): a letter the code page lacks is
// never sent cut; the login is told and gets no password.
struct PasswordCase {
  const char* name;
  int codePage;
  enum { Argument, Stored, Typed } source;
  const char* given;  // UTF-8
  const char* sent;   // the login's bytes; empty: refused
};

void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class PromptsPassword : public Prompts, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PromptsPassword, IsSentInTheCodePageOrRefusedWhole)
{
  const PasswordCase& c = GetParam();
  LanguageState language;
  platform::SetUiCodePage(c.codePage);
  const std::u16string given = Utf8ToWide(c.given);
  // The given password is held in UTF-8, whatever the language.
  if (c.source == PasswordCase::Argument) window.commandLine["/PASSWORD="] = c.given;
  if (c.source == PasswordCase::Stored) options.password = c.given;
  if (c.source == PasswordCase::Typed) options.typedPassword = c.given;
  EXPECT_EQ(Password(c.source == PasswordCase::Typed ? TristateFalse : TristateUnkn), c.sent);
  const std::vector<std::string> told = messages.Texts();
  EXPECT_EQ(told, *c.sent ? std::vector<std::string>{} : std::vector<std::string>{"PasswordLacksCodePage"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, PromptsPassword,
    ::testing::Values(PasswordCase{"CzechArgument", 1250, PasswordCase::Argument, "\u0160\u00E1rka", "\x8A\xE1rka"},
                      PasswordCase{"CzechStored", 1250, PasswordCase::Stored, "\u0160\u00E1rka", "\x8A\xE1rka"},
                      PasswordCase{"CzechTyped", 1250, PasswordCase::Typed, "\u0160\u00E1rka", "\x8A\xE1rka"},
                      PasswordCase{"SwedishStored", 1252, PasswordCase::Stored, "\u00C5sa", "\xC5sa"},
                      PasswordCase{"CzechArgumentLacks", 1250, PasswordCase::Argument, "\u00C5sa", ""},
                      PasswordCase{"CzechStoredLacks", 1250, PasswordCase::Stored, "\u00C5sa", ""},
                      PasswordCase{"EnglishTypedLacks", 1252, PasswordCase::Typed, "\u010Dep", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A password given at the start is held as given: each login puts it in the code page of its moment.
// One whose letters that page lacks is refused there, naming them, and logs in again in a page that
// has them; it is never sent as another letter of the same byte.
TEST_F(Prompts, AGivenPasswordLogsInInTheCodePageOfEachLogin)
{
  LanguageState language;
  window.language.texts["PasswordLacksCodePage"] = "lacks %1";
  const struct {
    const char* given;
    int codePage;
    const char* sent;  // empty: refused, naming `lacking`
    const char16_t* lacking;
  } logins[] = {{"\u010Dep", 1250, "\xE8" "ep", u""}, {"\u010Dep", 1252, "", u"\u010D"}, {"\u010Dep", 1250, "\xE8" "ep", u""},
                {"\u00C5sa", 1252, "\xC5sa", u""},   {"\u00C5sa", 1250, "", u"\u00C5"},
                {"\U0001F4A7\U0001F4A8\U0001F4A7", 1250, "", u"\U0001F4A7\U0001F4A8"}};
  for (const auto& l : logins) {
    SCOPED_TRACE(l.given + std::to_string(l.codePage));
    window.commandLine["/PASSWORD="] = l.given;
    platform::SetUiCodePage(l.codePage);
    messages.messages.clear();
    EXPECT_EQ(Password(TristateUnkn), l.sent);
    const std::vector<std::string> told = messages.Texts();
    if (*l.sent) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "lacks " + platform::QuotedCharacters(l.lacking));
  }
}

TEST_F(Prompts, CommandLineNumberIsDialledWithoutAQuestion)
{
  options.phone = "+46123";
  window.commandLine["/PHONE="] = "+420777";
  EnterModemState();
  ASSERT_EQ(modem.calls.size(), 1u);
  EXPECT_EQ(modem.calls[0].number, "+420777");
  EXPECT_EQ(controller->GetMetaState(), StateConnectingModem);
}

TEST_F(Prompts, DialQuestionYesDialsTheStoredNumber)
{
  options.phone = "+46123";
  // The number quoted as the dial's refusal quotes it.
  window.language.texts["DoYouWantCall"] = "DoYouWantCall %1";
  boxes.Expect("DoYouWantCall \"+46123\"", platform::IDYES);
  EnterModemState();
  ASSERT_EQ(modem.calls.size(), 1u);
  EXPECT_EQ(modem.calls[0].number, "+46123");
  EXPECT_EQ(modem.activity, IModemLink::Activity::Active);
  EXPECT_FALSE(modem.bypass);
}

TEST_F(Prompts, DialQuestionNoOpensTheOptionsAndAnEmptyNumberHangsUp)
{
  options.phone = "+46123";
  options.typedPhone = "";
  boxes.Expect("DoYouWantCall", platform::IDNO);
  EnterModemState();
  EXPECT_EQ(options.phoneDialogs, 1);
  EXPECT_TRUE(modem.calls.empty());
  EXPECT_EQ(controller->GetMetaState(), StateDiscon);  // no call to hang up
  EXPECT_GE(modem.restarts, 1);
}

TEST_F(Prompts, NoStoredNumberGoesStraightToTheOptions)
{
  options.typedPhone = "555";
  EnterModemState();
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(modem.calls.size(), 1u);
  EXPECT_EQ(modem.calls[0].number, "555");
}

TEST_F(Prompts, ClosingDuringModemSetupHangsUpFirst)
{
  window.commandLine["/PHONE="] = "1";
  EnterModemState();
  ASSERT_EQ(modem.calls.size(), 1u);
  EXPECT_FALSE(controller->Shutdown());
  EXPECT_TRUE(modem.calls[0].hangup);
  EXPECT_EQ(controller->GetMetaState(), StateDisconnectingModem);
}

TEST_F(Prompts, ModemCallConnectsTheEngineAndCancellingHangsUp)
{
  window.commandLine["/PHONE="] = "1";
  EnterModemState();
  ASSERT_EQ(modem.calls.size(), 1u);
  modem.calls[0].active = true;
  controller->StepState();
  EXPECT_TRUE(controller->GetEngine()->ConnectRequest);

  controller->ConnectButton();
  EXPECT_EQ(controller->GetMetaState(), StateDisconnectingModem);
  EXPECT_TRUE(modem.calls[0].hangup);
  modem.calls.clear();  // the modem reports the call gone
  controller->StepState();
  EXPECT_EQ(controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(modem.activity, IModemLink::Activity::Passive);
}

TEST_F(Prompts, UnattendedRunWithoutANumberDoesNotCall)
{
  window.unattended = true;
  options.phone = "+46123";
  controller->ConnectButton();  // the attempt the run made
  controller->SetMetaState(StateConnectingModem);
  modem.bypass = false;
  controller->StepState();
  EXPECT_TRUE(modem.calls.empty());
  EXPECT_EQ(options.phoneDialogs, 0);
  EXPECT_EQ(controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(window.exitCodes, std::vector<int>{ExitFailure});
}

// One rule for every number that goes to a dial, whichever way it comes: the separators people
// write are dropped, any other character the modem cannot dial is refused at once and named, an
// empty number is refused; a refused number is never dialled, in the window either.
struct DialRuleCase {
  const char* name;
  const char* given;
  const char* dialled;  // nullptr: refused
  const char* named;    // what the one refusal line quotes: the characters, or nothing for an empty number
  const char* shown = nullptr;  // the number as the line shows it, where not as given
};
enum class DialRoute { Station, Typed, WindowPhone, UnattendedPhone };

std::string DialRuleName(const ::testing::TestParamInfo<std::tuple<DialRuleCase, DialRoute>>& info)
{
  static const char* const routes[] = {"Station", "Typed", "WindowPhone", "UnattendedPhone"};
  return std::string(std::get<0>(info.param).name) + "_" + routes[int(std::get<1>(info.param))];
}

class DialRule : public Prompts, public ::testing::WithParamInterface<std::tuple<DialRuleCase, DialRoute>> {};

// Gives a number (interface text) by a route: the station and the dial question keep it in UTF-8.
void GiveNumber(DialRoute route, const std::string& given, FakeOptions& options, FakeWindow& window,
                MessageBoxResponder& boxes)
{
  const std::string utf8 = platform::UiToQString(given).toStdString();
  switch (route) {
  case DialRoute::Station: {
    options.phone = utf8;
    // A stored number of blanks is no number: the number dialog opens at once, and is left empty.
    std::string dial, refused;
    if (CheckDialNumber(utf8, dial, refused) != PhoneFault::Empty) boxes.Expect("DoYouWantCall", platform::IDYES);
    break;
  }
  case DialRoute::Typed: options.typedPhone = utf8; break;
  case DialRoute::UnattendedPhone: window.unattended = true; [[fallthrough]];
  case DialRoute::WindowPhone:
    options.phone = "+46123";
    window.commandLine["/PHONE="] = utf8;
    break;
  }
}

TEST_P(DialRule, DialsTheCleanNumberOrRefusesItWithOneLine)
{
  const auto& [c, route] = GetParam();
  GiveNumber(route, c.given, options, window, boxes);
  // The number and the characters it names, in the line of the key.
  window.language.texts["DialUndialable"] = window.language.texts["PhoneUndialable"] = "%1|%2";
  EnterModemState();
  const std::vector<std::string> lines = messages.Texts();
  if (c.dialled) {
    ASSERT_EQ(modem.calls.size(), 1u);
    EXPECT_EQ(modem.calls[0].number, c.dialled);
    EXPECT_TRUE(lines.empty()) << lines[0];
    return;
  }
  EXPECT_TRUE(modem.calls.empty()) << modem.calls[0].number;
  EXPECT_NE(controller->GetMetaState(), StateConnectingModem);
  ASSERT_EQ(lines.size(), 1u);
  const bool commandLine = route == DialRoute::WindowPhone || route == DialRoute::UnattendedPhone;
  // The number quoted, so that where it ends is seen.
  const std::string line = *c.named ? "\"" + std::string(c.shown ? c.shown : c.given) + "\"|" + c.named
                           : commandLine ? "PhoneEmpty" : "DialEmpty";
  EXPECT_TRUE(lines[0].starts_with(line)) << lines[0];
  if (route == DialRoute::UnattendedPhone) {
    EXPECT_EQ(window.exitCodes, std::vector<int>{ExitFailure});
  }
}

std::string DialCardName(const ::testing::TestParamInfo<std::tuple<kxtest::CardNumber, DialRoute>>& info)
{
  static const char* const routes[] = {"Station", "Typed", "WindowPhone", "UnattendedPhone"};
  return CardNumberName(std::get<0>(info.param)) + "_" + routes[int(std::get<1>(info.param))];
}

// Numbers as cards print them, by every route to the dial: the number the rule keeps is dialled as
// the modem takes it; any other gets the one line of its fault, quoting the number.
class DialCardNumbers : public Prompts,
                        public ::testing::WithParamInterface<std::tuple<kxtest::CardNumber, DialRoute>> {};

TEST_P(DialCardNumbers, DialledOrRefusedWithTheLineOfItsFault)
{
  const auto& [c, route] = GetParam();
  const std::string given = platform::Utf8ToUi(c.given);
  GiveNumber(route, given, options, window, boxes);
  window.language.texts["DialUndialable"] = window.language.texts["PhoneUndialable"] = "chars %1|%2";
  window.language.texts["DialNoDigit"] = "no digit %1";
  window.language.texts["DialServiceCode"] = "service %1";
  window.language.texts["DialEmpty"] = window.language.texts["PhoneEmpty"] = "empty";
  window.language.texts["DialRefused"] = "refused %1|%2";
  const PhoneFaultReason why = PhoneFaultReasonOf(c.fault);
  if (*why.key) window.language.texts[why.key] = why.key;
  EnterModemState();
  const std::vector<std::string> lines = messages.Texts();
  if (c.fault == PhoneFault::None) {
    ASSERT_EQ(modem.calls.size(), 1u);
    EXPECT_EQ(modem.calls[0].number, c.dialled);
    EXPECT_TRUE(lines.empty()) << lines[0];
    return;
  }
  EXPECT_TRUE(modem.calls.empty()) << modem.calls[0].number;
  ASSERT_EQ(lines.size(), 1u);
  const std::string quoted = platform::QuotedText(platform::UiToQString(given));
  std::string line = "empty";
  if (c.fault == PhoneFault::Characters)
    line = "chars " + quoted + "|" + platform::QuotedCharacters(QString::fromUtf8(c.named).toStdU16String());
  if (c.fault == PhoneFault::NoDigit) line = "no digit " + quoted;
  if (c.fault == PhoneFault::ServiceCode) line = "service " + quoted;
  if (c.fault == PhoneFault::Extension || c.fault == PhoneFault::SecondNumber || c.fault == PhoneFault::UnknownCountry)
    line = "refused " + quoted + "|" + why.key;
  EXPECT_EQ(lines[0].substr(0, line.size()), line);
}

INSTANTIATE_TEST_SUITE_P(Table, DialCardNumbers,
                         ::testing::Combine(::testing::ValuesIn(kxtest::kCardNumbers),
                                            ::testing::Values(DialRoute::Station, DialRoute::Typed,
                                                              DialRoute::WindowPhone, DialRoute::UnattendedPhone)),
                         DialCardName);

INSTANTIATE_TEST_SUITE_P(
    Table, DialRule,
    ::testing::Combine(::testing::Values(DialRuleCase{"Dashes", "777-111-222", "777111222", ""},
                                         DialRuleCase{"Brackets", "(0)777 111 222", "0777111222", ""},
                                         DialRuleCase{"SlashAndDot", "+420 777/111.222", "+420777111222", ""},
                                         DialRuleCase{"Blank", " ", nullptr, ""},
                                         DialRuleCase{"Letter", "12a4", nullptr, "\"a\""},
                                         DialRuleCase{"Semicolon", "777;1", nullptr, "\";\""},
                                         DialRuleCase{"ControlAndLetter", "777\x1b\xE8", nullptr, "\\x1b, \"\xE8\"", "777\\x1b\xE8"}),
                       ::testing::Values(DialRoute::Station, DialRoute::Typed, DialRoute::WindowPhone,
                                         DialRoute::UnattendedPhone)),
    DialRuleName);

TEST_F(Prompts, InternationalPrefixFromTheSettingsAndBack)
{
  EXPECT_EQ(controller->InternationalPrefix()->GetBytes(), "+46");  // the locale's default
  controller->InternationalPrefix()->SetValue("+420");
  controller->SaveSettings();
  EXPECT_EQ(window.strings["InternationalPrefix"], "+420");
  // The window's save at close is the one write: the controller's end writes nothing.
  controller->InternationalPrefix()->SetValue("+421");
  controller.reset();
  EXPECT_EQ(window.strings["InternationalPrefix"], "+420");
  controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{});
  EXPECT_EQ(controller->InternationalPrefix()->GetBytes(), "+420");
}

TEST_F(Prompts, PortLossWhileTheModemWorksIsOnlyANotice)
{
  window.commandLine["/PHONE="] = "1";
  EnterModemState();
  controller->PortClosed();
  EXPECT_EQ(controller->GetMetaState(), StateConnectingModem);
}

TEST(ControllerTexts, EveryKeyHasATextInEachBuiltInLanguage)
{
  TempSettings settings;
  VZelLanguage language;
  language.Start();
  const char* keys[] = {"ConnectBreak", "CommPortDiscDev", "CommPortDiscMod", "ConnectCancel", "CommPortSearch",
                        "CommPortInitModem", "CommPortDialling", "ConnectDo", "ConnectDis", "DoYouWantCall", "DialEmpty", "DialUndialable",
                        "PhoneEmpty", "PhoneUndialable", "StoredPassRefused", "TypedPassRefused", "DefaultPassRefused", "CallNoRemoteResponse", "CommPortCannotHangupModem", "UnsupportedProtocol",
                        "CreateeepWriteEmpty", "EepReadOK", "EepReadFail", "EepReadBreak", "EepWriteOK",
                        "EepWriteFail", "EepWriteBreak", "ProgressReading", "ProgressWriting", "CreateeepUnkdevLoad",
                        "CreateeepUnkdevConnect", "CreateeepToooldLoad", "CreateeepToooldConnect",
                        "CreateeepToonewLoad", "CreateeepToonewWriteToDiff", "CreateeepToonewConnectEmpty",
                        "CreateeepToonewConnectTodiff", "CreateeepGoodLoadTodiffVer", "CreateeepGoodLoadTodiffDev",
                        "CreateeepGoodImportTodiffVer", "CreateeepGoodImportTodiffDev",
                        "CreateeepGoodConnectTodiffVer", "CreateeepGoodConnectTodiffDev",
                        "CreateeepGoodWriteTodiffVer", "CreateeepGoodWriteTodiffDev", "CreateeepGoodGuideTodiffVer",
                        "CreateeepGoodGuideTodiffDev", "Createeep_ActionSwitch12", "Createeep_ActionImport34",
                        "Createeep_ActionClear12", "Createeep_ActionTransfer12", "Createeep_ActionCancel"};
  for (int id : {0x0405, 0x0809, 0x041D}) {
    for (const char* key : keys)
      EXPECT_NE(language.GetStoredTextEx("Texts", key, "\x01", -1, id), "\x01") << key << " in " << std::hex << id;
    for (const char* key : {"_YES", "_NO", "_EMPTY_STRING"})
      EXPECT_NE(language.GetStoredTextEx("TReport.A4D380.02.00", key, "\x01", -1, id), "\x01") << key;
  }
}

// A report of one field, to exercise the base.
class OneFieldReport : public TReport {
public:
  bool Accepts(VZelXmlNode& xml) override { return xml.FindPath("information/Device", false) != nullptr; }
  std::string ClassName() const override { return "TReport_A4D380_02_00"; }
  void WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage&) override
  {
    lines.push_back("<p>" + ElementValue(&xml, "configuration/StationName") + " " +
                    AttributeValue(xml.FindPath("configuration/StationName", false), "note") + " " +
                    YesNoOf(ElementValue(&xml, "configuration/Flag")) + "</p>");
  }
  void WriteFallback(VZelXmlNode&, std::vector<std::string>& lines, VZelLanguage&) override { lines.push_back("fallback"); }
};

TEST(ReportBase, HelpersAndGenerate)
{
  OneFieldReport r;
  EXPECT_EQ(r.YesNoText(true), "STR_YES");  // before the first Generate
  for (const char* t : {" yes ", "Ano", "TRUE", "1"}) EXPECT_TRUE(TReport::IsTrue(t)) << t;
  for (const char* t : {"2", "T", ""}) EXPECT_FALSE(TReport::IsTrue(t)) << t;

  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  doc->AddChild("information")->AddChild("Device")->SetText("A4-D3-80");
  VZelXmlNode* station = doc->AddChild("configuration")->AddChild("StationName");
  station->SetText("A<b>");
  station->SetAttributeW("note", u"<script>", true);
  doc->FindChild("configuration")->AddChild("Flag")->SetText("True");
  doc->FindChild("configuration")->AddChild("Empty");
  EXPECT_EQ(r.ElementValue(doc.get(), "configuration/Empty"), r.EmptyMarker());
  EXPECT_EQ(r.ElementValue(doc.get(), "configuration/Missing"), r.EmptyMarker());
  EXPECT_EQ(r.AttributeValue(station, "   "), r.EmptyMarker());
  EXPECT_EQ(r.AttributeValue(station, "note"), "&lt;script&gt;");

  TempSettings settings;
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("English");
  std::vector<std::string> lines;
  EXPECT_TRUE(r.Generate(*doc, lines, language));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "<p>A&lt;b&gt; &lt;script&gt; Yes</p>");
  EXPECT_EQ(language.DefaultSection, "Texts");

  auto other = VZelXmlNode::CreateDocument("EEPROMmap");
  lines.clear();
  EXPECT_FALSE(r.Generate(*other, lines, language));
  EXPECT_EQ(lines, std::vector<std::string>{"fallback"});
}

// An unattended run whose modem never gets ready to dial (a SIM wanting its PIN, no network) ends as
// failed once the modem has had its time, naming the reason.
TEST_F(Prompts, UnattendedRunEndsWhenTheModemNeverGetsReady)
{
  FakeClock clock;
  window.unattended = true;
  window.commandLine["/PHONE="] = "1";
  modem.ready = false;
  controller->ConnectButton();  // the attempt the run made
  EnterModemState();
  controller->Tick();
  clock.Advance(VUniModule::kModemReadyBound - 1);
  controller->Tick();
  EXPECT_EQ(controller->GetMetaState(), StateConnectingModem);
  EXPECT_TRUE(window.exitCodes.empty());
  clock.Advance(2);
  controller->Tick();
  EXPECT_EQ(controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ModemNotReady. WriteNothing"});
}

// A call ringing in while the modem gets ready is refused, and the run dials once it has gone.
TEST_F(Prompts, ACallRingingInIsRefusedAndTheRunDialsAfterIt)
{
  window.unattended = true;
  window.commandLine["/PHONE="] = "1";
  modem.calls.push_back({"+420777000111", false, false, true});
  controller->ConnectButton();
  EnterModemState();
  ASSERT_EQ(modem.calls.size(), 1u);
  EXPECT_TRUE(modem.calls[0].hangup);
  EXPECT_EQ(controller->GetMetaState(), StateConnectingModem);
  modem.calls.clear();  // hung up
  controller->StepState();
  ASSERT_EQ(modem.calls.size(), 1u);
  EXPECT_EQ(modem.calls[0].number, "1");
}

// The readiness bound runs from the run's start until its own call goes out: a modem whose answers
// keep the call from being dialled, or a call ringing in that is not refused, is named at the bound,
// not a call that was never dialled.
struct ReadinessCase {
  const char* name;
  FakeModem::Call call;
  const char* text;
};

class ReadinessBound : public Prompts, public ::testing::WithParamInterface<ReadinessCase> {};

TEST_P(ReadinessBound, NamesWhatKeptTheCallFromGoingOut)
{
  FakeClock clock;
  window.unattended = true;
  window.commandLine["/PHONE="] = "1";
  controller->WatchRun();
  clock.Advance(VUniModule::kModemReadyBound / 2);  // the search before the modem answered
  controller->ConnectButton();
  modem.calls = {GetParam().call};
  EnterModemState();
  controller->Tick();
  clock.Advance(VUniModule::kModemReadyBound / 2);
  controller->Tick();
  EXPECT_TRUE(window.exitCodes.empty());
  clock.Advance(2);
  controller->Tick();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{GetParam().text});
  EXPECT_TRUE(modem.calls[0].hangup);
  modem.calls.clear();  // hung up
  controller->StepState();
  EXPECT_EQ(window.exitCodes, std::vector<int>{ExitFailure});
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, ReadinessBound,
    ::testing::Values(ReadinessCase{"OwnCallNeverDialled", {"1", false, false, false, true}, "ModemNotReady. WriteNothing"},
                      ReadinessCase{"CallInNotRefused", {"+420777000111", false, false, true, false},
                                    "ModemCallInStays. WriteNothing"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
