/*
 * Drives the wizard's window as a user does, page by page, and judges it by what it shows, saves
 * and starts. Typically a test stores a language, builds the form with Make and shows it;
 * RunToFinish enters the answers, and the Next that follows on the last page writes the file.
 * Message boxes are answered from expectations, which have to be queued before the step that
 * raises them. A starter that only records takes the calls meant for the configuration tool, and
 * the saved file is parsed again to look into it.
 */
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/SaveFile.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/Wizard.h"
#include "support/CutTexts.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "wizard/WizardDevices.h"
#include "wizard/ui/TfrmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

namespace {

// Records starts without running anything. The three lists grow together, so the same index in
// each describes one start, and a start that is told to fail is recorded as well.
struct FakeStarter : wizard::IProgramStarter {
  bool Start(const QString& program, const QStringList& arguments, const QStringList& environment) override
  {
    programs << program;
    calls.push_back(arguments);
    environments.push_back(environment);
    return result;
  }
  QStringList programs;
  std::vector<QStringList> calls;
  std::vector<QStringList> environments;
  bool result = true;
};

// The configuration tool's stored language, as it stores it: the name in the machine's code page.
void StoreLanguage(const char* nameUtf8)
{
  // The settings belong to an application name, so it has to be set before the write; the wizard
  // looks for the language under the tool's name.
  VZelAppInfo app;
  app.SetAppName("KX Init");
  app.WriteString("Options\\General", "Language",
                  WideToCodePage(QString::fromUtf8(nameUtf8).toStdU16String(), kMachineAnsiCodePage));
}

class WizardForm : public testing::Test {
protected:
  // The form of a command line; `language` is stored first as the configuration tool's choice.
  TfrmMain& Make(std::vector<std::string> params, const char* language = "English")
  {
    // The form takes its language while it is constructed, so the setting has to be there before.
    StoreLanguage(language);
    // A second call builds the new form and only then destroys the old one, so references from an
    // earlier call are dead afterwards.
    form = std::make_unique<TfrmMain>(params, starter);
    return *form;
  }
  void Show()
  {
    form->show();
    QCoreApplication::processEvents();
  }
  // Looks the text up through the form's own language, so an expected message follows the language
  // the window is in.
  QString Text(const char* section, const char* key)
  {
    return platform::UiToQString(form->Language().GetText(section, key, "?"));
  }
  // From the welcome page to the finish page with the answers given.
  void RunToFinish(const QString& phone, const QString& code, const QString& path)
  {
    // Goes from the welcome page over the user page straight to the path, because the input page
    // is hidden unless a test shows it. It stops on the finish page without saving. A fatal check
    // in here ends only this function, and the calling test goes on.
    form->bsWizard1->Next();
    ASSERT_EQ(form->bsWizard1->ActivePage(), form->wpStep1User);
    form->edtPhoneNumber->setText(phone);
    form->edtACode->setText(code);
    form->bsWizard1->Next();
    ASSERT_EQ(form->bsWizard1->ActivePage(), form->wpSaveTo);
    form->edtSaveTo->setText(path);
    form->bsWizard1->Next();
    ASSERT_EQ(form->bsWizard1->ActivePage(), form->wpFinish);
  }
  std::unique_ptr<VZelXmlNode> Saved(const QString& path)
  {
    std::ifstream in(path.toStdString(), std::ios::binary);
    EXPECT_TRUE(in.good()) << path.toStdString();
    return VZelXmlNode::CreateFromStream(in, 0);
  }

  kxtest::TempSettings settings;
  kxtest::LanguageState languageState;
  // Holds the queued answers and the boxes shown so far. The list keeps growing through a test, so
  // a test that loops has to compare counts.
  kxtest::MessageBoxResponder boxes;
  QTemporaryDir dir;
  FakeStarter starter;
  // Declared last and so destroyed first, while the starter it was given and the settings are
  // still there.
  std::unique_ptr<TfrmMain> form;
};

TEST_F(WizardForm, ModelNameInLowerCaseSelectsItsDevice)
{
  TfrmMain& f = Make({"/DEV=kxa7exp"});
  Show();
  EXPECT_EQ(f.DeviceId, "A4_D3_81");
  EXPECT_EQ(f.ComboDevice->currentIndex(), 6);
  EXPECT_EQ(f.ComboDevice->currentText(), "KXA7+KXA7EXP");
  EXPECT_FALSE(f.NoDeviceGiven);
  EXPECT_EQ(f.Language().GetAllFormsSuffix(), "A4_D3_81");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WizardForm, TheCodeIsPresetFromTheToolsFirstUserCode)
{
  // A stored code of digits is offered as it is; one with a letter falls back to 9573. The setting
  // is written before Make because the field is filled during construction.
  for (const auto& [stored, preset] : {std::pair{"4321", "4321"}, std::pair{"12a", "9573"}}) {
    VZelAppInfo app;
    app.SetAppName("KX Init");
    app.WriteString("Options\\Project", "FirstUserCode", stored);
    EXPECT_EQ(Make({"/DEV=KXA7"}).edtACode->text(), preset) << stored;
  }
}

TEST_F(WizardForm, NoParameterWarnsOnceAtTheFirstShowing)
{
  TfrmMain& f = Make({});
  // Queued after Make and before Show: the warning belongs to the first showing, not to the
  // construction, and hiding and showing again must not repeat it.
  boxes.Expect(platform::QStringToUiLossy(QString::fromUtf8("Start the wizard with /DEV=")), platform::IDOK);
  Show();
  f.hide();
  Show();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(boxes.shown[0].flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONWARNING));
  EXPECT_EQ(f.DeviceId, "B5_12_F0_A");
  EXPECT_EQ(f.ComboDevice->currentIndex(), 0);
}

