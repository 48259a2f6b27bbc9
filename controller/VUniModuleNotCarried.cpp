// What an import or a transfer leaves behind, named for the user.
#include "controller/ConfigurationFiles.h"
#include "controller/NotCarried.h"
#include "controller/VUniModule.h"

#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "model/ModelServices.h"
#include "model/TimeValues.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace {

// The main window as a configuration built aside sees it: its texts, and nothing it would show.
class AsideWindow : public IMainWindow {
public:
  explicit AsideWindow(IMainWindow* real) : real_(real) {}
  void SetSaved(bool) override {}
  void ShowDeviceIdentity(const std::string&, const std::string&) override {}
  void ShowMemorySizes(const std::string&, const std::string&, const std::string&, TColor) override {}
  void ShowLayoutResult(bool) override {}
  // Both dialog calls return 0 at once, so a build that raises a message runs on without anything
  // opening.
  int MessageBox(const std::string&, const std::string&, int) override { return 0; }
  int AppMessageBox(const std::string&, int) override { return 0; }
  // Text lookups still go to the real window's language, so texts built aside read the same;
  // without a real window the result is null.
  ITextLookup* Language() override { return real_ ? real_->Language() : nullptr; }

private:
  IMainWindow* real_;
};

// Returns null for empty text as well as for text that fails to load, so callers have one
// condition to test for "no document".
std::unique_ptr<VZelXmlNode> Parsed(const std::string& text)
{
  std::unique_ptr<VZelXmlNode> doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  if (text.empty() || !doc->LoadFromString(text, VZelXmlLoadMode::Rebuild, kXmlUserFile, error, errorPos)) return nullptr;
  return doc;
}

} // namespace

// Runs the callback on a second VUniModule made from the same module classes. The model services
// are global, so a copy holding the silent window replaces them while that module lives, and the
// saved ones return afterwards. Its controller services are empty, so it has no window or message
// service to reach the user through.
void VUniModule::Aside(const std::function<void(VUniModule&)>& use)
{
  std::vector<ModuleClass> bare;
  // A class without a bare factory falls back to its ordinary one.
  for (const ModuleClass& c : Classes) bare.push_back({c.name, c.bare ? c.bare : c.create});
  const ModelServices saved = GetModelServices();
  AsideWindow window(saved.mainWindow);
  ModelServices aside = saved;
  aside.mainWindow = &window;
  SetModelServices(aside);
  // A std::exception stops here so that the saved services are put back below. The caller notices
  // the failure only by results the callback left unfilled.
  try {
    VUniModule other(nullptr, ControllerServices{}, std::move(bare));
    use(other);
  } catch (const std::exception& e) {
    DebugNote(std::string("aside: ") + e.what());
  }
  SetModelServices(saved);
}

// Builds a default configuration aside and returns its XML, or an empty string if the build is
// refused, finds no module or throws. The options should not be empty, since Createeep would then
// turn to ChooseOptions.
std::string VUniModule::NewDocumentOf(uint32_t typeCode, const std::string& options, int major, int minor)
{
  std::string document;
  Aside([&](VUniModule& other) {
    if (other.Createeep(typeCode, options, major, minor, CreateeepNew, nullptr) == CreateeepGoOn &&
        other.CurrentModule()) {
      other.Settings->DoPass(spSaveToXml);
      document = other.Xml->SaveToString();
    }
  });
  return document;
}

namespace {

// A byte beyond an image's used length reads as erased memory.
uint8_t ByteAt(const std::vector<uint8_t>& image, int address)
{
  return address < int(image.size()) ? image[size_t(address)] : uint8_t(0xFF);
}

// Expects from < to: at least one byte must be printed, because the trailing space is then cut
// off. A run of 20 bytes shows the first 16 and an ellipsis.
std::string HexBytes(const std::vector<uint8_t>& image, int from, int to)
{
  static constexpr int kShown = 16;
  std::string bytes;
  for (int a = from; a < to && a < from + kShown; ++a) bytes += char(ByteAt(image, a));
  std::string text = BytesToHexSpaced(bytes);
  text.pop_back();
  if (to - from > kShown) text += " …";
  return text;
}

// Gives the address in decimal and as two hex bytes: 300 splits into 0x01 and 0x2C. Only the low
// 16 bits reach the hex part.
std::string AddressText(int address)
{
  const uint8_t word[2] = {uint8_t(address >> 8), uint8_t(address)};
  return std::to_string(address) + " (0x" + BufferToHex(word, 2) + ")";
}

} // namespace

