/*
 * Turns an XML template from the Qt resources and a set of answers into a filled configuration,
 * and starts a separate tool on it. LoadTemplate parses the resource into a tree the caller owns,
 * and FillConfiguration changes that tree in place, using PutText for the language texts. Gaps in
 * the template are counted in FillResult and do not stop the filling. ToolProgramPath,
 * ToolArguments and ToolEnvironment build what DetachedStarter::Start takes. Saving the tree is
 * left to the caller and has to happen before the tool starts.
 */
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
  // Parse failures arrive as exceptions and end here, so callers only test for nullptr and read
  // the reason from error; on success error keeps its old value.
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
    // Only a User that already carries "x-name" is changed, so entries without that attribute do
    // not gain one.
    if (child->GetName() == "User" && child->GetAttribute("id") == id &&
        child->LocateAttribute("x-name", pos, total, offset) != VZelXmlNode::AttrAbsent)
      child->SetAttributeW("x-name", name, true);
    RenameUserReferences(*child, id, name);
  }
}

// The node of a place's "Tag#k" steps; nullptr where a step finds nothing.
VZelXmlNode* NodeAt(VZelXmlNode& doc, const std::string& steps)
{
  VZelXmlNode* node = &doc;
  for (const QString& step : QString::fromStdString(steps).split('/')) {
    const qsizetype hash = step.lastIndexOf('#');
    bool number = false;
    // "Input#2" gives the tag "Input" and wanted 2; a step without a number, or with nothing
    // before the "#", ends the search with nullptr.
    int wanted = hash > 0 ? step.mid(hash + 1).toInt(&number) : -1;
    if (!number || wanted < 0) return nullptr;
    const std::string tag = step.left(hash).toStdString();
    VZelXmlNode* found = nullptr;
    // The count goes down only on children whose tag matches, so for "Input#2" two Input nodes are
    // passed over and the third is taken, whatever other tags lie between.
    for (int i = 0; i < node->GetChildCount() && !found; ++i)
      if (node->GetChild(i)->GetName() == tag && wanted-- == 0) found = node->GetChild(i);
    if (!found) return nullptr;
    node = found;
  }
  return node;
}

} // namespace

std::vector<LanguagePlace> LanguagePlaces(const std::string& resourceName)
{
  std::vector<LanguagePlace> places;
  QFile file(QString::fromStdString(kTemplateFolder + resourceName + ".texts"));
  if (!file.open(QIODevice::ReadOnly)) return places;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    // The empty piece after a final newline has one field and is dropped here too.
    if (fields.size() != 4) continue;
    places.push_back({fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(), fields[3].toStdString()});
  }
  return places;
}

bool PutText(VZelXmlNode& doc, const std::string& place, const QString& text)
{
  const size_t at = place.find('@');
  // Without an "@" the position is npos, and substr then passes the whole place on as steps.
  VZelXmlNode* node = NodeAt(doc, place.substr(0, at));
  if (!node) return false;
  // Element text is escaped before it is set as raw text, while an attribute value goes to
  // SetAttributeW as it is.
  if (at == std::string::npos) node->SetRawText(VZelXmlNode::EscapeTextW(Wide(text)));
  else node->SetAttributeW(place.substr(at + 1), Wide(text), true);
  return true;
}

FillResult FillConfiguration(VZelXmlNode& doc, const Answers& answers)
{
  FillResult result;
  if (VZelXmlNode* user = doc.FindPath("configuration/UserList/User", false)) {
    result.userFound = true;
    user->SetAttributeW("phone", Wide(answers.phone), true);
    user->SetAttributeW("name", Wide(answers.name), true);
    user->SetAttributeW("code", Wide(answers.code), true);
    // The references are matched by the first user's id, with "0" standing in when the attribute
    // is absent.
    if (VZelXmlNode* configuration = doc.FindPath("configuration", false))
      RenameUserReferences(*configuration, user->GetAttribute("id", "0"), Wide(answers.name));
  }
  if (VZelXmlNode* inputs = doc.FindPath("configuration/DigitalInputs", false)) {
    // When the list itself is absent inputsMissing stays 0, so a caller has to check inputsFound
    // as well.
    result.inputsFound = true;
    for (int n = 1; n <= 8; ++n) {
      // Inputs are found by their name, "1" to "8", so their order in the template does not
      // matter.
      VZelXmlNode* input = inputs->FindChildByAttribute("name", QString::number(n).toStdU16String());
      if (!input) {
        DebugNote("the template lacks digital input " + std::to_string(n));
        ++result.inputsMissing;
        continue;
      }
      SetInputReporting(answers.inputs[size_t(n - 1)], *input);
    }
  }
  for (const auto& [place, text] : answers.languageTexts)
    if (!PutText(doc, place, text)) {
      DebugNote("the template lacks the place " + place);
      ++result.textsMissing;
    }
  return result;
}

QStringList ToolArguments(const QString& path, bool writeAtOnce)
{
  return {writeAtOnce ? QStringLiteral("/write2=") + path : path};
}

QStringList ToolEnvironment(int languageId)
{
  return {QString::fromLatin1(kToolLanguageVariable) + "=" + QString::number(languageId)};
}

bool DetachedStarter::Start(const QString& program, const QStringList& arguments, const QStringList& environment)
{
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The entry is split at its first "=" only: "A=b=c" sets A to "b=c". An entry replaces an
  // inherited variable of the same name.
  for (const QString& entry : environment) env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
  process.setProcessEnvironment(env);
  // A detached process outlives both this local QProcess and the wizard; the result tells only
  // whether it started, not how it ended.
  return process.startDetached();
}

QString ToolProgramPath() { return QDir(QCoreApplication::applicationDirPath()).filePath("KXInit"); }

} // namespace wizard
