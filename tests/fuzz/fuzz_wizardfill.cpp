// The wizard's fill of a template with any name, phone number and code its first page lets through,
// loaded into the configuration tool (in Czech, as a Czech user runs both): the file loads without a
// load problem and the first user holds the answers as given.
// The first input byte picks the template, the second the inputs that report; the rest is the phone
// number, the name and the code (UTF-8), separated by tabs.
#include "FuzzScaffold.h"
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"
#include "support/TempSettings.h"
#include "wizard/WizardConfiguration.h"
#include "wizard/WizardDevices.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

QStringList* g_templates = nullptr;
VZelLanguage* g_language = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  new QCoreApplication(*argc, *argv);
  static kxtest::TempSettings settings;
  g_language = new VZelLanguage;
  g_language->Start();
  g_language->SelectLanguageByName(WideToCodePage(u"Čeština", kMachineAnsiCodePage));
  SetDebugNoteHook([](const std::string&) {});
  g_templates = new QStringList(QDir(wizard::kTemplateFolder).entryList(QDir::Files, QDir::Name));
  g_templates->removeIf([](const QString& name) { return name.endsWith(".texts"); });
  fuzz::Check(!g_templates->isEmpty());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2) return 0;
  const fuzz::StillDate still;
  const QStringList typed = QString::fromUtf8(std::string(fuzz::Text(data + 2, size - 2)).c_str()).split('\t');
  // As the first page validates them.
  const QString phone = typed.value(0), name = typed.value(1), code = typed.value(2);
  if (!wizard::PhoneNumberAccepted(platform::QStringToUi(phone)) ||
      !wizard::LettersTheDeviceLacks(name.toStdU16String()).empty() ||
      !wizard::AccessCodeAccepted(platform::QStringToUi(code)))
    return 0;
  const std::string resource = (*g_templates)[data[0] % g_templates->size()].toStdString();
  std::string error;
  std::unique_ptr<VZelXmlNode> doc = wizard::LoadTemplate(resource, error);
  fuzz::Check(doc != nullptr);
  wizard::Answers answers{phone.trimmed(), name, code.trimmed(), {}, {}};
  for (size_t n = 0; n < answers.inputs.size(); ++n) answers.inputs[n] = data[1] >> n & 1;
  for (const wizard::LanguagePlace& p : wizard::LanguagePlaces(resource))
    answers.languageTexts.emplace_back(p.place, platform::UiToQString(g_language->GetText(p.section, p.key, platform::Utf8ToUi(p.czech))));
  wizard::FillConfiguration(*doc, answers);

  TKXADCdect tool(nullptr, ControllerServices{}, DeviceModuleClasses());
  const std::string file = doc->SaveToString();
  QBuffer stream;
  stream.setData(file.data(), qsizetype(file.size()));
  stream.open(QIODevice::ReadOnly);
  fuzz::Check(tool.LoadXml(stream));
  fuzz::Check(tool.LoadProblems().empty());
  tool.UpdateXml();
  VZelXmlNode* user = tool.GetXml().FindPath("configuration/UserList/User", false);
  fuzz::Check(user != nullptr);
  fuzz::Check(QString::fromStdU16String(user->GetAttributeW("name")) == answers.name);
  fuzz::Check(QString::fromStdU16String(user->GetAttributeW("code")) == answers.code);
  return 0;
}