TEST_F(WizardForm, TheLanguageIsTheConfigurationTools)
{
  TfrmMain& f = Make({"/DEV=KXA7"}, "Svenska");
  EXPECT_EQ(f.Language().GetLanguageId(), 0x041D);
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8("KXA7 - Första konfiguration"));
  EXPECT_EQ(f.bsWizard1->NextButton()->text(), "&Nästa >");
  EXPECT_EQ(f.bsWizard1->BackButton()->text(), "< &Tillbaka");
  // The device's own section names the window.
  f.ComboDevice->setCurrentIndex(3);
  // Setting the index from code does not emit activated, which Qt keeps for choices by the user,
  // so the test sends it itself.
  emit f.ComboDevice->activated(3);
  EXPECT_EQ(f.DeviceId, "A8_D3_80");
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8("KX8 - Första konfiguration"));
}

// A stored language name and the sample station of the template it leads to. Swedish expects the
// same sample as English because both take the ENU templates.
struct LanguageCase {
  const char* stored;
  const char* station;  // the template's sample station name
};

class WizardLanguage : public WizardForm, public testing::WithParamInterface<LanguageCase> {};

TEST_P(WizardLanguage, TakesTheTemplateOfItsLanguage)
{
  TfrmMain& f = Make({"/DEV=KXA7"}, GetParam().stored);
  Show();
  // With the box cleared the last page only saves: no question about the device and no start of
  // the tool, which the last check confirms.
  f.CheckBox11->setChecked(false);
  const QString path = dir.filePath("out.xml");
  RunToFinish("+420123", "1234", path);
  f.bsWizard1->Next();
  auto doc = Saved(path);
  EXPECT_EQ(doc->FindPath("configuration/General/StationName", false)->GetText(), GetParam().station);
  EXPECT_TRUE(starter.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Wizard, WizardLanguage,
                         testing::Values(LanguageCase{"English", "MY STATION"}, LanguageCase{"Svenska", "MY STATION"},
                                         LanguageCase{"Čeština", "MOJE STANICE"}));

// A template without language texts (no ".texts" beside it) is saved as the answers alone fill it,
// byte for byte, in every language: the wizard's language step changes nothing of it.
struct PlainTemplateCase {
  const char* device;
  const char* language;
  // Has to be the id of the language named beside it, since the expected template is looked up
  // with it and not through the form.
  int languageId;
};

class WizardPlainTemplate : public WizardForm, public testing::WithParamInterface<PlainTemplateCase> {};

TEST_P(WizardPlainTemplate, IsSavedAsTheAnswersAloneFillIt)
{
  const PlainTemplateCase& c = GetParam();
  TfrmMain& f = Make({std::string("/DEV=") + c.device}, c.language);
  Show();
  f.CheckBox11->setChecked(false);
  f.edtUserName->setText(QString::fromUtf8("Jiří Dvořák"));
  const QString path = dir.filePath("out.xml");
  RunToFinish("+420123", "1234", path);
  f.bsWizard1->Next();
  const std::string resource = wizard::TemplateResourceName(c.languageId, f.DeviceId);
  // The precondition of the whole comparison: with language texts beside the template the saved
  // file could rightly differ.
  ASSERT_FALSE(QFile::exists(QString::fromStdString(wizard::kTemplateFolder + resource + ".texts"))) << resource;
  EXPECT_TRUE(wizard::LanguagePlaces(resource).empty()) << resource;
  std::string error;
  // Builds the expected file with the wizard's own functions: load the same template, fill it in
  // place with the same answers and no language texts, and save it to a string. A byte the form
  // changes on its own way then shows up as a difference.
  std::unique_ptr<VZelXmlNode> expected = wizard::LoadTemplate(resource, error);
  ASSERT_NE(expected, nullptr) << error;
  wizard::Answers answers{"+420123", QString::fromUtf8("Jiří Dvořák"), "1234", {}, {}};
  for (int i = 0; i < 8; ++i) answers.inputs[size_t(i)] = f.chkDIn[i]->isChecked();
  const wizard::FillResult filled = wizard::FillConfiguration(*expected, answers);
  EXPECT_TRUE(filled.userFound);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), expected->SaveToString());
}

INSTANTIATE_TEST_SUITE_P(Wizard, WizardPlainTemplate,
                         testing::Values(PlainTemplateCase{"KXA7", "Svenska", 0x041D},
                                         PlainTemplateCase{"KX8", "Čeština", 0x0405},
                                         PlainTemplateCase{"KXA8", "English", 0x0809}));

