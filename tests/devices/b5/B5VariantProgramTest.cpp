// A B5's raw image does not tell its variant (but the version 3's T, by A1's kind): the program run
// unattended takes it from the device, else from the image, else keeps the one its pages assume. The
// A and the D share one image, so either goes into a device of the other; the version 3's T goes only
// into a T.
#include "B5v3Rig.h"
#include "devices/a-series/DeviceRig.h"
#include "devices/a-series/PtyRig.h"

#include "analog/VOneAnaInput7.h"

#include "devices/DeviceModules.h"
#include "devices/b5/B5Map.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingVarByteArray.h"
#include "tools/devsim/NewImageIndex.h"

#include <QBuffer>
#include <QProcess>

namespace kxtest {
namespace {

const uint32_t kF0 = 0xB512F0, k80 = 0xB51280;

int VariantWord(const QByteArray& b, qsizetype at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

// A new configuration of a B5 type, version and variant with a station name of its own, saved as an
// .eep or a configuration document; its memory bytes.
QByteArray VariantEep(uint32_t type, uint16_t version, const std::string& options, const QString& path, bool xml = false,
                      const char* battery = "Battery_Charge")
{
  // As kx-newimage lays a new configuration out: no window.
  TKXADCdect controller(nullptr, ControllerServices{}, DeviceModuleClasses(DeviceFrameFactories{}));
  if (controller.Createeep(type, options, version >> 8, version & 0xFF, CreateeepNew, nullptr) != CreateeepGoOn)
    return {};
  controller.CurrentModule()->StationName->SetValue("VARIANT 7");
  // Version 3 gives the battery input the texts of the program's language: English, as the run below.
  if (auto* v3 = dynamic_cast<VPluggedMemoryMapB5__12__F0_v3*>(controller.CurrentModule()))
    v3->AnalogInput(2)->OverrideTexts(3, battery, "Discharged", "");
  controller.SettingsRoot()->RequestAccept();
  if (xml && !controller.SaveXml(path.toStdString())) return {};
  QBuffer eep;
  if (!eep.open(QIODevice::WriteOnly) || !controller.SaveEep(eep)) return {};
  if (!xml) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(eep.data()) != eep.data().size()) return {};
  }
  return eep.data().mid(14);
}

// What the device holds is the file's image but for the clock the write sets and the checksum over it.
void ExpectVariantImage(QByteArray device, const QByteArray& image)
{
  ASSERT_GE(device.size(), image.size());
  device.truncate(image.size());
  const qsizetype crc = VariantWord(image, 0) + 2, inits = VariantWord(image, crc + 2 + 14);
  const qsizetype clock = inits + 1 + uint8_t(image[inits]) + 1 + uint8_t(image[inits + 1 + uint8_t(image[inits])]) + 1;
  for (qsizetype a = 0; a < image.size(); ++a)
    if (a == crc || a == crc + 1 || (a >= clock && a < clock + 17)) device[a] = image[a];
  EXPECT_TRUE(device == image);
}

struct VariantRun {
  const char* name;
  uint32_t type;
  uint16_t version;
  const char* fileOptions;  // the variant the file was made of; the .eep does not hold it
  QStringList device;       // protocol and what the device tells
  int exit;
  std::vector<const char*> said;  // on standard error
  bool xml = false;               // the file is a configuration document, which holds the variant
};

void PrintTo(const VariantRun& r, std::ostream* out) { *out << r.name; }

class B5VariantProgram : public ::testing::TestWithParam<VariantRun> {};

TEST_P(B5VariantProgram, AnUnattendedWriteOfAnEepTakesTheVariantOrEndsWithTwoAndItsReason)
{
  const VariantRun& r = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath(r.xml ? "b5.xml" : "b5.eep"), before = dir.filePath("before.bin"),
                after = dir.filePath("after.bin");
  const QByteArray image = VariantEep(r.type, r.version, r.fileOptions, file, r.xml);
  ASSERT_FALSE(image.isEmpty());
  {
    QFile f(before);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, char(0x5A)));
  }
  QStringList args{"--type", QString::fromStdString(devsim::SimTypeText(r.type)), "--version",
                   QString::fromStdString(devsim::SimVersionText(r.version)), "--image", before, "--password", "1234"};
  Simulator sim(args + r.device, after);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start: " << sim.process.readAllStandardError().toStdString();
  QByteArray errors;
  // The run's own bound ends it, whatever holds it; a dialog would hold it past the test's limit.
  const int bound = int(VUniModule::kRunBoundMs) + 30000;
  EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file, "/PASSWORD=1234"}, bound,
                       &errors, "en_US.UTF-8"),
            r.exit)
      << errors.toStdString();
  sim.Stop();
  if (r.exit == ExitSuccess) ExpectVariantImage(ReadFile(after), image);
  else EXPECT_EQ(ReadFile(after), ReadFile(before));
  for (const char* text : r.said) EXPECT_TRUE(errors.contains(text)) << text << "\n" << errors.toStdString();
}

