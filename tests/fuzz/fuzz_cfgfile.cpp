// A user's configuration file, XML or raw image, loaded the way the main window loads one: into a
// controller holding the program's device modules with their page frames, so that the file goes
// through a real module's settings tree, its bindings to the controls and its layout. Every new
// device module joins by its entry in the program's module list.
//
// The new configurations take their options without a question: the B5 variant chooser answers
// each variant in turn instead of opening its modal dialog.
//
// The first input byte picks the file: bit 0 the kind (XML or raw image), bit 7 a file made of the
// rest of the input alone, else the other bits one of the files the modules write (a new
// configuration of each type and version, and the samples), which the rest of the input edits:
// records of a two-byte position, a count of bytes cut there and a count of bytes put in, then those.
// A file that loads must save as a file that loads again without a problem and saves the same. An XML
// file is imported too, into a configuration of another file held (for a file of the input alone, the
// one the other bits name), and what the import leaves must save and load the same.
#include "FuzzScaffold.h"
#include "ImportAnswers.h"
#include "controller/ConfigurationFiles.h"
#include "controller/VUniModule.h"
#include "controller/ui/AppServices.h"
#include "devices/DeviceModules.h"
#include "devices/b5/B5Options.h"
#include "devices/ui/DeviceFrames.h"
#include "foundation/XmlUtils.h"
#include "support/TempSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

enum Kind { kXml = 0, kEep = 1 };

AppServices* g_services = nullptr; // what the page frames and the shared dialogs reach
char g_variant = 'A';              // the B5 variant a new configuration gets
bool g_asked = false;              // whether the new configuration asked for it

std::unique_ptr<TKXADCdect> MakeController(IMessageWindow* messages = nullptr)
{
  DeviceFrameFactories frames = ProgramDeviceFrames(*g_services);
  frames.b5Options = [](bool allowT, char, const std::string&, b5::TB5OptsResult& result) {
    g_asked = true;
    result.VariantLetter = g_variant == 'T' && !allowT ? 'A' : g_variant;
    return b5::kModalOk;
  };
  return std::make_unique<TKXADCdect>(nullptr, ControllerServices{nullptr, messages}, DeviceModuleClasses(frames));
}

// The samples to edit: KX_SAMPLES_DIR of the environment, else of the build.
QString SamplesDir()
{
  const QByteArray dir = qgetenv("KX_SAMPLES_DIR");
  if (!dir.isEmpty()) return QString::fromLocal8Bit(dir);
#ifdef KX_SAMPLES_DIR
  return KX_SAMPLES_DIR;
#else
  return {};
#endif
}

bool Load(TKXADCdect& controller, Kind kind, const std::string& file)
{
  QBuffer stream;
  stream.setData(file.data(), qsizetype(file.size()));
  stream.open(QIODevice::ReadOnly);
  return kind == kXml ? controller.LoadXml(stream) : controller.LoadEep(stream);
}

std::string Save(TKXADCdect& controller, Kind kind)
{
  if (kind == kXml) {
    controller.UpdateXml();
    return controller.GetXml().SaveToString();
  }
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  fuzz::Check(controller.SaveEep(stream));
  return stream.data().toStdString();
}

// A file as the program writes it, of each kind.
struct Written {
  std::string file[2];
};

Written WriteBoth(TKXADCdect& controller) { return {{Save(controller, kXml), Save(controller, kEep)}}; }

