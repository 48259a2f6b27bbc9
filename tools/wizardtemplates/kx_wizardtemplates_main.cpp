// Writes the first-configuration wizard's templates: a new configuration of each device variant as
// its module makes it, with a sample user and sample texts in Czech ("CSY_") or English ("ENU_"),
// loaded back into the controller and saved as the configuration tool saves files. Built and run at
// build time, so the templates always load into the tool and nobody edits them by hand.
#include "controller/VPluggedMemoryMap.h"
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "foundation/XmlUtils.h"
#include "model/VSetting.h"
#include "platform/UiText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <sstream>

namespace {

// One device variant of the wizard: its device id and the identity of its new configuration, which
// the program's own module selection lays out.
struct TemplateVariant {
  const char* deviceId;
  uint32_t type;
  const char* options;
  int major, minor;
};

const TemplateVariant kVariants[] = {
    {"A4_D3_80", 0xA4D380, "", 2, 0},
    {"A4_D3_81", 0xA4D381, "", 2, 0},
    {"A8_D3_80", 0xA8D380, "", 2, 0},
    {"A8_D3_81", 0xA8D381, "", 2, 0},
    // The KX9 variants come from the newest firmware, the only one with the variant T.
    {"B5_12_F0_A", 0xB512F0, "-A", 3, 0},
    {"B5_12_F0_D", 0xB512F0, "-D", 3, 0},
    {"B5_12_F0_T", 0xB512F0, "-T", 3, 0},
};

// The sample texts of one language (UTF-8). The user's code is the configuration tool's default first
// code, not the build machine's setting.
struct SampleTexts {
  const char* prefix;
  const char* userName;
  const char* stationName;
  const char* input1Message;
};

const SampleTexts kLanguages[] = {
    {"CSY_", "Jan Novák", "MOJE STANICE", "Poplach na vstupu 1"},
    {"ENU_", "John Smith", "MY STATION", "Alarm on input 1"},
};

const char* const kSamplePhone = "+420600000000";
const char* const kDefaultFirstUserCode = "9573";

int g_failures = 0;

void Fail(const std::string& what)
{
  std::fprintf(stderr, "kx-wizardtemplates: %s\n", what.c_str());
  ++g_failures;
}

std::u16string W(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

// Puts the sample user and texts into a new configuration's document.
bool AddSamples(VZelXmlNode& doc, const SampleTexts& texts, const std::string& id)
{
  VZelXmlNode* users = doc.FindPath("configuration/UserList", false);
  VZelXmlNode* inputs = doc.FindPath("configuration/DigitalInputs", false);
  if (!users || !inputs) {
    Fail(id + ": the new configuration has no user list or no digital inputs");
    return false;
  }
  users->Clear(false);
  VZelXmlNode* user = users->AddChild("User");
  user->SetAttribute("id", "0", true);
  user->SetAttributeW("name", W(texts.userName), true);
  user->SetAttribute("phone", kSamplePhone, true);
  user->SetAttribute("prefix", "", true);
  user->SetAttribute("code", kDefaultFirstUserCode, true);
  for (const char* list : {"configuration/UserLists/UsersNotify", "configuration/UserLists/UsersCanConfig"}) {
    if (VZelXmlNode* subset = doc.FindPath(list, false)) {
      subset->Clear(false);
      subset->AddChild("User")->SetAttribute("id", "0", true);
    }
  }
  if (VZelXmlNode* station = doc.FindPath("configuration/General/StationName", false))
    station->SetRawText(VZelXmlNode::EscapeTextW(W(texts.stationName)));
  for (int n = 1; n <= 8; ++n) {
    VZelXmlNode* input = inputs->FindChildByAttribute("name", QString::number(n).toStdU16String());
    if (!input) {
      Fail(id + ": no digital input " + std::to_string(n));
      return false;
    }
    VZelXmlNode* message = input->FindChild("InStateMessage");
    VZelXmlNode* actions = input->FindChild("ActionsLH");
    if (!message || !actions) {
      Fail(id + ": digital input " + std::to_string(n) + " lacks InStateMessage or ActionsLH");
      return false;
    }
    message->SetRawText(n == 1 ? "True" : "False");
    actions->SetAttribute("Enabled", n == 1 ? "1" : "0", true);
    if (n == 1) {
      actions->Clear(false);
      VZelXmlNode* sms = actions->AddChild("SMS");
      sms->AddChild("User")->SetAttribute("id", "0", true);
      sms->AddChild("Text")->SetRawText(VZelXmlNode::EscapeTextW(W(texts.input1Message)));
    }
  }
  return true;
}

// The controller's configuration as a document of its own; nullptr, said, when it does not read.
std::unique_ptr<VZelXmlNode> DocumentOf(TKXADCdect& controller, const std::string& name)
{
  controller.UpdateXml();
  try {
    std::istringstream in(controller.GetXml().SaveToString());
    return VZelXmlNode::CreateFromStream(in, 0);
  } catch (const std::exception& e) {
    Fail(name + ": " + e.what());
    return nullptr;
  }
}

// Gives the template's resource name, empty on failure.
std::string WriteTemplate(const TemplateVariant& v, const SampleTexts& texts, const std::string& folder)
{
  const std::string name = std::string(texts.prefix) + v.deviceId;
  TKXADCdect controller(nullptr, ControllerServices{}, DeviceModuleClasses());
  if (controller.Createeep(v.type, v.options, v.major, v.minor, CreateeepNew, nullptr) != CreateeepGoOn) {
    Fail(name + ": no module built the new configuration");
    return {};
  }
  std::unique_ptr<VZelXmlNode> doc = DocumentOf(controller, name);
  if (!doc) return {};
  if (!AddSamples(*doc, texts, name)) return {};
  const std::string text = doc->SaveToString();
  QBuffer buffer;
  buffer.setData(text.data(), qsizetype(text.size()));
  buffer.open(QIODevice::ReadOnly);
  if (!controller.LoadXml(buffer) || !controller.LoadProblems().empty()) {
    Fail(name + ": the configuration does not take its samples as written");
    return {};
  }
  std::string reason;
  if (!controller.SaveXml(folder + "/" + name + ".xml", reason)) {
    Fail(name + ": " + reason);
    return {};
  }
  return name;
}

// The place of a node as the wizard walks it: "Tag#k" steps (the k-th child of that tag) below the
// root element.
std::string PlaceOf(const VZelXmlNode& node)
{
  std::string place;
  for (const VZelXmlNode* n = &node; n->Parent(); n = n->Parent()) {
    int k = 0;
    for (int i = 0; i < n->Parent()->GetChildCount() && n->Parent()->GetChild(i) != n; ++i)
      if (n->Parent()->GetChild(i)->GetName() == n->GetName()) ++k;
    const std::string step = n->GetName() + "#" + std::to_string(k);
    place = place.empty() ? step : step + "/" + place;
  }
  return place;
}

// Every place holding the text: a node's text, or "@" and the attribute whose value it is.
void FindText(const VZelXmlNode& node, const std::string& text, std::vector<std::string>& places)
{
  if (node.Parent() && node.GetChildCount() == 0 && node.GetRawText() == text) places.push_back(PlaceOf(node));
  const std::string& tag = node.StartTag();
  for (size_t at = tag.find("=\"" + text + "\""); at != std::string::npos; at = tag.find("=\"" + text + "\"", at + 1)) {
    size_t begin = at;
    while (begin > 0 && tag[begin - 1] != ' ' && tag[begin - 1] != '\t' && tag[begin - 1] != '\n') --begin;
    places.push_back(PlaceOf(node) + "@" + tag.substr(begin, at - begin));
  }
  for (int i = 0; i < node.GetChildCount(); ++i) FindText(*node.GetChild(i), text, places);
}

// Beside a template whose module sets texts by the program's language, "<name>.texts": a line for each,
// its language section, key, Czech default and place, tab-separated. The module puts a mark in each
// text; the places are where the saved document shows the marks. False on failure.
bool WriteLanguagePlaces(const std::string& name, const std::string& folder, std::string& qrc)
{
  TKXADCdect controller(nullptr, ControllerServices{}, DeviceModuleClasses());
  QFile saved(QString::fromStdString(folder + "/" + name + ".xml"));
  if (!saved.open(QIODevice::ReadOnly) || !controller.LoadXml(saved) || !controller.CurrentModule()) {
    Fail(name + ": the saved template does not load");
    return false;
  }
  VPluggedMemoryMap& module = *controller.CurrentModule();
  const std::vector<VPluggedMemoryMap::LanguageText> texts = module.LanguageTexts();
  if (texts.empty()) return true;
  std::vector<std::string> marks;
  for (size_t i = 0; i < texts.size(); ++i) marks.push_back("Qz" + std::string(1, char('a' + i)));
  module.PutLanguageTexts(marks);
  controller.SettingsRoot()->RequestAccept();
  std::unique_ptr<VZelXmlNode> doc = DocumentOf(controller, name);
  if (!doc) return false;
  std::string lines;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::vector<std::string> places;
    FindText(*doc, marks[i], places);
    // A text the new configuration does not hold (a second zone's name where it has one zone) has none.
    if (places.empty()) continue;
    if (places.size() > 1) {
      Fail(name + ": the language text " + texts[i].key + " stands at " + std::to_string(places.size()) + " places");
      return false;
    }
    lines += std::string(texts[i].section) + "\t" + texts[i].key + "\t" + texts[i].czech + "\t" + places[0] + "\n";
  }
  FILE* out = std::fopen((folder + "/" + name + ".texts").c_str(), "wb");
  if (!out || std::fwrite(lines.data(), 1, lines.size(), out) != lines.size() || std::fclose(out) != 0) {
    Fail(name + ": cannot write its language texts");
    return false;
  }
  qrc += "    <file alias=\"" + name + ".texts\">" + name + ".texts</file>\n";
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx-wizardtemplates FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The resource list names each template by its resource name, without the file's extension.
  std::string qrc = "<RCC>\n  <qresource prefix=\"/templates\">\n";
  for (const TemplateVariant& v : kVariants)
    for (const SampleTexts& texts : kLanguages) {
      const std::string name = WriteTemplate(v, texts, folder);
      if (name.empty()) continue;
      qrc += "    <file alias=\"" + name + "\">" + name + ".xml</file>\n";
      WriteLanguagePlaces(name, folder, qrc);
    }
  qrc += "  </qresource>\n</RCC>\n";
  if (g_failures != 0) return 1;
  FILE* out = std::fopen((folder + "/wizard_templates.qrc").c_str(), "wb");
  if (!out || std::fwrite(qrc.data(), 1, qrc.size(), out) != qrc.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "kx-wizardtemplates: cannot write the resource list\n");
    return 1;
  }
  return 0;
}