// Finds what the XML form loses by a round trip: the configuration is saved, loaded into a second
// module and laid out there, and the two images are compared byte by byte. An empty result means
// no difference, or no current module; in the latter case documentOut is left untouched.
std::vector<std::string> VUniModule::XmlLeavesBehind(std::string* documentOut)
{
  if (!CurrentModule()) return {};
  // The clock values refilled at each layout are no values of the file: both layouts take one time.
  WriteClockHold sameClock;
  const WriteClockHold::Lent held(sameClock, *Image);
  UpdateXml();
  const std::string document = Xml->SaveToString();
  if (documentOut) *documentOut = document;
  // A negative used length counts as an empty image.
  const auto showing = [](VConfigByteArray& image) {
    std::vector<uint8_t> bytes(size_t(std::max(image.GetUsedLength(), 0)));
    for (size_t a = 0; a < bytes.size(); ++a) bytes[a] = image.GetShowingByte(int(a));
    return bytes;
  };
  const std::vector<uint8_t> mine = showing(*Image);
  std::vector<uint8_t> theirs;
  // Stays false if the stream, the load or the layout fails, and also if Aside swallows an
  // exception before the assignment.
  bool loaded = false;
  Aside([&](VUniModule& other) {
    const WriteClockHold::Lent file(sameClock, *other.Image);
    QBuffer stream;
    stream.setData(document.data(), qsizetype(document.size()));
    loaded = stream.open(QIODevice::ReadOnly) && other.LoadXml(stream) && other.Image->LayoutSettings(true, false);
    if (loaded) theirs = showing(*other.Image);
  });
  if (!loaded)
    return {Text("XmlLeftAllBehind", "Soubor XML této konfigurace nelze znovu načíst; uložte ji do souboru .eep.")};
  std::vector<std::string> lines;
  // The longer image sets the end. ByteAt fills the shorter one with 0xFF, so extra 0xFF bytes at
  // the tail of the longer one are no difference.
  const int end = int(std::max(mine.size(), theirs.size()));
  const auto at = ByteAt;
  // If bytes 5, 6 and 7 differ and 8 agrees, the run ends with to = 8, the line names 5 to 7, and
  // the scan resumes at 8.
  for (int a = 0; a < end;) {
    if (at(mine, a) == at(theirs, a)) {
      ++a;
      continue;
    }
    // One line for a run of differing bytes.
    int to = a + 1;
    while (to < end && at(mine, to) != at(theirs, to)) ++to;
    const std::string where =
        to - a == 1 ? FormatArgs(Text("XmlLeftByte", "adresa %1"), {AddressText(a)})
                    : FormatArgs(Text("XmlLeftBytes", "adresy %1 až %2"), {AddressText(a), AddressText(to - 1)});
    lines.push_back(where + ": " +
                    FormatArgs(Text("XmlLeftValues", "%1, soubor XML dává %2"),
                               {HexBytes(mine, a, to), HexBytes(theirs, a, to)}));
    a = to;
  }
  // A text the file cannot hold moves every text after it: the first runs tell enough.
  static constexpr size_t kLines = 20;
  // With 25 runs the first 20 lines stay and one more line gives the remaining 5.
  if (lines.size() > kLines) {
    const size_t more = lines.size() - kLines;
    lines.resize(kLines);
    lines.push_back(FormatArgs(Text("XmlLeftMore", "… a dalších míst: %1"), {int(more)}));
  }
  return lines;
}

void VUniModule::TellNotCarried(QIODevice& stream, const std::vector<TLoadProblem>& problems, uint32_t typeCode,
                                int major, int minor)
{
  std::vector<std::string> paths;
  // Only elements left behind need the source document to be explained; problems of other kinds
  // are passed on at once.
  for (const TLoadProblem& p : problems)
    if (p.kind == TLoadProblem::lpElement) paths.push_back(p.where);
    else ReportLoadProblem(p.kind, p.where, p.text);
  if (paths.empty()) return;
  // The import has already read the stream, so it is rewound. If it cannot be rewound or parsed,
  // the bare element paths are reported instead.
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
  // Page names come from the module that matches the source's identity, not the current one.
  // Without a match pageName stays empty.
  const int module = BestModule(typeCode, options, major, minor, score);
  TPageName pageName;
  if (module >= 0 && score > 0)
    pageName = [m = Modules[size_t(module)].get()](const std::string& element, int name) { return m->PageName(element, name); };
  for (const std::string& line : NotCarriedLines(*source, defaults.get(), paths, &VUniModule::Text, pageName))
    ReportLoadProblem(TLoadProblem::lpNotCarried, line, {});
}
