// The A4 module end to end: the controller or the program on a pseudo-terminal served by kx-devsim.
#include "A4Rig.h"
#include "PtyRig.h"
#include "support/DebugNoteCounter.h"
#include "support/LanguageState.h"
#include "support/ModemsimPty.h"
#include "support/TempSettings.h"

#include "controller/TReport.h"
#include "foundation/ZelLanguage.h"

#include "analog/VOneAnaInput7.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sstream>

namespace kxtest {
namespace {

// The controller with the A4 (or the A8) module on the real switching channel.
class PtyController : public PtyControllerBase {
public:
  explicit PtyController(const std::string& port, bool a8 = false)
      : PtyControllerBase(port, {a8 ? A8ModuleClassWithFakeFrame(std::make_shared<FakeFrame::Log>())
                                    : A4ModuleClassWithFakeFrame(std::make_shared<FakeFrame::Log>())})
  {
  }
  VPluggedMemoryMapA4__D3__80& Module() { return static_cast<VPluggedMemoryMapA4__D3__80&>(*controller->Module(0)); }
};

TEST(A4OverPty, ThePinGoesToTheDeviceButIntoNoLineOrNotice)
{
  QTemporaryDir dir;
  const QString memory = dir.filePath("memory.bin");
  Simulator sim({}, memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  const std::string pin = "731946";
  DebugNoteCounter notes;
  {
    PtyController pc(sim.path);
    pc.controller->Createeep(VPluggedMemoryMapA4__D3__80::TypeBase, std::string(), 2, 0, CreateeepNew, nullptr);
    pc.Module().Settings.PIN->SetValue(pin);
    pc.controller->SettingsRoot()->RequestAccept();
    pc.controller->Write();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no write result";
    EXPECT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepWriteOK"});
    for (const std::string& line : pc.window.terminal) EXPECT_EQ(line.find(pin), std::string::npos) << line;
    for (const auto& m : pc.messages.messages) EXPECT_EQ(m.text.find(pin), std::string::npos) << m.text;
  }
  for (const std::string& note : notes.notes) EXPECT_EQ(note.find(pin), std::string::npos) << note;
  sim.Stop();
  EXPECT_NE(ReadFile(memory).indexOf(QByteArray::fromStdString(pin)), -1);
}

const QString kSample = kxtest::SampleA4D380();

// The device's memory begins with the image, but for the device clock and the checksum over it,
// which differ by the time of writing.
void ExpectHolds(const QByteArray& written, const std::vector<uint8_t>& image)
{
  ASSERT_GE(size_t(written.size()), image.size());
  std::vector<uint8_t> device(written.begin(), written.begin() + long(image.size()));
  auto word = [](const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; };
  const size_t inits = size_t(word(image, 34));
  const size_t clock = inits + 1 + image[inits] + 1 + image[inits + 1 + image[inits]] + 1;
  EXPECT_EQ(word(device, 18), Crc16Modbus(device.data() + 20, int(device.size()) - 20));
  for (size_t a : {size_t(18), size_t(19)}) device[a] = image[a];
  for (size_t a = clock; a < clock + 17; ++a) device[a] = image[a];
  EXPECT_EQ(device, image);
}

TEST(A4Program, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  const UnattendedWrite w = WriteUnattended({}, ReadFile(kSample).toStdString(), "A4-D3-80.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 4096);

  // The same file laid out here.
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(ReadFile(kSample).toStdString()));
  EXPECT_EQ(rig.Module().Settings.StationName->GetBytes(), "PUMP STATION 1");
  ExpectHolds(written, rig.Image());
}

// kx-modemsim with the simulator's A4-D3-80 behind its calls, the device's memory saved at the end.
QStringList ModemWithA4(const QString& memory)
{
  return {"--dial-delay", "300", "--device", "3", "--type", "0xA4D380", "--version", "0x0200", "--memory", "4096",
          "--image", kxtest::DevsimA4Image(), "--save", memory};
}

// A modem of a maker the detection does not list (the simulator's default "ATI") carries the write:
// the device ends with what a direct write leaves, but for its clock and the checksum over it.
TEST(A4Program, AnUnattendedWriteThroughAGsmModemLeavesWhatADirectOneDoes)
{
  QTemporaryDir dir;
  const QString direct = dir.filePath("direct.bin"), called = dir.filePath("called.bin");
  {
    Simulator sim({}, direct);
    ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
    ASSERT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + kSample}), ExitSuccess);
  }
  {
    ModemsimPty modem(QStringList{"--unlocked"} + ModemWithA4(called));
    ASSERT_FALSE(modem.path.empty());
    EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(modem.path), "/PHONE=420123456", "/WRITE=" + kSample}),
              ExitSuccess);
  }
  QByteArray a = ReadFile(direct), b = ReadFile(called);
  ASSERT_EQ(a.size(), 4096);
  ASSERT_EQ(b.size(), 4096);
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(ReadFile(kSample).toStdString()));
  const std::vector<uint8_t> image = rig.Image();
  auto word = [&](size_t at) { return image[at] | image[at + 1] << 8; };
  const size_t inits = size_t(word(34));
  const size_t clock = inits + 1 + image[inits] + 1 + image[inits + 1 + image[inits]] + 1;
  for (QByteArray* m : {&a, &b}) {
    for (size_t at : {size_t(18), size_t(19)}) (*m)[qsizetype(at)] = 0;
    for (size_t at = clock; at < clock + 17; ++at) (*m)[qsizetype(at)] = 0;
  }
  EXPECT_EQ(a, b);
}

