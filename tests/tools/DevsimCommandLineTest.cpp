// kx-devsim's command line: the faults it switches on, and the memory an image gets; the new
// configurations kx-devsim and kx-modemsim serve.
#include "support/TestPaths.h"
#include "tools/devsim/DevsimCommandLine.h"
#include "tools/devsim/DemoMonitoring.h"
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/NewImageIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// --live-step moves the demo's live values, so a window shows them change; without it they stay.
TEST(DevsimCommandLine, LiveStepMovesTheDemoValues)
{
  devsim::DevsimOptions o;
  ASSERT_TRUE(devsim::ParseDevsimArgs({"--protocol", "5", "--live-step", "200"}, o));
  EXPECT_EQ(o.liveStepMs, 200u);
  devsim::DevsimOptions bad;
  // Both refusals are judged by the return value alone, so one options object can serve for
  // several bad command lines, whatever an earlier one left in it.
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--live-step", "0"}, bad));
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--live-step", "x"}, bad));
  // The parsed options, live step included, must also give a device; no image is passed, and the
  // error text is shown if the build fails.
  std::vector<std::string> notes;
  std::string error;
  ASSERT_NE(devsim::BuildDevsimDevice(o, {}, notes, error).device, nullptr) << error;

  // The stepping is tried on two devices made here rather than on the built one, one of each
  // simulator class. The step number is passed by hand, so no clock is involved and the result
  // doesn't depend on the machine's speed.
  devsim::DeviceSim45 d45(devsim::Device45Config{});
  devsim::DeviceSim d3(devsim::DeviceConfig{});
  devsim::InstallDemoMonitoring(d45);
  devsim::InstallDemoMonitoring(d3);
  std::set<std::vector<uint8_t>> ain45, ain3, din45;
  for (unsigned step = 1; step <= 8; ++step) {
    devsim::StepDemoMonitoring(d45, step);
    devsim::StepDemoMonitoring(d3, step);
    ain45.insert(*d45.value(3, 0));
    ain3.insert(*d3.value(2, 0));
    din45.insert(*d45.value(0, 1));
  }
  // A set keeps equal values once: 8 entries after 8 steps mean that no step repeated an earlier
  // value. The value under din45 only has to change, going between two states, so 2 entries are
  // expected there.
  EXPECT_EQ(ain45.size(), 8u);
  EXPECT_EQ(ain3.size(), 8u);
  EXPECT_EQ(din45.size(), 2u);
}

TEST(DevsimCommandLine, FaultsAreReachableFromTheCommandLine)
{
  devsim::DevsimOptions o;
  ASSERT_TRUE(devsim::ParseDevsimArgs({"--protocol", "3", "--silent-after", "4", "--wrong-check", "0x07"}, o));
  EXPECT_EQ(o.faults.silentAfterReplies, 4);
  // The option names the request's command. The reply carries that command with the top bit set,
  // 0x07 | 0x80 = 0x87, which is why 0x87 itself is refused below and why the built device is
  // asked about 0x87.
  EXPECT_EQ(o.faults.wrongCheckFor, std::set<uint8_t>{0x07});
  devsim::DevsimOptions bad;
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--silent-after", "-1"}, bad));
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--wrong-check", "0x87"}, bad));
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--silent-after"}, bad));
  devsim::DevsimOptions restarting;
  ASSERT_TRUE(devsim::ParseDevsimArgs({"--restart-at", "12", "--restart-time", "300"}, restarting));
  EXPECT_EQ(restarting.faults.restartAtFrame, 12);
  EXPECT_EQ(restarting.faults.restartTime, 300u);
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--restart-at", "0"}, bad));
  EXPECT_FALSE(devsim::ParseDevsimArgs({"--restart-time", "-5"}, bad));

  // The built device carries them: silent after its fourth reply, the protocol answer never checks out.
  std::vector<std::string> notes;
  std::string error;
  devsim::BuiltDevice built = devsim::BuildDevsimDevice(o, {}, notes, error);
  ASSERT_NE(built.device, nullptr) << error;
  // The cast is unchecked. It holds because the options ask for protocol 3, which DeviceSim
  // serves; with another protocol in them the class has to be checked again.
  auto& d = static_cast<devsim::DeviceSim&>(*built.device);
  EXPECT_EQ(d.faults.silentAfterReplies, 4);
  EXPECT_TRUE(d.faults.wrongCheck(1, 0x87));
  // The reply to another command, 0x02 | 0x80 = 0x82, keeps its right check: the fault stays with
  // the command it was given for.
  EXPECT_FALSE(d.faults.wrongCheck(1, 0x82));
}

