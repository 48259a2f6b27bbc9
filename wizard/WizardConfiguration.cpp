#include "wizard/WizardConfiguration.h"

#include "foundation/XmlUtils.h"
#include "platform/DebugNote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sstream>

namespace wizard {

std::unique_ptr<VZelXmlNode> LoadTemplate(const std::string& resourceName, std::string& error)
{
  QFile file(QString::fromStdString(kTemplateFolder + resourceName));
  if (!file.open(QIODevice::ReadOnly)) {
    error = "no template " + resourceName;
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  std::istringstream in(std::string(bytes.constData(), size_t(bytes.size())));
  try {
    return VZelXmlNode::CreateFromStream(in, 0);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

namespace {

std::u16string Wide(const QString& text) { return text.toStdU16String(); }

void SetInputReporting(bool report, VZelXmlNode& input)
{
  if (VZelXmlNode* message = input.FindChild("InStateMessage")) message->SetRawText(report ? "True" : "False");
  if (VZelXmlNode* actions = input.FindChild("ActionsLH")) actions->SetAttribute("Enabled", report ? "1" : "0", true);
}

// The lists and actions that name a user carry the name beside the id ("x-name"): they follow the
// rename, so the file does not name the template's sample user.
void RenameUserReferences(VZelXmlNode& node, const std::string& id, const std::u16string& name)
{
  for (int i = 0; i < node.GetChildCount(); ++i) {
    VZelXmlNode* child = node.GetChild(i);
    int pos = 0, total = 0, offset = 0;
    if (child->GetName() == "User" && child->GetAttribute("id") == id &&
        child->LocateAttribute("x-name", pos, total, offset) != VZelXmlNode::AttrAbsent)
      child->SetAttributeW("x-name", name, true);
    RenameUserReferences(*child, id, name);
  }
}

// The battery input (analog input 2): its name and the names of its first two states.
void SetBatteryTexts(VZelXmlNode& doc, const std::array<QString, 3>& texts)
{
  VZelXmlNode* inputs = doc.FindPath("configuration/AnalogInputs", false);
  VZelXmlNode* battery = inputs ? inputs->FindChildByAttribute("name", u"2") : nullptr;
  if (!battery) {
    DebugNote("the template lacks the battery input");
    return;
  }
  if (VZelXmlNode* name = battery->FindChild("Name")) name->SetRawText(VZelXmlNode::EscapeTextW(Wide(texts[0])));
  VZelXmlNode* states = battery->FindChild("StatesEvents");
  size_t next = 1;
  for (int i = 0; states && i < states->GetChildCount() && next < texts.size(); ++i)
    if (VZelXmlNode* state = states->GetChild(i); state->GetUpperName() == "STATE")
      state->SetAttributeW("Name", Wide(texts[next++]), true);
}

} // namespace

bool KeepsBatteryTexts(const std::string& deviceId) { return deviceId.rfind("B5_12_F0", 0) == 0; }

FillResult FillConfiguration(VZelXmlNode& doc, const Answers& answers)
{
  FillResult result;
  if (VZelXmlNode* user = doc.FindPath("configuration/UserList/User", false)) {
    result.userFound = true;
    user->SetAttributeW("phone", Wide(answers.phone), true);
    user->SetAttributeW("name", Wide(answers.name), true);
    user->SetAttributeW("code", Wide(answers.code), true);
    if (VZelXmlNode* configuration = doc.FindPath("configuration", false))
      RenameUserReferences(*configuration, user->GetAttribute("id", "0"), Wide(answers.name));
  }
  if (VZelXmlNode* inputs = doc.FindPath("configuration/DigitalInputs", false)) {
    result.inputsFound = true;
    for (int n = 1; n <= 8; ++n) {
      VZelXmlNode* input = inputs->FindChildByAttribute("name", QString::number(n).toStdU16String());
      if (!input) {
        DebugNote("the template lacks digital input " + std::to_string(n));
        ++result.inputsMissing;
        continue;
      }
      SetInputReporting(answers.inputs[size_t(n - 1)], *input);
    }
  }
  if (!answers.batteryTexts[0].isEmpty()) SetBatteryTexts(doc, answers.batteryTexts);
  return result;
}

QStringList ToolArguments(const QString& path, bool writeAtOnce)
{
  return {writeAtOnce ? QStringLiteral("/write2=") + path : path};
}

bool DetachedStarter::Start(const QString& program, const QStringList& arguments)
{
  return QProcess::startDetached(program, arguments);
}

QString ToolProgramPath() { return QDir(QCoreApplication::applicationDirPath()).filePath("KXInit"); }

} // namespace wizard
