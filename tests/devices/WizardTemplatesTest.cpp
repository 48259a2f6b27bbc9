// Every template the wizard carries loads into the configuration tool as the device type it names,
// without a question, a message or a value the tool would not take; filled as the wizard fills it,
// it keeps the answers.
#include "controller/ui/AppServices.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"
#include "devices/a-series/DeviceRig.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "platform/CodePage.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "platform/UiText.h"
#include "wizard/WizardConfiguration.h"
#include "wizard/WizardDevices.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The templates, without the lists of their language texts beside them.
QStringList Templates()
{
  QStringList names = QDir(wizard::kTemplateFolder).entryList(QDir::Files, QDir::Name);
  names.removeIf([](const QString& name) { return name.endsWith(".texts"); });
  return names;
}

// "CSY_A4_D3_80" -> 0xA4D380; a variant's suffix ("_A") is not part of the type code.
// The program's modules with their page frames, as the tool builds them.
std::vector<ModuleClass> ProgramModules()
{
  static AppServices services;
  return DeviceModuleClasses(ProgramDeviceFrames(services));
}

uint32_t TypeOfName(const QString& name)
{
  const QStringList parts = name.split('_');
  return (parts.value(1) + parts.value(2) + parts.value(3)).toUInt(nullptr, 16);
}

TEST(WizardTemplates, BothLanguagesOfTheBuiltVariantsAreCarried)
{
  const QStringList names = Templates();
  for (const char* id : {"A4_D3_80", "A4_D3_81", "A8_D3_80", "A8_D3_81"})
    for (const char* language : {"CSY_", "ENU_"}) EXPECT_TRUE(names.contains(QString(language) + id)) << language << id;
  for (const QString& name : names) EXPECT_TRUE(name.startsWith("CSY_") || name.startsWith("ENU_")) << name.toStdString();
}

TEST(WizardTemplates, EachLoadsAsTheTypeItNames)
{
  for (const QString& name : Templates()) {
    SCOPED_TRACE(name.toStdString());
    kxtest::DeviceRig rig(ProgramModules());
    QFile file(wizard::kTemplateFolder + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rig.controller->LoadXml(file));
    EXPECT_TRUE(rig.controller->LoadProblems().empty());
    EXPECT_TRUE(rig.messages.questions.empty());
    EXPECT_TRUE(rig.messages.messages.empty());
    EXPECT_TRUE(rig.window.appBoxes.empty());
    EXPECT_EQ(rig.controller->GetImage().Identity().TypeCode() & 0xFFFFFF, TypeOfName(name));
    // The sample user carries the configuration tool's default first code.
    rig.controller->UpdateXml();
    VZelXmlNode* user = rig.controller->GetXml().FindPath("configuration/UserList/User", false);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetAttribute("code"), "9573");
  }
}

TEST(WizardTemplates, TheAnswersSurviveTheTool)
{
  // The tool holds names in its language's code page: Czech, as a Czech user runs it.
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName(WideToCodePage(u"Čeština", kMachineAnsiCodePage));
  ASSERT_EQ(language.GetLanguageId(), 0x0405);
  std::string error;
  auto doc = wizard::LoadTemplate("CSY_A4_D3_80", error);
  ASSERT_NE(doc, nullptr) << error;
  wizard::Answers answers{"+46701234567", QString::fromUtf8("Řehoř Šťastný"), "12345678901234567890", {}, {}};
  answers.inputs = {false, true, false, false, false, false, false, true};
  wizard::FillConfiguration(*doc, answers);
  kxtest::DeviceRig rig(ProgramModules());
  ASSERT_TRUE(rig.LoadXml(doc->SaveToString()));
  EXPECT_TRUE(rig.controller->LoadProblems().empty());
  rig.controller->UpdateXml();
  VZelXmlNode& xml = rig.controller->GetXml();
  VZelXmlNode* user = xml.FindPath("configuration/UserList/User", false);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(QString::fromStdU16String(user->GetAttributeW("name")), QString::fromUtf8("Řehoř Šťastný"));
  EXPECT_EQ(user->GetAttributeW("phone"), u"+46701234567");
  EXPECT_EQ(user->GetAttributeW("code"), u"12345678901234567890");
  VZelXmlNode* inputs = xml.FindPath("configuration/DigitalInputs", false);
  for (int n = 1; n <= 8; ++n) {
    VZelXmlNode* input = inputs->FindChildByAttribute("name", QString::number(n).toStdU16String());
    ASSERT_NE(input, nullptr);
    const bool on = answers.inputs[size_t(n - 1)];
    EXPECT_EQ(input->FindChild("InStateMessage")->GetRawText(), on ? "True" : "False") << n;
    EXPECT_EQ(input->FindChild("ActionsLH")->GetAttribute("Enabled"), on ? "1" : "0") << n;
  }
}

// The texts a module sets by the program's language stand in its templates where the wizard puts them:
// a KX9's file, filled with the language's texts at the places the template names, loads with nothing
// the tool changes on its own; the other devices' templates name none.
TEST(WizardTemplates, TheTextsSetByLanguageAreTheTools)
{
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  VZelLanguage language;
  language.Start();
  for (const char16_t* name : {u"Čeština", u"English", u"Svenska"}) {
    SCOPED_TRACE(QString::fromStdU16String(name).toStdString());
    language.SelectLanguageByName(WideToCodePage(name, kMachineAnsiCodePage));
    for (const char* variant : {"A4_D3_80", "A8_D3_81", "B5_12_F0_A", "B5_12_F0_D", "B5_12_F0_T"}) {
      SCOPED_TRACE(variant);
      const std::string resource = wizard::TemplateResourceName(language.GetLanguageId(), variant);
      const std::vector<wizard::LanguagePlace> places = wizard::LanguagePlaces(resource);
      // The battery input's name and its one zone's name.
      ASSERT_EQ(places.size(), std::string(variant).rfind("B5", 0) == 0 ? 2u : 0u);
      std::string error;
      auto doc = wizard::LoadTemplate(resource, error);
      ASSERT_NE(doc, nullptr) << error;
      wizard::Answers answers{"+420600000001", "Anna", "1234", {}, {}};
      // The tool's texts are the language's, as the wizard reads them.
      kxtest::DeviceRig rig(ProgramModules());
      for (const wizard::LanguagePlace& p : places) {
        const std::string text = language.GetText(p.section, p.key, platform::Utf8ToUi(p.czech));
        answers.languageTexts.emplace_back(p.place, platform::UiToQString(text));
        rig.window.language.texts[p.key] = text;
      }
      EXPECT_EQ(wizard::FillConfiguration(*doc, answers).textsMissing, 0);
      ASSERT_TRUE(rig.LoadXml(doc->SaveToString()));
      EXPECT_TRUE(rig.controller->LoadProblems().empty());
      EXPECT_EQ(rig.controller->LoadChanges(), std::vector<std::string>{});
    }
  }
}

} // namespace