// With a SIM that asks for its PIN (which the program cannot give) the run ends as failed, in time.
TEST(A4Program, AnUnattendedWriteThroughAPinLockedModemEndsFailed)
{
  QTemporaryDir dir;
  ModemsimPty modem(ModemWithA4(dir.filePath("called.bin")));
  ASSERT_FALSE(modem.path.empty());
  // A run that overruns the limit is killed and gives no exit code of its own.
  EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(modem.path), "/PHONE=420123456", "/WRITE=" + kSample},
                       180000),
            ExitFailure);
}

TEST(A4Program, AProtocol5DeviceTakesTheWriteOnlyWithItsPassword)
{
  for (const auto& [password, exit] : {std::pair{"1234", int(ExitSuccess)}, {"4321", int(ExitFailure)}}) {
    QTemporaryDir dir;
    Simulator sim({"--protocol", "5", "--password", "1234"});
    ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
    EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + kSample,
                               QString("/PASSWORD=") + password}),
              exit)
        << password;
  }
}

// The sample with one element changed in a way the program cannot take as written.
struct SpoiledSample {
  const char* name;
  QByteArray from, to;
  const char* said;  // what standard error names
};

class A4SpoiledSample : public ::testing::TestWithParam<SpoiledSample> {};

TEST_P(A4SpoiledSample, EndsAnUnattendedWriteWithTwoAndTheDeviceUntouched)
{
  QTemporaryDir dir;
  const QString before = dir.filePath("before.bin"), after = dir.filePath("after.bin");
  {
    // What the device holds before: any bytes do, the write must leave them all.
    QFile f(before);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, char(0x5A)));
  }
  QByteArray text = ReadFile(kSample);
  ASSERT_TRUE(text.contains(GetParam().from));
  text.replace(GetParam().from, GetParam().to);
  const QString file = dir.filePath("spoiled.xml");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  Simulator sim({"--image", before}, after);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  QByteArray errors;
  EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file}, 120000, &errors),
            ExitFailure);
  sim.Stop();
  EXPECT_EQ(ReadFile(after), ReadFile(before));
  // Told once: one line per element.
  EXPECT_EQ(errors.count(GetParam().said), 1) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, A4SpoiledSample,
    ::testing::Values(
        SpoiledSample{"MisspelledElement", "<SMSSendAttempts>3</SMSSendAttempts>",
                      "<SMSSendAtempts>3</SMSSendAtempts>", "configuration/General/SMSSendAtempts"},
        SpoiledSample{"NulInATag", "<User id=\"0\" name=\"Operator\"", QByteArray("<User id=\"0\" name=\"Oper") + '\0' + "ator\"",
                      "NUL"},
        // A letter the device's code page lacks: the element, the file's text as written and the letter
        // with the one the device would hold, on one line.
        // A user's cell is named as the user table shows it.
        SpoiledSample{"LetterTheDeviceLacks", "name=\"Operator\"", "name=\"\xC3\x85sa\"",
                      "User \xC3\x85sa, column \xE2\x80\x9CName\xE2\x80\x9D = \"\xC3\x85sa\": text changed: the device has "
                      "no such letters and holds plain ones instead: \xC3\x85 \xE2\x86\x92 A\n"},
        // A second element for one place is no silent replacement of the first.
        SpoiledSample{"ElementTwice", "<StationName>PUMP STATION 1</StationName>",
                      "<StationName>ONE</StationName><StationName>TWO</StationName>",
                      "configuration/General/StationName: given a second time, the first applies\n"},
        // A character the field cannot hold at all is named.
        SpoiledSample{"CharacterTheFieldCannotHold", "<StationName>PUMP STATION 1</StationName>",
                      "<StationName>PUMP &amp; 1</StationName>",
                      "configuration/General/StationName = \"PUMP & 1\": the field cannot hold these characters, the "
                      "default applies: \"&\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sample with one value changed, written unattended (in the interface language given): what
// the device can hold whole reaches it as the file says it; anything else ends the run with 2 before
// a byte is written.
struct EditedSampleCase {
  const char* name;
  const char* from;
  const char* to;
  const char* language;  // of the interface; empty: the default
  int exit;
  const char* laidOutAs; // for a write: the sample's text the device's image equals (null: `to` itself)
  const char* deviceBytes;
};

class A4EditedSample : public ::testing::TestWithParam<EditedSampleCase> {};

TEST_P(A4EditedSample, ReachesTheDeviceWholeOrEndsWithTwo)
{
  const EditedSampleCase& c = GetParam();
  QTemporaryDir dir;
  if (*c.language) {
    ASSERT_TRUE(kxtest::WriteProgramSettings(dir, QByteArray("[Options]\nGeneral\\Language=") + c.language + "\nFirstTime=0\n"));
  }
  const QString before = dir.filePath("before.bin"), after = dir.filePath("after.bin");
  {
    QFile f(before);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, char(0x5A)));
  }
  const QByteArray sample = ReadFile(kSample);
  ASSERT_TRUE(sample.contains(c.from));
  QByteArray text = sample;
  text.replace(c.from, c.to);
  const QString file = dir.filePath("edited.xml");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  Simulator sim({"--image", before}, after);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file}), c.exit);
  sim.Stop();
  const QByteArray written = ReadFile(after);
  if (c.exit != ExitSuccess) {
    EXPECT_EQ(written, ReadFile(before));
    return;
  }
  A4Rig rig;
  QByteArray expected = sample;
  expected.replace(c.from, c.laidOutAs ? c.laidOutAs : c.to);
  ASSERT_TRUE(rig.LoadXml(expected.toStdString()));
  ExpectHolds(written, rig.Image());
  if (c.deviceBytes) {
    EXPECT_TRUE(written.contains(c.deviceBytes));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, A4EditedSample,
    ::testing::Values(
        EditedSampleCase{"ValueThatDoesNotRead", "<SMSSendAttempts>3</SMSSendAttempts>",
                         "<SMSSendAttempts>abc</SMSSendAttempts>", "", ExitFailure, nullptr, nullptr},
        EditedSampleCase{"BlankBeforeThePhone", "phone=\"+420777000111\"", "phone=\" +420777000111 \"", "",
                         ExitSuccess, "phone=\"+420777000111\"", nullptr},
        EditedSampleCase{"PhoneOf25Digits", "phone=\"+420777000111\"", "phone=\"+4207770001112223334445556\"", "",
                         ExitFailure, nullptr, nullptr},
        EditedSampleCase{"AccentedInputNameInEnglish", "<Name>DOOR</Name>", "<Name>Dveře</Name>", "English",
                         ExitFailure, nullptr, nullptr},
        EditedSampleCase{"DegreeSignInAnAnalogUnit", "</configuration>",
                         "<AnalogInputs><AnalogInput name=\"1\"><ValueFormat><Postfix>\xC2\xB0" "C</Postfix>"
                         "</ValueFormat></AnalogInput></AnalogInputs></configuration>",
                         "", ExitFailure, nullptr, nullptr},
        EditedSampleCase{"AccentedUserNameInEnglish", "name=\"Operator\"", "name=\"Jiří Dvořák\"", "English",
                         ExitSuccess, nullptr, "Ji\xF8\xED Dvo\xF8\xE1k"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