TEST_F(WizardForm, AWholeRunSavesTheAnswersAndStartsTheToolToWrite)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  EXPECT_EQ(f.edtACode->text(), "9573");
  EXPECT_EQ(f.edtPhoneNumber->text(), "");
  EXPECT_EQ(f.bsWizard1->NextButton()->text(), "&Next >");
  f.bsWizard1->Next();
  // The proposed file lies in the documents folder.
  EXPECT_EQ(QDir::fromNativeSeparators(f.edtSaveTo->text()),
            settings.DocumentsFolder() + "/ZEL/KX Init/kxa7_my_configuration.xml");
  // Typed key by key, so the number passes through the field's own input handling, which setText
  // would skip.
  QTest::keyClicks(f.edtPhoneNumber, "+420123");
  f.edtUserName->setText(QString::fromUtf8("Jiří Dvořák"));
  f.edtACode->setText("1234");
  f.bsWizard1->Next();
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpSaveTo);
  // The example sentence has the number and the code filled in by the time the user page is left.
  EXPECT_EQ(f.lblExample4->text(),
            "The user with the number +420123 and the access code 1234 will receive the messages of input 1.");
  f.bsWizard1->Next();
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpFinish);
  EXPECT_EQ(f.bsWizard1->NextButton()->text(), "&Finish");
  const QString path = f.edtSaveTo->text();
  // Yes leads to "/write2=" in front of the path. The expectation must be queued before Next,
  // because the question comes up inside that call.
  boxes.Expect("The sample configuration will be saved into the device.", platform::IDYES);
  f.bsWizard1->Next();
  EXPECT_EQ(boxes.shown.back().caption, "Are you sure?");
  ASSERT_EQ(starter.calls.size(), 1u);
  EXPECT_EQ(starter.calls[0], QStringList{"/write2=" + path});
  // The tool starts in the wizard's language, English here.
  EXPECT_EQ(starter.environments[0], QStringList{"KXINIT_LANGUAGE=" + QString::number(f.Language().GetLanguageId())});
  // Pins the id itself; the comparison before only shows that the tool gets the same language as
  // the form, here KXINIT_LANGUAGE=2057.
  EXPECT_EQ(f.Language().GetLanguageId(), 0x0809);
  EXPECT_EQ(QFileInfo(starter.programs[0]).fileName(), "KXInit");
  EXPECT_EQ(QFileInfo(starter.programs[0]).absolutePath(), QCoreApplication::applicationDirPath());
  EXPECT_FALSE(f.isVisible());
  auto doc = Saved(path);
  VZelXmlNode* user = doc->FindPath("configuration/UserList/User", false);
  EXPECT_EQ(user->GetAttributeW("phone"), u"+420123");
  EXPECT_EQ(QString::fromStdU16String(user->GetAttributeW("name")), QString::fromUtf8("Jiří Dvořák"));
  EXPECT_EQ(user->GetAttributeW("code"), u"1234");
  VZelXmlNode* inputs = doc->FindPath("configuration/DigitalInputs", false);
  // The inputs were left at their preset, where only the first is on, so the file must say True
  // and 1 for input 1 and False and 0 for the other seven.
  for (int n = 1; n <= 8; ++n) {
    VZelXmlNode* input = inputs->FindChildByAttribute("name", QString::number(n).toStdU16String());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->FindChild("InStateMessage")->GetRawText(), n == 1 ? "True" : "False");
    EXPECT_EQ(input->FindChild("ActionsLH")->GetAttribute("Enabled"), n == 1 ? "1" : "0");
  }
}

TEST_F(WizardForm, NoToTheWriteQuestionStartsTheToolWithTheFileAlone)
{
  TfrmMain& f = Make({"/DEV=KX8"});
  Show();
  // The folder "a b" does not exist yet, so saving has to create it. Blanks and quotes in the path
  // must reach the starter unchanged, as one argument.
  const QString path = dir.filePath("a b/\"quoted\".xml");
  RunToFinish("+4670123", "12345678901234567890", path);
  boxes.Expect("The sample configuration", platform::IDNO);
  f.bsWizard1->Next();
  ASSERT_EQ(starter.calls.size(), 1u);
  EXPECT_EQ(starter.calls[0], QStringList{path});
  // Written as typed, with the plus sign.
  EXPECT_EQ(Saved(path)->FindPath("configuration/UserList/User", false)->GetAttributeW("phone"), u"+4670123");
}

TEST_F(WizardForm, TheNumberAndTheCodeAreSavedWithoutTheBlanksAroundThem)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  const QString path = dir.filePath("blanks.xml");
  // The form trims both answers before filling, the tab included; FillConfiguration itself would
  // store the blanks.
  RunToFinish("  +420123 ", " 1234\t", path);
  f.CheckBox11->setChecked(false);
  f.bsWizard1->Next();
  auto doc = Saved(path);
  VZelXmlNode* user = doc->FindPath("configuration/UserList/User", false);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->GetAttributeW("phone"), u"+420123");
  EXPECT_EQ(user->GetAttributeW("code"), u"1234");
}