// A version 3 image whose battery input has other texts than the language's is written with the
// language's, as in the window; the run says so on one line of its standard output and ends with 1.
TEST(B5BatteryTexts, AnUnattendedWriteNotesTheReplacedTextsOnOneLine)
{
  QTemporaryDir dir;
  const QString file = dir.filePath("b5.eep");
  ASSERT_FALSE(VariantEep(kF0, 0x0300, "-A", file, false, "BatNab").isEmpty());
  Simulator sim({"--type", "B5-12-F0", "--version", "3.00", "--variant", "A", "--protocol", "3"}, dir.filePath("after.bin"));
  ASSERT_FALSE(sim.path.empty());
  QProcess program;
  program.setProcessEnvironment(ProgramEnvironment(dir, "en_US.UTF-8"));
  program.start(KxInitPath(), {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file});
  ASSERT_TRUE(program.waitForFinished(int(VUniModule::kRunBoundMs) + 30000));
  sim.Stop();
  const QString out = QString::fromUtf8(program.readAllStandardOutput()), errors = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(program.exitCode(), ExitSuccess) << errors.toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << out.toStdString();
  EXPECT_TRUE(lines[0].startsWith("The program changed these in the configuration it took: The battery input always "
                                  "carries the program language's texts: \"BatNab\" \u2192 \"Battery_Charge\""))
      << lines[0].toStdString();
}

const QStringList kP3{"--protocol", "3"};
QStringList Told(const char* protocol, const char* options) { return {"--protocol", protocol, "--options", options}; }