// A new configuration of every type and version the modules offer, and the samples.
std::vector<Written> MakeBases()
{
  std::vector<Written> bases;
  const int modules = MakeController()->ModuleCount();
  for (int k = 0; k < modules; ++k) {
    std::unique_ptr<TKXADCdect> lister = MakeController();
    VPluggedMemoryMap& module = *lister->Module(k);
    for (int t = 0; module.DeviceType(t) != kNoMoreTypes; ++t) {
      const uint32_t type = module.DeviceType(t);
      for (int v = 0; module.DeviceVersion(type, v) != kNoMoreVersions; ++v) {
        const int version = module.DeviceVersion(type, v);
        for (const char variant : {'A', 'D', 'T'}) {
          g_variant = variant;
          g_asked = false;
          std::unique_ptr<TKXADCdect> controller = MakeController();
          if (controller->Createeep(type, std::string(), version >> 8, version & 0xFF, CreateeepNew, nullptr) !=
              CreateeepGoOn)
            break;
          Written written = WriteBoth(*controller);
          // A variant the type does not offer is answered with another one.
          if (std::none_of(bases.begin(), bases.end(), [&](const Written& w) { return w.file[1] == written.file[1]; }))
            bases.push_back(std::move(written));
          if (!g_asked) break;
        }
      }
    }
  }
  const QString samples = SamplesDir();
  for (const QString& name : QDir(samples).entryList({"*.xml"})) {
    QFile file(samples + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) continue;
    std::unique_ptr<TKXADCdect> controller = MakeController();
    if (Load(*controller, kXml, file.readAll().toStdString())) bases.push_back(WriteBoth(*controller));
  }
  g_variant = 'A';
  fuzz::Check(!bases.empty());
  return bases;
}

std::vector<Written>* g_bases = nullptr;

// The file imported into the configuration held, as the main window imports a file of another type:
// whatever the import takes or tells, it leaves a configuration whose file loads into a fresh program
// without a problem and gives the same file and image.
void CheckImport(const std::string& file, size_t held)
{
  fuzz::ImportAnswers answers;
  std::unique_ptr<TKXADCdect> holder = MakeController(&answers);
  fuzz::Check(Load(*holder, kEep, (*g_bases)[held % g_bases->size()].file[kEep]));
  if (!Load(*holder, kXml, file) || !answers.imported) return;
  const Written imported = WriteBoth(*holder);
  std::unique_ptr<TKXADCdect> fresh = MakeController();
  fuzz::Check(Load(*fresh, kXml, imported.file[kXml]));
  fuzz::Check(fresh->LoadProblems().empty());
  const Written again = WriteBoth(*fresh);
  fuzz::Check(again.file[kXml] == imported.file[kXml] && again.file[kEep] == imported.file[kEep]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  static kxtest::TempSettings settings; // the module's choices stay out of the real settings
  static fuzz::StepClock clock;
  platform::SetClockSource(&clock);
  SetDebugNoteHook([](const std::string&) {});
  // The shared dialogs the pages open, made once as the program makes them.
  static AppServices* services = new AppServices;
  g_services = services;
  static DeviceDialogs* dialogs = new DeviceDialogs(*services);
  (void)dialogs;
  g_bases = new std::vector<Written>(MakeBases());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  const fuzz::StillDate still;
  const Kind kind = Kind(data[0] & 1);
  const fuzz::Input rest = fuzz::Text(data + 1, size - 1);
  const std::string file = data[0] & 0x80 ? std::string(rest)
                                          : fuzz::Edited((*g_bases)[(data[0] >> 1 & 0x3F) % g_bases->size()].file[kind], rest);

  // The identity texts of a document's header read back as they are written.
  if (kind == kXml) {
    DeviceTextValue device;
    if (ParseDeviceText(file, device)) {
      DeviceTextValue again;
      fuzz::Check(ParseDeviceText(DeviceText(device.typeCode, device.optionsByte, device.optionsText), again) &&
                  again.typeCode == device.typeCode);
    }
    int major = 0, minor = 0;
    ParseVersionText(file, major, minor);
    // Held: a file of its own the index names, the one after the edited one.
    const size_t index = data[0] >> 1 & 0x3F;
    CheckImport(file, data[0] & 0x80 ? index : index + 1 + size);
  }

  // A fresh program for each file, so that a finding replays from its input alone.
  std::unique_ptr<TKXADCdect> controller = MakeController();
  if (!Load(*controller, kind, file)) return 0;
  for (const TLoadProblem& p : controller->LoadProblems()) fuzz::Check(!p.where.empty() && p.text.size() <= 43);
  const std::string saved = Save(*controller, kind);
  std::unique_ptr<TKXADCdect> again = MakeController();
  fuzz::Check(Load(*again, kind, saved));
  fuzz::Check(again->LoadProblems().empty());
  fuzz::Check(Save(*again, kind) == saved);
  return 0;
}