TEST_F(WizardForm, ASecondRunAsksBeforeReplacingTheFile)
{
  const QString path = dir.filePath("mine.xml");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("what was there");
  }
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  RunToFinish("123", "1234", path);
  f.CheckBox11->setChecked(false);
  // No keeps the file and the window, as a failed save does.
  boxes.Expect("already exists", platform::IDNO);
  // No stops before anything is written, so the file must still hold its old bytes and the finish
  // page must stay.
  f.bsWizard1->Next();
  EXPECT_NE(boxes.shown.back().text.find(platform::QStringToUiLossy(path)), std::string::npos);
  // Enter keeps the file too.
  EXPECT_EQ(platform::DefaultButtonResult(boxes.shown.back().flags), platform::IDNO);
  {
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "what was there");
  }
  EXPECT_TRUE(f.CloseLock);
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpFinish);
  boxes.Expect("already exists", platform::IDYES);
  // The earlier No is not remembered: this attempt asks again, and Yes replaces the file and
  // closes the window.
  f.bsWizard1->Next();
  EXPECT_FALSE(f.isVisible());
  EXPECT_NE(Saved(path)->FindPath("configuration/UserList/User", false), nullptr);
}

// A folder is refused before any question about replacing it; a place the system refuses is named
// by the cause it gave.
TEST_F(WizardForm, AFolderOrARefusedPlaceIsNamedByItsCause)
{
  const QString folder = dir.filePath("folder.xml");
  ASSERT_TRUE(QDir().mkpath(folder));
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  RunToFinish("123", "1234", folder);
  f.CheckBox11->setChecked(false);
  boxes.Expect("it is a folder, not a file", platform::IDOK);
  f.bsWizard1->Next();
  // One box in all: the question about replacing must not come up for a folder.
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(f.CloseLock);
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpFinish);

  // The kernel lets no one create files under /sys, so the save fails even when the tests run as
  // root.
  f.edtSaveTo->setText("/sys/kx-wizard-test.xml");
  boxes.Expect("access was denied", platform::IDNO);
  f.bsWizard1->Next();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown.back().text.find("disk is full"), std::string::npos) << boxes.shown.back().text;
  EXPECT_TRUE(f.CloseLock);
}

TEST_F(WizardForm, AProgramThatCannotStartIsReported)
{
  TfrmMain& f = Make({"/DEV=KXA8"});
  Show();
  // Set after the form is built and before the start, so the save succeeds and only the start
  // fails. The boxes then come in the queued order, the question first and the report second.
  starter.result = false;
  RunToFinish("123", "1", dir.filePath("x.xml"));
  boxes.Expect("The sample configuration", platform::IDYES);
  boxes.Expect("could not be started", platform::IDOK);
  f.bsWizard1->Next();
  EXPECT_TRUE(QFile::exists(dir.filePath("x.xml")));
  // It says where the configuration is, so the user can open it by hand.
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().text.find(platform::QStringToUiLossy(QDir::toNativeSeparators(dir.filePath("x.xml")))),
            std::string::npos)
      << boxes.shown.back().text;
  EXPECT_FALSE(f.isVisible());
}

// One set of answers and the refusal it must get. The %1 of the refusal's text is filled with
// lacking or, if reason is set, with the text of that key.
struct AnswerCase {
  const char* phone;
  const char* code;
  const char* error;  // key of the refusal, empty when accepted
  // A name given together with an error also says that the name is at fault, so the test then
  // expects the focus in the name field.
  const char* name = nullptr;  // UTF-8; none keeps the sample name
  const char* lacking = "";    // the characters the refusal names
  const char* reason = nullptr;  // or the key of the reason it gives
};

class WizardAnswers : public WizardForm, public testing::WithParamInterface<AnswerCase> {};

TEST_P(WizardAnswers, AreCheckedBeforeTheUserPageIsLeft)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  f.bsWizard1->Next();
  f.edtPhoneNumber->setText(GetParam().phone);
  f.edtACode->setText(GetParam().code);
  if (GetParam().name) f.edtUserName->setText(QString::fromUtf8(GetParam().name));
  f.bsWizard1->Next();
  const std::string key = GetParam().error;
  if (key.empty()) {
    EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpSaveTo);
    EXPECT_TRUE(f.bsWizard1->ErrorLabel()->text().isEmpty());
    return;
  }
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpStep1User);
  // Composed in the window's language. For the number "777 1x1;" the part that takes the place of
  // %1 is "x", ";" with its quotes and comma.
  const QString named = GetParam().reason ? Text("Texts", GetParam().reason) : QString::fromUtf8(GetParam().lacking);
  EXPECT_EQ(f.bsWizard1->ErrorLabel()->text(), Text("Texts", key.c_str()).replace("%1", named));
  // If both texts were missing they would be equal and empty, so the message must also say
  // something.
  EXPECT_FALSE(f.bsWizard1->ErrorLabel()->text().isEmpty());
  // The field at fault has the focus.
  if (GetParam().name) {
    EXPECT_TRUE(f.edtUserName->hasFocus());
  }
}

// The refusal tells the rule the check applies: the blanks and signs it leaves out, "00" for "+", and
// the 20 digits.
TEST_F(WizardForm, ThePhoneRefusalTellsTheRuleApplied)
{
  Make({"/DEV=KXA7"});
  const QString text = Text("Texts", "LNG_PHONE_NUMBER_ERROR");
  for (const char* part : {"20", "00", "blanks", "brackets"}) EXPECT_TRUE(text.contains(part)) << part;
}

