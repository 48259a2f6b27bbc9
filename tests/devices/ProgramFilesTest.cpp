// Files the program and its tests keep, and files it writes itself, load into the program's modules
// with nothing it would leave out or change: an unattended write of any of them goes ahead.
#include "controller/ui/AppServices.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"
#include "devices/a-series/DeviceRig.h"
#include "foundation/XmlUtils.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program's modules with their page frames; a new B5 takes its prepared variant without the
// modal question.
std::vector<ModuleClass> ModulesWithFrames()
{
  static AppServices services;
  DeviceFrameFactories frames = ProgramDeviceFrames(services);
  frames.b5Options = {};
  return DeviceModuleClasses(frames);
}

std::vector<std::string> ProblemPlaces(const std::vector<TLoadProblem>& problems)
{
  std::vector<std::string> places;
  for (const TLoadProblem& p : problems) {
    // Report fixtures hold two texts on purpose, to prove a report shows a file's text as given: the
    // analog units' station name with markup (escaped by the report; "&" has no place in it, so the
    // text is not taken), and the A4/A8 analog input 1's unit "°C" (its field takes plain signs).
    // The devices take neither as written, which a load must report.
    if ((p.kind == TLoadProblem::lpValue && p.text == "Water & Works <1>") ||
        (p.kind == TLoadProblem::lpPlain && p.text == "\xC2\xB0" "C"))
      continue;
    places.push_back(p.where + "=" + p.text);
  }
  return places;
}

// With the program's modules (a configuration built aside has no frame): an untouched B5 imported
// into an A4 leaves nothing the user gave; a named output the A4 lacks is told by its page name.
TEST(ProgramFiles, AnImportTellsOnlyWhatTheUserLoses)
{
  kxtest::DeviceRig source(ModulesWithFrames());
  ASSERT_EQ(source.controller->Createeep(0xB512F0, "-A", 2, 1, CreateeepNew, nullptr), CreateeepGoOn);
  std::string file = source.SaveXml();
  for (const bool named : {false, true}) {
    if (named) {
      const size_t at = file.find("<Name/>", file.find("<DigitalOutput name=\"6\""));
      ASSERT_NE(at, std::string::npos);
      file.replace(at, 7, "<Name>PUMP</Name>");
    }
    kxtest::DeviceRig rig(ModulesWithFrames());
    rig.window.language.texts = {{"NotCarriedOutput", "OUT %1"}};
    ASSERT_EQ(rig.New(0xA4D380), CreateeepGoOn);
    rig.messages.answers = {1};  // import
    ASSERT_TRUE(rig.LoadXml(file));
    EXPECT_EQ(ProblemPlaces(rig.controller->LoadProblems()),
              named ? std::vector<std::string>{"OUT Y6: NotCarriedField_Name="} : std::vector<std::string>{});
  }
}

TEST(ProgramFiles, EverySampleAndFixtureLoadsWithoutAProblem)
{
  QStringList files{kxtest::SampleA4D380()};
  for (const std::string& dir : {kxtest::A4ReportsDir(), kxtest::OlderFixturesDir(), kxtest::AnalogUnitFixturesDir(),
                                 kxtest::TerminalFixturesDir()})
    for (const QString& name : QDir(QString::fromStdString(dir)).entryList({"*.xml"}, QDir::Files, QDir::Name))
      files << QString::fromStdString(dir) + "/" + name;
  EXPECT_GE(files.size(), 9);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    kxtest::DeviceRig rig(ModulesWithFrames());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rig.controller->LoadXml(file));
    EXPECT_EQ(ProblemPlaces(rig.controller->LoadProblems()), std::vector<std::string>{});
  }
}

TEST(ProgramFiles, ANewConfigurationOfEveryTypeLoadsBackWithoutAProblem)
{
  kxtest::DeviceRig lister(ModulesWithFrames());
  for (int k = 0; k < lister.controller->ModuleCount(); ++k) {
    VPluggedMemoryMap& module = *lister.controller->Module(k);
    for (int t = 0; module.DeviceType(t) != kNoMoreTypes; ++t) {
      const uint32_t type = module.DeviceType(t);
      for (int v = 0; module.DeviceVersion(type, v) != kNoMoreVersions; ++v) {
        const int version = module.DeviceVersion(type, v);
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(version));
        kxtest::DeviceRig rig(ModulesWithFrames());
        ASSERT_EQ(rig.New(type, version >> 8, version & 0xFF), 0);
        const std::string xml = rig.SaveXml();
        kxtest::DeviceRig back(ModulesWithFrames());
        ASSERT_TRUE(back.LoadXml(xml));
        EXPECT_EQ(ProblemPlaces(back.controller->LoadProblems()), std::vector<std::string>{});
      }
    }
  }
}

} // namespace