TEST(DevsimCommandLine, ATypeIsANumberOrItsThreeBytes)
{
  // Both spellings end in the same number: the bytes of A8-D3-80 are read from the highest down to
  // 0xA8D380, and small hexadecimal digits count as well.
  for (const auto& [text, type] : std::vector<std::pair<std::string, unsigned long>>{
           {"0xA8D381", 0xA8D381}, {"A8-D3-80", 0xA8D380}, {"a0-d3-02", 0xA0D302}}) {
    devsim::DevsimOptions o;
    ASSERT_TRUE(devsim::ParseDevsimArgs({"--type", text}, o)) << text;
    EXPECT_EQ(o.type, type) << text;
  }
  // In turn: a last byte of one digit, a letter that is no hexadecimal digit, the right eight
  // characters' length with the hyphens in the wrong places, and a number one above 0xFFFFFF, the
  // largest that three bytes hold.
  for (const char* bad : {"A8-D3-8", "A8-G3-80", "A8D3-80-", "0x1000000"}) {
    devsim::DevsimOptions o;
    EXPECT_FALSE(devsim::ParseDevsimArgs({"--type", bad}, o)) << bad;
  }
}

// The list kx-newimage writes reads back line by line, and finds the image of a type, version and variant.
TEST(DevsimServedImages, ALineReadsBackAndTheImageIsFoundByTypeVersionAndVariant)
{
  // Two variants of one type and version, then a row with neither variant nor options text. The
  // order matters below, where a search without version and variant is expected to give the first
  // row of its type.
  const devsim::ServedImage a{0xB512F0, 0x0300, "A", {3}, 4096, devsim::NewImageFileName(0xB512F0, 0x0300, "A"), {}};
  const devsim::ServedImage t{0xB512F0, 0x0300, "T", {3, 5}, 4096, devsim::NewImageFileName(0xB512F0, 0x0300, "T"), "-T"};
  const devsim::ServedImage old{0x19D382, 0x0128, "", {2}, 2048, "kx-devsim-19d382-0128.img", {}};
  // The options text the variant's device tells follows the file, as hexadecimal digits.
  EXPECT_EQ(devsim::ServedImageLine(t), "B5-12-F0 3.00 T 3,5 4096 kx-devsim-b512f0-0300-t.img 2D54");
  // The version's low byte is written in decimal: 0x0128 is 1 and 0x28 = 40, so 1.40. An empty
  // variant becomes a hyphen, which keeps the number of columns, and an empty options text adds
  // nothing after the file. In the line above, "-T" became its bytes 2D and 54.
  EXPECT_EQ(devsim::ServedImageLine(old), "19-D3-82 1.40 - 2 2048 kx-devsim-19d382-0128.img");
  std::vector<devsim::ServedImage> list;
  for (const auto& i : {a, t, old}) {
    devsim::ServedImage back;
    ASSERT_TRUE(devsim::ParseServedImageLine(devsim::ServedImageLine(i), back)) << devsim::ServedImageLine(i);
    // The line read back is compared by writing it again, which covers every field the line shows
    // without comparing the structures member by member.
    EXPECT_EQ(devsim::ServedImageLine(back), devsim::ServedImageLine(i));
    list.push_back(back);
  }
  // In turn: no file, protocol 6, a version without its point, a memory of 0, a type one digit
  // short, an options text that is not hexadecimal, one with an odd number of digits, and a word
  // after the options text.
  for (const char* bad :
       {"", "B5-12-F0 3.00 T 3 4096", "B5-12-F0 3.00 T 6 4096 x.img", "B5-12-F0 3 T 3 4096 x.img",
        "B5-12-F0 3.00 T 3 0 x.img", "B5-12-F 3.00 T 3 4096 x.img", "B5-12-F0 3.00 T 3 4096 x.img y",
        "B5-12-F0 3.00 T 3 4096 x.img 2D5", "B5-12-F0 3.00 T 3 4096 x.img 2D54 y"}) {
    devsim::ServedImage back;
    EXPECT_FALSE(devsim::ParseServedImageLine(bad, back)) << bad;
  }
  std::string error;
  // The flag before the version tells whether one was asked for; with false the 0 beside it is no
  // version to look for. The results point into the list, so it must not grow or move while they
  // are in use.
  EXPECT_EQ(devsim::FindServedImage(list, 0xB512F0, false, 0, "", error), &list[0]);
  EXPECT_EQ(devsim::FindServedImage(list, 0xB512F0, true, 0x0300, "T", error), &list[1]);
  EXPECT_EQ(devsim::FindServedImage(list, 0x19D382, false, 0, "", error), &list[2]);
  // What is not laid out is refused with what is served.
  struct Refused {
    uint32_t type;
    uint16_t version;
    const char* variant;
    const char* said;
  };
  // The message narrows with what did match: an unknown type gets the list of types, an unknown
  // version or variant the versions and variants of that type. 0x0137 reads as 1.55, since 0x37 is
  // 55.
  for (const Refused& r : {Refused{0xA4D380, 0x0200, "", "types served: B5-12-F0, 19-D3-82"},
                           Refused{0x19D382, 0x0137, "", "19-D3-82 version 1.55 is laid out; served: 1.40"},
                           Refused{0xB512F0, 0x0307, "", "served: 3.00 A, 3.00 T"},
                           Refused{0xB512F0, 0x0300, "D", "variant D is laid out; served: 3.00 A, 3.00 T"}}) {
    // Cleared for each case, so that a message left by the one before can't satisfy the search for
    // this one.
    error.clear();
    EXPECT_EQ(devsim::FindServedImage(list, r.type, true, r.version, r.variant, error), nullptr) << r.said;
    EXPECT_NE(error.find(r.said), std::string::npos) << error;
  }
}