// Rows with an empty key must pass. In the row with 12x and 12a4 both answers are wrong and the
// phone number is the one reported. Named letters come once each and keep their case: "Åsa
// Håkansson" gives "Åå". In the last row the euro sign is accepted and only the other two
// characters are named.
INSTANTIATE_TEST_SUITE_P(Wizard, WizardAnswers,
                         testing::Values(AnswerCase{"+", "1234", "LNG_PHONE_NUMBER_FAULT_ERROR", nullptr, "",
                                                    "PhoneFaultNoDigit"},
                                         AnswerCase{"   ", "1234", "LNG_PHONE_NUMBER_ERROR"},
                                         // A service code, an extension, a second number and a code no
                                         // country has are named as the configuration tool names them.
                                         AnswerCase{"*31#555", "1234", "LNG_PHONE_NUMBER_FAULT_ERROR", nullptr, "",
                                                    "PhoneFaultServiceCode"},
                                         AnswerCase{"+4*#0", "1234", "LNG_PHONE_NUMBER_FAULT_ERROR", nullptr, "",
                                                    "PhoneFaultExtension"},
                                         AnswerCase{"+1 555 123 4567 #12", "1234", "LNG_PHONE_NUMBER_FAULT_ERROR", nullptr,
                                                    "", "PhoneFaultExtension"},
                                         AnswerCase{"777 123 456 / 603 111 222", "1234", "LNG_PHONE_NUMBER_FAULT_ERROR",
                                                    nullptr, "", "PhoneFaultSecondNumber"},
                                         AnswerCase{"+42 777 123 456", "1234", "LNG_PHONE_NUMBER_FAULT_ERROR", nullptr, "",
                                                    "PhoneFaultNoCountry"},
                                         // Blanks of web pages are blanks; one that shows nothing is named by its code.
                                         AnswerCase{"+420\u202F777\u00A0123\u2009456", "1234", ""},
                                         AnswerCase{"777\u200B123", "1234", "LNG_PHONE_NUMBER_CHARS_ERROR", nullptr, "U+200B"},
                                         AnswerCase{"123", "123456789012345678901", "LNG_ACODE_ERROR"},
                                         AnswerCase{"123", "12a4", "LNG_ACODE_ERROR"},
                                         AnswerCase{"123", "12345678901234567890", ""},
                                         AnswerCase{"12x", "12a4", "LNG_PHONE_NUMBER_CHARS_ERROR", nullptr, "\"x\""},
                                         // What the configuration tool cleans is taken; more than 20 digits are not.
                                         AnswerCase{"+420 777-111 222", "1234", ""},
                                         AnswerCase{"00420 (777) 111.222", "1234", ""},
                                         AnswerCase{"+420/777/111/222", "1234", ""},
                                         AnswerCase{"+12345678901234567890", "1234", ""},
                                         AnswerCase{"+123456789012345678901", "1234", "LNG_PHONE_NUMBER_ERROR"},
                                         AnswerCase{"777 1x1;", "1234", "LNG_PHONE_NUMBER_CHARS_ERROR", nullptr, "\"x\", \";\""},
                                         // Whole characters, a control character by its code.
                                         AnswerCase{"777 \xF0\x9F\x92\xA7", "1234", "LNG_PHONE_NUMBER_CHARS_ERROR", nullptr,
                                                    "\"\xF0\x9F\x92\xA7\""},
                                         AnswerCase{"777\x07", "1234", "LNG_PHONE_NUMBER_CHARS_ERROR", nullptr, "\\x07"},
                                         AnswerCase{"555P12", "1234", "LNG_PHONE_NUMBER_CHARS_ERROR", nullptr, "\"P\""},
                                         // A name with letters the device lacks is named at its field.
                                         AnswerCase{"123", "1234", "", "Jiří Dvořák"},
                                         AnswerCase{"123", "1234", "LNG_NAME_LETTER_ERROR", "Åsa Håkansson", "Åå"},
                                         AnswerCase{"123", "1234", "LNG_NAME_LETTER_ERROR", "Jørgen €5 ✓", "ø✓"}));

TEST_F(WizardForm, TheDefaultFileFollowsTheDeviceUntilAFileIsPicked)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  auto choose = [&](int index) {
    f.ComboDevice->setCurrentIndex(index);
    emit f.ComboDevice->activated(index);
  };
  choose(3);
  f.bsWizard1->Next();
  // The wizard is still on the user page here; the path is proposed before the page that shows it
  // is reached.
  EXPECT_TRUE(f.edtSaveTo->text().endsWith("kx8_my_configuration.xml")) << f.edtSaveTo->text().toStdString();
  f.bsWizard1->Back();
  choose(4);
  f.bsWizard1->Next();
  EXPECT_TRUE(f.edtSaveTo->text().endsWith("kxa8_my_configuration.xml")) << f.edtSaveTo->text().toStdString();
  const QString picked = dir.filePath("picked.xml");
  // The form asks this hook for the output file. It receives the proposed path by reference, puts
  // the chosen one in its place and returns true; false means cancelled.
  f.PickOutputFile = [&](QString& path) {
    EXPECT_TRUE(path.endsWith("kxa8_my_configuration.xml"));
    path = picked;
    return true;
  };
  f.BtnSaveConfig->click();
  EXPECT_TRUE(f.OutputChosen);
  f.bsWizard1->Back();
  // From here on a change of device no longer renames the file, because a file was picked.
  choose(5);
  f.bsWizard1->Next();
  EXPECT_EQ(f.edtSaveTo->text(), picked);
  // A dialog left with Cancel changes nothing.
  f.PickOutputFile = [](QString&) { return false; };
  f.BtnSaveConfig->click();
  EXPECT_EQ(f.edtSaveTo->text(), picked);
}

