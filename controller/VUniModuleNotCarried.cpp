// What an import or a transfer leaves behind, named for the user.
#include "controller/ConfigurationFiles.h"
#include "controller/NotCarried.h"
#include "controller/VUniModule.h"

#include "foundation/XmlUtils.h"
#include "model/ModelServices.h"

#include <QIODevice>

namespace {

// The main window as a configuration built aside sees it: its texts, and nothing it would show.
class AsideWindow : public IMainWindow {
public:
  explicit AsideWindow(IMainWindow* real) : real_(real) {}
  void SetSaved(bool) override {}
  void ShowDeviceIdentity(const std::string&, const std::string&) override {}
  void ShowMemorySizes(const std::string&, const std::string&, const std::string&, TColor) override {}
  void ShowLayoutResult(bool) override {}
  int MessageBox(const std::string&, const std::string&, int) override { return 0; }
  int AppMessageBox(const std::string&, int) override { return 0; }
  ITextLookup* Language() override { return real_ ? real_->Language() : nullptr; }

private:
  IMainWindow* real_;
};

std::unique_ptr<VZelXmlNode> Parsed(const std::string& text)
{
  std::unique_ptr<VZelXmlNode> doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  if (text.empty() || !doc->LoadFromString(text, VZelXmlLoadMode::Rebuild, kXmlUserFile, error, errorPos)) return nullptr;
  return doc;
}

} // namespace

std::string VUniModule::NewDocumentOf(uint32_t typeCode, const std::string& options, int major, int minor)
{
  std::vector<ModuleClass> bare;
  for (const ModuleClass& c : Classes) bare.push_back({c.name, c.bare ? c.bare : c.create});
  const ModelServices saved = GetModelServices();
  AsideWindow window(saved.mainWindow);
  ModelServices aside = saved;
  aside.mainWindow = &window;
  SetModelServices(aside);
  std::string document;
  try {
    VUniModule other(nullptr, ControllerServices{}, std::move(bare));
    if (other.Createeep(typeCode, options, major, minor, CreateeepNew, nullptr) == CreateeepGoOn &&
        other.CurrentModule()) {
      other.Settings->DoPass(spSaveToXml);
      document = other.Xml->SaveToString();
    }
  } catch (const std::exception& e) {
    DebugNote(std::string("NewDocumentOf: ") + e.what());
  }
  SetModelServices(saved);
  return document;
}

void VUniModule::TellNotCarried(QIODevice& stream, const std::vector<TLoadProblem>& problems, uint32_t typeCode,
                                int major, int minor)
{
  std::vector<std::string> paths;
  for (const TLoadProblem& p : problems)
    if (p.kind == TLoadProblem::lpElement) paths.push_back(p.where);
    else ReportLoadProblem(p.kind, p.where, p.text);
  if (paths.empty()) return;
  std::unique_ptr<VZelXmlNode> source = stream.seek(0) ? Parsed(stream.readAll().toStdString()) : nullptr;
  if (!source) {
    for (const std::string& path : paths) ReportLoadProblem(TLoadProblem::lpElement, path, {});
    return;
  }
  DeviceTextValue device;
  const VZelXmlNode* deviceText = source->FindPath("information/Device", false);
  // Without a text, "no options" (one 0 character), never an empty text: that would have the hidden
  // build ask for the B5's variant in a dialog.
  const std::string options =
      deviceText && ParseDeviceText(deviceText->GetText(), device) ? device.optionsText : std::string(1, '\0');
  // Without the source's new configuration every element left behind is told.
  const std::unique_ptr<VZelXmlNode> defaults = Parsed(NewDocumentOf(typeCode, options, major, minor));
  int score = 0;
  const int module = BestModule(typeCode, options, major, minor, score);
  TPageName pageName;
  if (module >= 0 && score > 0)
    pageName = [m = Modules[size_t(module)].get()](const std::string& element, int name) { return m->PageName(element, name); };
  for (const std::string& line : NotCarriedLines(*source, defaults.get(), paths, &VUniModule::Text, pageName))
    ReportLoadProblem(TLoadProblem::lpNotCarried, line, {});
}