// The two simulators that serve a device: kx-devsim, and kx-modemsim behind a call.
struct SimProgramCase {
  // Also the last part of the test's name, so it must be unique in the suite and made of letters,
  // digits and underscores only.
  const char* name;
  QString (*path)();
  QStringList device;  // what puts a device of protocol 2 behind the simulator
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of SimProgramCase.
// Without it a failing case would be described by the raw bytes of the structure.
void PrintTo(const SimProgramCase& c, std::ostream* os) { *os << c.name; }

class SimProgram : public ::testing::TestWithParam<SimProgramCase> {};

// --help lists what is served and ends with 0; a type, version or variant without an image is refused.
TEST_P(SimProgram, HelpListsTheServedTypesAndAnUnknownVersionIsRefused)
{
  QProcess help;
  help.start(GetParam().path(), {"--help"});
  ASSERT_TRUE(help.waitForFinished(10000));
  EXPECT_EQ(help.exitCode(), 0);
  const std::string listed = help.readAllStandardOutput().toStdString();
  // The spaces belong to the expected text: a changed column width in the help fails here even
  // when the same types are served.
  for (const char* line : {"A4-D3-80  2.00     -        3 4 5                      1234",
                           "A4-D3-81  2.00", "B5-12-F0  3.00     T        3 4 5 ", "19-D3-82  1.07     -        2 ",
                           "08-D3-02  7.00     8        2 "})
    EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;
  // The options go behind the case's device arguments; without these kx-modemsim would refuse them
  // for want of a device and the image search would not be reached.
  for (const QStringList& args : {QStringList{"--type", "19-D3-82", "--version", "1.55"},
                                  QStringList{"--type", "B5-12-F0", "--version", "3.00", "--variant", "X"},
                                  QStringList{"--type", "0xABCDEF"}, QStringList{"--version", "9.99"}}) {
    QProcess sim;
    sim.start(GetParam().path(), GetParam().device + args);
    // A simulator that took the options would go on serving and never end by itself, so a wrongly
    // accepted version shows here as a wait that runs out.
    ASSERT_TRUE(sim.waitForFinished(10000)) << args.join(' ').toStdString();
    EXPECT_EQ(sim.exitCode(), 2) << args.join(' ').toStdString();
    const std::string said = sim.readAllStandardError().toStdString();
    EXPECT_NE(said.find("served: "), std::string::npos) << said;
  }
}

// A type without an image: the device holds the type's laid-out new configuration in the type's memory.
TEST_P(SimProgram, ATypeWithoutAnImageHoldsItsNewConfiguration)
{
  std::vector<devsim::ServedImage> served;
  std::string error;
  // The index and the images are read from the folder of kx-devsim for both simulators, so
  // kx-modemsim is held to the same files.
  const std::string folder = QFileInfo(kxtest::DevsimPath()).absolutePath().toStdString() + "/";
  ASSERT_TRUE(devsim::ReadServedImages(folder + devsim::kNewImageIndexName, served, error)) << error;
  const devsim::ServedImage* row = devsim::FindServedImage(served, 0x08D302, true, 0x0700, "8", error);
  ASSERT_NE(row, nullptr) << error;
  std::vector<uint8_t> image;
  ASSERT_TRUE(devsim::ReadSimImage(folder + row->file, image, 0xFFFF));
  QTemporaryDir dir;
  const QString savePath = dir.filePath("saved.img");
  QProcess sim;
  // No version is given although the row was looked up as 7.00: the simulator has to come to that
  // version by itself. The saved file is how its memory gets back to the test.
  sim.start(GetParam().path(), GetParam().device + QStringList{"--type", "08-D3-02", "--variant", "8", "--save", savePath});
  ASSERT_TRUE(sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
  // Asked to end rather than killed, as the memory is saved on the way out. The wait above for its
  // first output makes sure that it is already serving when the request comes.
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(10000));
  std::vector<uint8_t> memory;
  ASSERT_TRUE(devsim::ReadSimImage(savePath.toStdString(), memory, 0xFFFF));
  ASSERT_EQ(memory.size(), row->memory);
  // The comparison below walks the memory for the whole length of the image, so a shorter memory
  // has to stop the test first. What lies beyond the image must read 0xFF.
  ASSERT_LE(image.size(), memory.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
  EXPECT_TRUE(std::all_of(memory.begin() + long(image.size()), memory.end(), [](uint8_t b) { return b == 0xFF; }));
}

INSTANTIATE_TEST_SUITE_P(Simulators, SimProgram,
                         ::testing::Values(SimProgramCase{"Devsim", &kxtest::DevsimPath, {}},
                                           SimProgramCase{"Modemsim", &kxtest::ModemsimPath, {"--device", "2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without --device the modem has no device behind it: the device's options are refused, not dropped.
TEST(ModemsimProgram, DeviceOptionsWithoutADeviceAreRefused)
{
  QProcess sim;
  sim.start(kxtest::ModemsimPath(), {"--type", "08-D3-02"});
  ASSERT_TRUE(sim.waitForFinished(10000));
  // The same exit code as for a version that is not served, so the text on standard error is what
  // tells the two refusals apart.
  EXPECT_EQ(sim.exitCode(), 2);
  EXPECT_NE(sim.readAllStandardError().toStdString().find("--device is missing"), std::string::npos);
}

// The options of the device and its line read alike in kx-devsim and kx-modemsim.
struct DeviceOptionCase {
  const char* arg;
  const char* value;
  bool taken;
};

class SharedDeviceOption : public ::testing::TestWithParam<DeviceOptionCase> {};

// Every case starts from fresh options and looks only at whether the option was taken, not at what
// was stored.
TEST_P(SharedDeviceOption, IsTakenOnlyWithAValueThatDoes)
{
  devsim::DevsimOptions o;
  EXPECT_EQ(devsim::TakeDeviceOption(GetParam().arg, GetParam().value, o), GetParam().taken);
}

// The refused values include the first number too large for a three-byte type, a negative version
// and a memory of 0. The file names are taken although the test makes no such files. Without a
// name function the cases are numbered from 0 in this order.
INSTANTIATE_TEST_SUITE_P(Options, SharedDeviceOption,
                         ::testing::Values(DeviceOptionCase{"--type", "0xA4D380", true},
                                           DeviceOptionCase{"--type", "0x1000000", false},
                                           DeviceOptionCase{"--version", "0x0501", true},
                                           DeviceOptionCase{"--version", "-1", false},
                                           DeviceOptionCase{"--memory", "4096", true},
                                           DeviceOptionCase{"--memory", "0", false},
                                           DeviceOptionCase{"--pace", "115200", true},
                                           DeviceOptionCase{"--pace", "fast", false},
                                           DeviceOptionCase{"--image", "a.img", true},
                                           DeviceOptionCase{"--save", "b.img", true},
                                           DeviceOptionCase{"--guard", "200", false}));

struct SizeCase {
  const char* name;
  const char* memory;  // --memory, or null
  size_t imageSize;
  // Size of the saved memory: that of --memory when given, else that of the image.
  size_t expected;
  bool noted;  // the simulator says that memory and image disagree
};

class DevsimImageSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DevsimImageSize, TheMemoryKeepsTheImagesSizeUnlessToldOtherwise)
{
  const SizeCase& c = GetParam();
  QTemporaryDir dir;
  const QString imagePath = dir.filePath("image.img"), savePath = dir.filePath("saved.img");
  std::string image(c.imageSize, '\0');
  // 13 is odd, so the pattern runs through all 256 byte values before it repeats; a copy shifted
  // by a few bytes or filled with one value would not match.
  for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 13 + 1);
  {
    // The file lives in a block of its own: it is closed, and its buffered bytes written, before
    // the simulator opens the image.
    QFile f(imagePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image.data(), qint64(image.size()));
  }
  // No --type: the default device, with the image given.
  QStringList args{"--protocol", "5", "--image", imagePath, "--save", savePath};
  if (c.memory) args << "--memory" << c.memory;
  QProcess sim;
  sim.start(kxtest::DevsimPath(), args);
  ASSERT_TRUE(sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) << "kx-devsim did not start";
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(10000));
  const std::string said = sim.readAllStandardError().toStdString();
  // Checked both ways: the note must appear when memory and image differ in size and must stay
  // away when they agree.
  EXPECT_EQ(said.find("image holds") != std::string::npos, c.noted) << said;
  QFile saved(savePath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const std::string memory = saved.readAll().toStdString();
  // Has to stop the test on a wrong size, since substr throws when it starts beyond the end of the
  // string.
  ASSERT_EQ(memory.size(), c.expected);
  // The part that both hold. For an image of 1000 bytes in a memory of 2048 it is 1000, and the
  // other 1048 must be 0xFF; for 8192 in 4096 it is 4096, the image is cut and no rest remains.
  const size_t common = std::min(c.imageSize, c.expected);
  EXPECT_EQ(memory.substr(0, common), image.substr(0, common));
  EXPECT_EQ(memory.substr(common), std::string(c.expected - common, char(0xFF)));
}

// The last case gives a memory size that equals the image's, to show that the note depends on the
// difference and not on --memory being present.
INSTANTIATE_TEST_SUITE_P(Cases, DevsimImageSize,
                         ::testing::Values(SizeCase{"ImageOf8KiB", nullptr, 8192, 8192, false},
                                           SizeCase{"MemoryBelowTheImage", "4096", 8192, 4096, true},
                                           SizeCase{"MemoryAboveTheImage", "2048", 1000, 2048, true},
                                           SizeCase{"MemoryAsTheImage", "8192", 8192, 8192, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