// Return moves on from every page where its fields are valid, whichever field holds it; on a button it
// presses that button; the question whether to write the sample into the device defaults to No.
TEST_F(WizardForm, ReturnMovesOnWhereThePagesFieldsAreValid)
{
  using Target = QWidget* (*)(TfrmMain&);
  // Functions without captures, so they fit a plain pointer in the table; the widget is looked up
  // from the form only when the step runs.
  const Target device = [](TfrmMain& f) -> QWidget* { return f.ComboDevice; };
  const Target phone = [](TfrmMain& f) -> QWidget* { return f.edtPhoneNumber; };
  const Target name = [](TfrmMain& f) -> QWidget* { return f.edtUserName; };
  const Target code = [](TfrmMain& f) -> QWidget* { return f.edtACode; };
  const Target back = [](TfrmMain& f) -> QWidget* { return f.bsWizard1->BackButton(); };
  const Target saveTo = [](TfrmMain& f) -> QWidget* { return f.edtSaveTo; };
  const Target input = [](TfrmMain& f) -> QWidget* { return f.chkDIn[0]; };
  // The rows build on each other: each starts on the page where the row before it ended. A refused
  // row stays on the user page, so the next one can try another number there.
  const struct {
    const char* where;
    Target target;
    const char* phone;  // typed into the phone field first; nullptr: as it is
    platform::TbsWizardPage* TfrmMain::*expected;
    bool refused = false;  // the page stays and tells why
  } steps[] = {
      {"the device list", device, nullptr, &TfrmMain::wpStep1User},
      {"an empty phone field", phone, "", &TfrmMain::wpStep1User, true},
      {"a refused phone number", phone, "12a", &TfrmMain::wpStep1User, true},
      {"the phone field", phone, "+420123", &TfrmMain::wpStep2DIn},
      {"an input's box", input, nullptr, &TfrmMain::wpSaveTo},
      {"the Back button", back, nullptr, &TfrmMain::wpStep2DIn},
      {"the Back button again", back, nullptr, &TfrmMain::wpStep1User},
      {"the name field", name, nullptr, &TfrmMain::wpStep2DIn},
      {"Back", back, nullptr, &TfrmMain::wpStep1User},
      {"the code field", code, nullptr, &TfrmMain::wpStep2DIn},
      {"the input page", input, nullptr, &TfrmMain::wpSaveTo},
      {"the path field", saveTo, nullptr, &TfrmMain::wpFinish},
  };
  TfrmMain& f = Make({"/DEV=KXA7"});
  // Normally this page is skipped. Showing it makes the route welcome, user, inputs, path, finish,
  // so Return is tried on a checkbox too.
  f.wpStep2DIn->PageVisible = true;
  Show();
  for (const auto& step : steps) {
    if (step.phone) f.edtPhoneNumber->setText(step.phone);
    QTest::keyClick(step.target(f), Qt::Key_Return);
    EXPECT_EQ(f.bsWizard1->ActivePage(), f.*step.expected) << step.where;
    // The error line must be filled exactly where the page refused, and a step that works must
    // leave it empty.
    EXPECT_EQ(f.bsWizard1->ErrorLabel()->text().isEmpty(), !step.refused) << step.where;
  }
  const QString path = dir.filePath("return.xml");
  // The path is changed on the last page, after the path page was left, so saving must read the
  // field at that moment.
  f.edtSaveTo->setText(path);
  // The question's default answers it, as Return does.
  boxes.Expect("The sample configuration will be saved into the device.", platform::IDNO);
  // The Enter of the number block counts like Return, and on the checkbox it finishes the wizard
  // without clearing the box, as the question that follows shows.
  QTest::keyClick(f.CheckBox11, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(platform::DefaultButtonResult(boxes.shown[0].flags), platform::IDNO);
  ASSERT_EQ(starter.calls.size(), 1u);
  EXPECT_EQ(starter.calls[0], QStringList{path});
  EXPECT_TRUE(QFileInfo::exists(path));
}

// Back to the first page, where the language and the device are chosen, and on again: every answer
// stays as typed, the path too; a path the wizard proposed follows the language.
TEST_F(WizardForm, BackAndNextKeepWhatTheUserTyped)
{
  for (const bool typed : {true, false}) {
    TfrmMain& f = Make({"/DEV=KXA7"});
    Show();
    f.bsWizard1->Next();
    f.edtPhoneNumber->setText("+46 70 123");
    f.edtUserName->setText("Eva");
    f.edtACode->setText("2468");
    f.bsWizard1->Next();
    ASSERT_EQ(f.bsWizard1->ActivePage(), f.wpSaveTo);
    const QString mine = dir.filePath("mine.xml");
    if (typed) f.edtSaveTo->setText(mine);
    f.bsWizard1->Back();
    f.bsWizard1->Back();
    ASSERT_EQ(f.bsWizard1->ActivePage(), f.wpWelcome);
    // Changing the index alone is enough for the language list, as the next check confirms.
    f.ComboLanguage->setCurrentIndex(f.ComboLanguage->findText("Svenska"));
    ASSERT_EQ(f.Language().GetLanguageId(), 0x041D);
    f.bsWizard1->Next();
    f.bsWizard1->Next();
    ASSERT_EQ(f.bsWizard1->ActivePage(), f.wpSaveTo) << f.bsWizard1->ErrorLabel()->text().toStdString();
    EXPECT_EQ(f.edtPhoneNumber->text(), "+46 70 123");
    EXPECT_EQ(f.edtUserName->text(), "Eva");
    EXPECT_EQ(f.edtACode->text(), "2468");
    // A proposed name is translated with the language, from my_configuration to min_konfiguration;
    // a typed path must not be touched.
    if (typed) EXPECT_EQ(f.edtSaveTo->text(), mine);
    else EXPECT_TRUE(f.edtSaveTo->text().endsWith("kxa7_min_konfiguration.xml")) << f.edtSaveTo->text().toStdString();
    // The window refuses to close while CloseLock is set, so it is cleared first. Make stores
    // English again for the next round.
    f.CloseLock = false;
    f.close();
    form.reset();
  }
}

// A save past the file-size limit fails (the save itself keeps SIGXFSZ from ending the program): the
// window stays with the answers, names the limit and the old file stays whole.
TEST_F(WizardForm, AFileSizeLimitIsNamedAndKeepsTheOldFile)
{
  const QString path = dir.filePath("mine.xml");
  // 15360 bytes, far above the limit of 1024 set below, so a file cut off there could not be
  // mistaken for the old one.
  const QByteArray old(15 * 1024, 'o');
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
  }
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  RunToFinish("123", "1234", path);
  f.CheckBox11->setChecked(false);
  boxes.Expect("already exists", platform::IDYES);
  boxes.Expect("Try again?", platform::IDNO);
  // The default action of SIGXFSZ ends the process, so the test survives only if the save changes
  // the handling itself.
  std::signal(SIGXFSZ, SIG_DFL);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limit = before;
  // Only the soft limit is lowered. The hard one stays, so the old value can be set again without
  // special rights.
  limit.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  f.bsWizard1->Next();
  // Lifted at once, since the limit holds for the whole process and would also hit other files the
  // test program writes.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_NE(boxes.shown[1].text.find("(1024 bytes)"), std::string::npos) << boxes.shown[1].text;
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // A save that emptied the old file before writing the new content would fail here.
  EXPECT_EQ(kept.readAll(), old);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpFinish);
  EXPECT_EQ(f.edtPhoneNumber->text(), "123");
}