INSTANTIATE_TEST_SUITE_P(
    Rows, B5VariantProgram,
    ::testing::Values(VariantRun{"F0_100_D_told", kF0, 0x0100, "-D", Told("5", "-D"), 1, {}},
                      VariantRun{"F0_150_A_told", kF0, 0x0132, "-A", Told("4", "-A"), 1, {}},
                      VariantRun{"F0_201_D_told", kF0, 0x0201, "-D", Told("5", "-D"), 1, {}},
                      VariantRun{"80_100_told", k80, 0x0100, "-A", Told("4", "-A"), 1, {}},
                      VariantRun{"F0_300_A_told", kF0, 0x0300, "-A", Told("5", "-A"), 1, {}},
                      VariantRun{"F0_300_D_told", kF0, 0x0300, "-D", Told("4", "-D"), 1, {}},
                      // Protocol 3 carries no options text: the T's image tells it by A1's kind, the
                      // A's and the D's image is written as it stands.
                      VariantRun{"F0_300_T_byImage", kF0, 0x0300, "-T", kP3, 1, {}},
                      VariantRun{"F0_100_A_untold", kF0, 0x0100, "-A", Told("3", "-D"), 1, {}},
                      VariantRun{"F0_201_D_untold", kF0, 0x0201, "-D", Told("3", "-A"), 1, {}},
                      VariantRun{"F0_300_A_untold", kF0, 0x0300, "-A", Told("3", "-D"), 1, {}},
                      // A document holds its variant: an A goes into a D and a D into an A.
                      VariantRun{"F0_201_A_xml_intoD_p3", kF0, 0x0201, "-A", Told("3", "-D"), 1, {}, true},
                      VariantRun{"F0_201_A_xml_intoD_p4", kF0, 0x0201, "-A", Told("4", "-D"), 1, {}, true},
                      VariantRun{"F0_201_A_xml_intoD_p5", kF0, 0x0201, "-A", Told("5", "-D"), 1, {}, true},
                      VariantRun{"F0_201_D_xml_intoA", kF0, 0x0201, "-D", Told("5", "-A"), 1, {}, true},
                      VariantRun{"F0_300_A_xml_intoD", kF0, 0x0300, "-A", Told("4", "-D"), 1, {}, true},
                      VariantRun{"F0_300_D_xml_intoA", kF0, 0x0300, "-D", Told("5", "-A"), 1, {}, true},
                      // The T's A1 is of a fixed kind of its own.
                      VariantRun{"F0_300_T_intoA", kF0, 0x0300, "-T", Told("5", "-A"), 2, {"KX9-T", "KX9-A"}},
                      VariantRun{"F0_300_T_xml_intoD", kF0, 0x0300, "-T", Told("4", "-D"), 2, {"KX9-T", "KX9-D"}, true},
                      VariantRun{"F0_300_A_intoT", kF0, 0x0300, "-A", Told("5", "-T"), 2,
                                 {"KX9-A or KX9-D", "KX9-T"}},
                      VariantRun{"F0_300_D_xml_intoT", kF0, 0x0300, "-D", Told("4", "-T"), 2, {"KX9-D", "KX9-T"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An .eep opened in the window asks for the variant only once its image is read, preselecting the one
// the image tells (none where it tells none); an unattended run asks nothing and keeps what it cannot
// tell for the device.
struct LoadVariant {
  const char* fileOptions;
  bool unattended;
  char preselected;     // what the dialog was shown with; '?' not shown
  std::string options;  // the configuration's after the load
  int a1Kind;
};

TEST(B5VariantLoad, AnEepTakesOnlyAVariantItsImageAgreesWith)
{
  for (const LoadVariant& c : {LoadVariant{"-T", false, 'T', "-T", 7}, LoadVariant{"-A", false, '\0', "-D", 1},
                               LoadVariant{"-D", false, '\0', "-D", 1}, LoadVariant{"-T", true, '?', "-T", 7},
                               LoadVariant{"-A", true, '?', std::string(1, '\0'), 1}}) {
    QTemporaryDir dir;
    const QString eep = dir.filePath("b5.eep");
    ASSERT_FALSE(VariantEep(kF0, 0x0300, c.fileOptions, eep).isEmpty());
    char shown = '?';
    // The user picks the D where nothing is preselected.
    B5v3Rig rig([&shown](bool, char variant, const std::string&, b5::TB5OptsResult& result) {
      shown = variant;
      result.VariantLetter = variant ? variant : 'D';
      return b5::kModalOk;
    });
    rig.window.unattended = c.unattended;
    ASSERT_EQ(rig.NewV3("-A"), CreateeepGoOn);  // what was held before the file
    QFile file(eep);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rig.controller->LoadEep(file)) << c.fileOptions;
    EXPECT_EQ(shown, c.preselected) << c.fileOptions << c.unattended;
    EXPECT_EQ(rig.controller->GetImage().Identity().OptionText, c.options) << c.fileOptions << c.unattended;
    EXPECT_EQ(rig.Module().AnalogInput(3)->Kind.GetValue(), c.a1Kind) << c.fileOptions << c.unattended;
  }
}

// In the window a configuration of the T written into a device that tells the A is refused with its
// reason, and the device keeps what it held.
TEST(B5VariantWrite, AConfigurationOfAnotherVariantIsRefusedWithItsReason)
{
  QTemporaryDir dir;
  const QString before = dir.filePath("before.bin"), after = dir.filePath("after.bin");
  {
    QFile f(before);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, char(0x5A)));
  }
  {
    Simulator sim({"--type", "B5-12-F0", "--version", "3.00", "--protocol", "5", "--password", "1234", "--options",
                   "-A", "--image", before},
                  after);
    ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start: " << sim.process.readAllStandardError().toStdString();
    PtyControllerBase pc(sim.path, {B5v3ModuleClass(std::make_shared<FakeFrameKXA9v3::Log>())});
    pc.options.password = "1234";
    ASSERT_EQ(pc.controller->Createeep(kF0, "-T", 3, 0, CreateeepNew, nullptr), CreateeepGoOn);
    EXPECT_EQ(pc.Transfer(true), std::vector<std::string>{"VariantDiffers"});
    EXPECT_EQ(pc.controller->GetImage().Identity().OptionText, "-T");  // the pages stay the T's
  }
  EXPECT_EQ(ReadFile(after), ReadFile(before));
}

// kx-devsim of a variant tells it where the protocol carries an options text, as a device does: a read
// shows that variant's pages and names it; where the line tells nothing the pages keep the variant they
// assume, or take the one the memory read tells, and say which.
struct ReadVariant {
  const char* name;
  QStringList device;
  std::string held;  // the options of a new configuration held before the read; "" none
  std::string shown;
};

void PrintTo(const ReadVariant& r, std::ostream* out) { *out << r.name; }

class B5VariantRead : public ::testing::TestWithParam<ReadVariant> {};

TEST_P(B5VariantRead, TheDeviceBoxNamesTheVariantThePagesShow)
{
  const ReadVariant& r = GetParam();
  Simulator sim(QStringList{"--type", "B5-12-F0", "--version", "3.00", "--password", "1234"} + r.device);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start: " << sim.process.readAllStandardError().toStdString();
  PtyControllerBase pc(sim.path, {B5v3ModuleClass(std::make_shared<FakeFrameKXA9v3::Log>())});
  pc.options.password = "1234";
  if (!r.held.empty()) {
    ASSERT_EQ(pc.controller->Createeep(kF0, r.held, 3, 0, CreateeepNew, nullptr), CreateeepGoOn);
  }
  ASSERT_EQ(pc.Transfer(false), (std::vector<std::string>{kB5v3BatteryTold, "EepReadOK"}));
  auto& m = static_cast<VB5Map&>(*pc.controller->CurrentModule());
  EXPECT_EQ(pc.controller->GetImage().Identity().OptionText, r.shown);
  EXPECT_EQ(std::string("-") + m.Options.Variant, r.shown);
  EXPECT_EQ(pc.window.deviceName, "KX9" + r.shown);
  // The read leaves nothing to save; only the battery texts it told then do.
  const std::vector<bool>& saved = pc.window.saved;
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(std::vector<bool>(saved.end() - 2, saved.end()), (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, B5VariantRead,
    ::testing::Values(ReadVariant{"T_told", {"--protocol", "5", "--variant", "T"}, "", "-T"},
                      ReadVariant{"D_told", {"--protocol", "4", "--variant", "D"}, "", "-D"},
                      ReadVariant{"T_byMemory", {"--protocol", "3", "--variant", "T"}, "", "-T"},
                      ReadVariant{"D_untold_fresh", {"--protocol", "3", "--variant", "D"}, "", "-A"},
                      ReadVariant{"D_untold_heldD", {"--protocol", "3", "--variant", "D"}, "-D", "-D"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