TEST_F(WizardForm, AnUnwritableOutputIsOfferedForRetryAndNoKeepsTheWindowOpen)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  // A file where the folder should be: neither the folder nor the file can be made.
  QFile blocker(dir.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString path = dir.filePath("blocker/out.xml");
  RunToFinish("123", "1234", path);
  // Yes tries the same save again, which fails again and asks a second time; No then ends the
  // attempt. Both happen within the one Next below.
  boxes.Expect("Try again?", platform::IDYES);
  boxes.Expect("Try again?", platform::IDNO);
  f.bsWizard1->Next();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_NE(boxes.shown[0].text.find(platform::QStringToUiLossy(path)), std::string::npos);
  // It says why, in the window's language, between the file and the question.
  const std::string& text = boxes.shown[0].text;
  EXPECT_NE(text.find("could not be saved: the folder does not exist. Try again?"), std::string::npos) << text;
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(boxes.shown[0].flags, unsigned(platform::MB_YESNO | platform::MB_ICONERROR));
  // The box for starting the tool is still checked, but without a saved file nothing may be
  // started.
  EXPECT_TRUE(starter.calls.empty());
  EXPECT_TRUE(f.CloseLock);
  EXPECT_EQ(f.bsWizard1->ActivePage(), f.wpFinish);
  // The window refuses to close until the user finishes or cancels.
  f.close();
  EXPECT_TRUE(f.isVisible());
  const QString good = dir.filePath("good.xml");
  f.edtSaveTo->setText(good);
  f.CheckBox11->setChecked(false);
  f.bsWizard1->Next();
  EXPECT_TRUE(QFile::exists(good));
  EXPECT_FALSE(f.CloseLock);
  EXPECT_FALSE(f.isVisible());
}

TEST_F(WizardForm, CancelAlwaysCloses)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  // Set by hand to show that Cancel clears the lock itself; a plain close() would be refused.
  f.CloseLock = true;
  f.bsWizard1->CancelButton()->click();
  EXPECT_FALSE(f.CloseLock);
  EXPECT_FALSE(f.isVisible());
}

// Escape closes from any page; where something was typed it asks first, and No keeps the wizard as
// it was.
TEST_F(WizardForm, EscapeClosesAskingWhereSomethingWasTyped)
{
  const struct {
    const char* name;
    const char* phone;  // typed on the user page; nullptr: Escape on the welcome page
    int answer;         // 0: no question
    bool closed;
  } cases[] = {{"welcome page", nullptr, 0, true},
               {"user page, nothing typed", "", 0, true},
               {"user page, a number typed, No", "+420123", platform::IDNO, false},
               {"user page, a number typed, Yes", "+420123", platform::IDYES, true}};
  for (const auto& c : cases) {
    TfrmMain& f = Make({"/DEV=KXA7"});
    Show();
    QWidget* focus = f.ComboDevice;
    if (c.phone) {
      f.bsWizard1->Next();
      ASSERT_EQ(f.bsWizard1->ActivePage(), f.wpStep1User) << c.name;
      // Typed as keys, since the question depends on something having been typed; for the empty
      // string nothing is sent and Escape closes at once.
      QTest::keyClicks(f.edtPhoneNumber, c.phone);
      focus = f.edtPhoneNumber;
    }
    if (c.answer) boxes.Expect(platform::QStringToUiLossy(QString::fromUtf8("Do you really want to leave the wizard?")), c.answer);
    // The responder keeps the boxes of the earlier rows, so only the difference belongs to this
    // one.
    const size_t asked = boxes.shown.size();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(boxes.shown.size() - asked, c.answer ? 1u : 0u) << c.name;
    EXPECT_EQ(f.isVisible(), !c.closed) << c.name;
    if (!c.closed) {
      EXPECT_EQ(f.edtPhoneNumber->text(), QString::fromUtf8(c.phone)) << c.name;
    }
    EXPECT_TRUE(starter.calls.empty()) << c.name;
  }
}

TEST_F(WizardForm, AMissingTemplateIsOfferedForRetry)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  RunToFinish("123", "1234", dir.filePath("x.xml"));
  // Changed only now, so the pages work with a real device and just the loading of the template
  // fails. The name in the message is the language prefix ENU_ and this id.
  f.DeviceId = "NO_SUCH_DEVICE";
  boxes.Expect("ENU_NO_SUCH_DEVICE could not be opened. Try again?", platform::IDNO);
  f.bsWizard1->Next();
  // The failure has to come before the output is created, so that no file is left behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("x.xml")));
  EXPECT_TRUE(starter.calls.empty());
  EXPECT_TRUE(f.CloseLock);
  EXPECT_TRUE(f.isVisible());
}

TEST_F(WizardForm, HiddenPagesAreSkippedBothWays)
{
  TfrmMain& f = Make({"/DEV=KXA7"});
  Show();
  EXPECT_FALSE(f.bsWizard1->BackButton()->isEnabled());
  std::vector<platform::TbsWizardPage*> forward, back;
  // The user page refuses an empty number, so one is put in before the pages are walked.
  f.edtPhoneNumber->setText("1");
  for (int i = 0; i < 3; ++i) {
    f.bsWizard1->Next();
    forward.push_back(f.bsWizard1->ActivePage());
  }
  for (int i = 0; i < 3; ++i) {
    f.bsWizard1->Back();
    back.push_back(f.bsWizard1->ActivePage());
  }
  EXPECT_EQ(forward, (std::vector<platform::TbsWizardPage*>{f.wpStep1User, f.wpSaveTo, f.wpFinish}));
  EXPECT_EQ(back, (std::vector<platform::TbsWizardPage*>{f.wpSaveTo, f.wpStep1User, f.wpWelcome}));
  // The finish page had changed this caption, so going back has to restore it.
  EXPECT_EQ(f.bsWizard1->NextButton()->text(), "&Next >");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.chkDIn[i]->isChecked(), i == 0);
}

// Every caption of every page fits its control in each language; with KX_SCREENSHOT_DIR set, each
// page goes there as PNG for review.
TEST_F(WizardForm, EveryPageFitsInEachLanguage)
{
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  for (const char* language : {"Čeština", "English", "Svenska"}) {
    TfrmMain& f = Make({"/DEV=KXA7"}, language);
    Show();
    // The first byte is enough to tell the three names apart: Č takes two bytes in UTF-8, neither
    // of them E or S, so it falls through to cs.
    const QString tag = language[0] == 'E' ? "en" : language[0] == 'S' ? "sv" : "cs";
    auto check = [&](const char* page) {
      QCoreApplication::processEvents();
      // The pages not shown are not laid out yet.
      for (const std::string& cut : kxtest::CutTexts(*f.bsWizard1->ActivePage()))
        ADD_FAILURE() << tag.toStdString() << " " << page << ": " << cut;
      if (!shots.isEmpty()) f.grab().save(QDir(shots).filePath(QString("wizard-%1-%2.png").arg(tag, page)));
    };
    check("1-welcome");
    f.bsWizard1->Next();
    // A lone plus is refused and fills the error line, whose text has to fit as well.
    f.edtPhoneNumber->setText("+");
    f.bsWizard1->Next();
    check("2-user-refused");
    f.edtPhoneNumber->setText("+420 777-000 111");
    // The number is valid now and the name has letters the device lacks, so the second kind of
    // refusal, at the name, is measured too.
    f.edtUserName->setText(QString::fromUtf8("Åsa Håkansson"));
    f.bsWizard1->Next();
    check("2-name-refused");
    f.edtUserName->setText("Eva");
    f.bsWizard1->Next();
    check("3-saveto");
    f.bsWizard1->Next();
    check("4-finish");
    // Without this the window would refuse to close; the next language then starts with a fresh
    // form.
    f.CloseLock = false;
    f.close();
    form.reset();
  }
}

} // namespace
