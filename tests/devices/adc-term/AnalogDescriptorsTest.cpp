/*
 * Checks how analog input scales are chosen, parsed and reported: which descriptor file belongs to
 * a device type and generation, what a line or a whole file yields, where the file is looked for,
 * and which notes tell the user about a problem. The built-in tables are written out once as
 * functions and used twice, as the expected scales when there is no file and as the expected
 * fallback when a file's line cannot be used. Single lines are parsed first, then ini bytes in
 * memory, then real files in temporary folders. The language resources are checked last, for the
 * wording of the notes.
 */
#include "devices/adc-term/AnalogDescriptors.h"
#include "foundation/LanguageLines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TOrigin = TAnalogScale::TOrigin;
using F = TAnalogDescriptorFile;

// UTF-8 bytes of the degree sign. The literal is split before C because C is a hex digit and would
// otherwise be taken into the \xB0 escape.
const std::string kDegC = " \xC2\xB0" "C";

// The origin defaults to BuiltIn, so an expected scale that comes from a file's line must pass
// kFile even where its numbers equal the defaults.
TAnalogScale Scale(const std::string& unit, int decimals, int low, int high, int rawLow, int rawHigh,
                   TOrigin origin = TOrigin::BuiltIn)
{
  TAnalogScale s;
  s.UnitUtf8 = unit;
  s.Decimals = decimals;
  s.Low = low;
  s.High = high;
  s.RawLow = rawLow;
  s.RawHigh = rawHigh;
  s.Origin = origin;
  return s;
}

// The built-in scales a build shows without its file, input by input.
struct DefaultsCase {
  F file;
  const char* fileName;
  // In input order; the number of entries is checked as well as their contents.
  std::vector<TAnalogScale> inputs;
};

// Eight inputs over raw 0 to 255. Other tests pick entries by position (0 to 2 are volts, 3 is
// milliamps, 7 is the 275 V input), so the order must stay.
std::vector<TAnalogScale> Generation1()
{
  const TAnalogScale v = Scale(" V", 1, 0, 100, 0, 255), ma = Scale(" mA", 1, 0, 200, 0, 255);
  const TAnalogScale c = Scale(kDegC, 0, 0, 100, 0, 255), mains = Scale(" V", 1, 0, 275, 0, 255);
  return {v, v, v, ma, ma, c, c, mains};
}

// Signed raw values. The built-in volt and milliamp scales run over raw -4000 to 4000, whereas a
// file's line for the same build that gives no raw numbers gets -32768 to 32767; the temperatures'
// ends equal their raw ends.
std::vector<TAnalogScale> Generation2()
{
  const TAnalogScale c = Scale(kDegC, 1, -32768, 32767, -32768, 32767);
  const TAnalogScale v = Scale(" V", 1, 0, 100, -4000, 4000), ma = Scale(" mA", 1, 0, 200, -4000, 4000);
  const TAnalogScale mains = Scale(" V", 1, 0, 275, -4000, 4000);
  return {c, v, v, ma, ma, c, c, mains};
}

// Raw 0 to 255 as in Generation1, but with four temperatures first and no milliamp inputs.
std::vector<TAnalogScale> A3()
{
  const TAnalogScale c = Scale(kDegC, 0, 0, 100, 0, 255), v = Scale(" V", 1, 0, 100, 0, 255);
  return {c, c, c, c, v, v, v, Scale(" V", 1, 0, 275, 0, 255)};
}

// Nine inputs rather than eight, each over the full signed 16-bit raw range.
std::vector<TAnalogScale> Terminal30()
{
  const TAnalogScale p = Scale(" %", 0, 0, 100, -32768, 32767), v = Scale(" V", 0, 0, 32, -32768, 32767);
  const TAnalogScale a = Scale(" A", 1, 0, 32, -32768, 32767);
  return {p, p, p, v, v, a, a, v, Scale(kDegC, 0, 0, 200, -32768, 32767)};
}

class DefaultScalesTest : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultScalesTest, WithoutTheFileEveryInputShowsItsBuiltInScale)
{
  const DefaultsCase& c = GetParam();
  EXPECT_STREQ(AnalogDescriptorForm(c.file).FileName, c.fileName);
  // A default-constructed ini stands for a missing file, so no disk access is needed here.
  const TAnalogScales scales = AnalogScalesFromIni(c.file, VZelIniFile());
  EXPECT_EQ(scales.State, VZelIniFile::TState::Absent);
  // Fatal on a mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(scales.Inputs.size(), c.inputs.size());
  for (size_t i = 0; i < c.inputs.size(); ++i) {
    EXPECT_EQ(scales.Inputs[i], c.inputs[i]) << "input " << i + 1 << ": " << scales.Inputs[i].UnitUtf8 << " "
                                             << scales.Inputs[i].Decimals << " " << scales.Inputs[i].Low << ".."
                                             << scales.Inputs[i].High;
    // Built-in scales replace lines with an unusable range, so they must pass that range check
    // themselves.
    EXPECT_FALSE(AnalogScaleRangeUnusable(scales.Inputs[i]));
  }
  // A missing file is a normal state and gives the user no note.
  EXPECT_TRUE(AnalogScalesNotes(scales).empty());
}

INSTANTIATE_TEST_SUITE_P(Tables, DefaultScalesTest,
                         ::testing::Values(DefaultsCase{F::Cf19D382, "Cf19D382.cfg", Generation1()},
                                           DefaultsCase{F::CfA2D380v1, "CfA2D380v1.cfg", Generation1()},
                                           DefaultsCase{F::CfA3D380v1, "CfA3D380v1.cfg", A3()},
                                           DefaultsCase{F::Cf19D382w, "Cf19D382w.cfg", Generation2()},
                                           DefaultsCase{F::Cf23D382, "Cf23D382.cfg", Generation1()},
                                           DefaultsCase{F::Cf23D382w, "Cf23D382w.cfg", Generation2()},
                                           DefaultsCase{F::Cf30D382, "Cf30D382.cfg", Terminal30()}));

TEST(AnalogDescriptors, ShownEndsAreFixedPointWithTheDecimals)
{
  // Volts 0.0 to 100.0, and the terminal's " bar" with two decimals from -1.00 to 10.00.
  EXPECT_EQ(Generation1()[0].ShownMin(), 0);
  // The end is multiplied by ten for each decimal: 100 with one decimal gives 1000, and below -1
  // and 10 with two decimals give -100 and 1000.
  EXPECT_EQ(Generation1()[0].ShownMax(), 1000);
  const TAnalogScale bar = Scale(" bar", 2, -1, 10, -32768, 32767);
  EXPECT_EQ(bar.ShownMin(), -100);
  EXPECT_EQ(bar.ShownMax(), 1000);
}

struct ChoiceCase {
  uint32_t type;
  int generation;
  F file;
};

// For types 19D382 and 23D382 only generation 2 takes the file ending in w; generation 3 goes back
// to the file of generation 1.
TEST(AnalogDescriptors, FileOfEachBuild)
{
  for (const ChoiceCase& c : {ChoiceCase{0x19D382, 1, F::Cf19D382}, ChoiceCase{0x19D382, 2, F::Cf19D382w},
                              ChoiceCase{0x19D382, 3, F::Cf19D382}, ChoiceCase{0xA2D380, 1, F::CfA2D380v1},
                              ChoiceCase{0xA3D380, 1, F::CfA3D380v1}, ChoiceCase{0x23D382, 1, F::Cf23D382},
                              ChoiceCase{0x23D382, 2, F::Cf23D382w}, ChoiceCase{0x23D382, 3, F::Cf23D382},
                              ChoiceCase{0x30D382, 1, F::Cf30D382}})
    EXPECT_EQ(AnalogDescriptorFileFor(c.type, c.generation), c.file) << std::hex << c.type << " " << c.generation;
  // Generations outside 1 to 3, a generation the type does not have and an unknown type must all
  // throw rather than fall back to some file. The file member is left empty here since the loop
  // does not read it.
  for (const ChoiceCase& bad : {ChoiceCase{0x19D382, 0, {}}, ChoiceCase{0x19D382, 4, {}},
                                ChoiceCase{0xA2D380, 2, {}}, ChoiceCase{0x31D382, 1, {}}})
    EXPECT_THROW(AnalogDescriptorFileFor(bad.type, bad.generation), std::invalid_argument);
}

struct LineCase {
  // Becomes the suffix of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  F file;
  std::string line;
  TAnalogScale expected;
};

class ScaleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScaleLineTest, ReadsTheLine)
{
  const LineCase& c = GetParam();
  const TAnalogScale s = ParseAnalogScaleLine(c.line, AnalogDescriptorForm(c.file));
  EXPECT_EQ(s, c.expected) << s.UnitUtf8 << " " << s.Decimals << " " << s.Low << ".." << s.High << " raw " << s.RawLow
                           << ".." << s.RawHigh;
}

// Any line that is present counts as from the file, even an empty one whose numbers are all
// defaults.
constexpr TOrigin kFile = TOrigin::File;

// Each number falls back by itself without shifting the later ones: with 99999999999 as the low
// end, low becomes 0 and the following 10 is still the high end. The defaults are 0 decimals and 0
// to 100, not the input's built-in scale. Decimals are held within 0 to 6, so 9 gives 6 and -3
// gives 0. The file without w keeps raw 0 to 255 even when the line gives 5 and 6. Code #176 is
// the degree sign in Windows-1250 and comes out as two UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScaleLineTest,
    ::testing::Values(
        LineCase{"TerminalBar", F::Cf30D382, "\" bar\", 2, -1, 10", Scale(" bar", 2, -1, 10, -32768, 32767, kFile)},
        LineCase{"Generation2ThreeNumbers", F::Cf19D382w, "\" V\", 1, 0, 100",
                 Scale(" V", 1, 0, 100, -32768, 32767, kFile)},
        LineCase{"Generation2Raw", F::Cf19D382w, "\" mA\", 2, 4, 20, 0, 20000",
                 Scale(" mA", 2, 4, 20, 0, 20000, kFile)},
        LineCase{"Generation1IgnoresRaw", F::Cf19D382, "\" V\", 1, 0, 10, 5, 6", Scale(" V", 1, 0, 10, 0, 255, kFile)},
        LineCase{"NotNumbers", F::Cf19D382w, "\" V\", x, 1.5, 10V, -, +3",
                 Scale(" V", 0, 0, 100, -32768, 32767, kFile)},
        LineCase{"TooLargeIsNotANumber", F::Cf19D382, "\" V\", 1, 99999999999, 10", Scale(" V", 1, 0, 10, 0, 255, kFile)},
        LineCase{"DecimalsHeldUp", F::Cf19D382, "\" V\", 9, 0, 10", Scale(" V", 6, 0, 10, 0, 255, kFile)},
        LineCase{"DecimalsHeldDown", F::Cf19D382, "\" V\", -3, 0, 10", Scale(" V", 0, 0, 10, 0, 255, kFile)},
        LineCase{"Empty", F::Cf19D382, "", Scale("", 0, 0, 100, 0, 255, kFile)},
        LineCase{"BlanksAndTabs", F::Cf19D382, "\" A\",\t1,  \t0,   32", Scale(" A", 1, 0, 32, 0, 255, kFile)},
        LineCase{"BlanksOnly", F::Cf19D382, "\" A\" 1 0 32", Scale(" A", 1, 0, 32, 0, 255, kFile)},
        LineCase{"UnquotedUnit", F::Cf19D382, "V, 1, 0, 10", Scale("V", 1, 0, 10, 0, 255, kFile)},
        LineCase{"GroupUnit", F::Cf19D382, "(m s), 0, 0, 5", Scale("m s", 0, 0, 5, 0, 255, kFile)},
        LineCase{"DoubledQuote", F::Cf19D382, "\" in\"\"\", 0, 0, 5", Scale(" in\"", 0, 0, 5, 0, 255, kFile)},
        LineCase{"CharacterCodeInWindows1250", F::Cf19D382, "\" \"#176\"C\", 1, 0, 100",
                 Scale(kDegC, 1, 0, 100, 0, 255, kFile)},
        LineCase{"MissingNumbers", F::Cf19D382, "\" V\"", Scale(" V", 0, 0, 100, 0, 255, kFile)}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct FileCase {
  const char* name;
  F file;
  // Raw file bytes in Windows-1250, not UTF-8: the single byte B0 must come out as C2 B0.
  std::string ini;
  int input; // 0-based
  TAnalogScale expected;
};

class ScaleFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ScaleFileTest, GivesTheInputItsScale)
{
  const FileCase& c = GetParam();
  const TAnalogScales scales = AnalogScalesFromIni(c.file, VZelIniFile::FromBytes(c.ini));
  // Stops the test before an index past the end is used.
  ASSERT_LT(size_t(c.input), scales.Inputs.size());
  const TAnalogScale& s = scales.Inputs[size_t(c.input)];
  EXPECT_EQ(s, c.expected) << s.UnitUtf8 << " " << s.Decimals << " " << s.Low << ".." << s.High << " raw " << s.RawLow
                           << ".." << s.RawHigh;
}

constexpr TOrigin kRange = TOrigin::BuiltInForRange;
// Put between the unit and the numbers, these blanks push the numbers beyond the part of the value
// that is read, so the unit survives and the numbers become defaults.
const std::string kPad(250, ' ');

// The built-in scale standing in for a line whose range maps nothing.
TAnalogScale InsteadOf(TAnalogScale builtIn)
{
  // The parameter is a copy, so only the origin differs from the table's entry; unit, decimals and
  // ends stay the built-in ones.
  builtIn.Origin = kRange;
  return builtIn;
}

// Ranges are judged after defaults are filled in: low 100 with no high end becomes 100 to 100 and
// is refused. Ends count with their decimals: 10000 with six is 10000000000, too large for a
// 32-bit int. With five, -20000 and 20000 each fit, but their span of 4000000000 does not. The
// least int is refused as an end although its span to -1 would fit, and raw 70000 exceeds 16 bits.
// A falling range, 10 down to 0, is valid and keeps its direction.
INSTANTIATE_TEST_SUITE_P(
    Files, ScaleFileTest,
    ::testing::Values(
        FileCase{"Terminal", F::Cf30D382, "[Analog Inputs]\n4=\" bar\", 2, -1, 10\n", 4,
                 Scale(" bar", 2, -1, 10, -32768, 32767, kFile)},
        FileCase{"OtherKeysBuiltIn", F::Cf30D382, "[Analog Inputs]\n4=\" bar\", 2, -1, 10\n", 5,
                 Scale(" A", 1, 0, 32, -32768, 32767)},
        FileCase{"NamesWithoutCase", F::Cf19D382, "[ANALOG INPUTS]\r\n 0 = \" kPa\", 0, 0, 600 \r\n", 0,
                 Scale(" kPa", 0, 0, 600, 0, 255, kFile)},
        FileCase{"Windows1250File", F::Cf19D382, "[Analog Inputs]\n1=\" \xB0" "F\", 0, 32, 212\n", 1,
                 Scale(" \xC2\xB0" "F", 0, 32, 212, 0, 255, kFile)},
        FileCase{"EmptyValueIsALine", F::Cf19D382, "[Analog Inputs]\n2=\n", 2, Scale("", 0, 0, 100, 0, 255, kFile)},
        FileCase{"NumbersPastTheBuffer", F::Cf19D382, "[Analog Inputs]\n3=\" V\"," + kPad + "2, 5, 10\n", 3,
                 Scale(" V", 0, 0, 100, 0, 255, kFile)},
        FileCase{"EqualEnds", F::Cf19D382, "[Analog Inputs]\n0=\" V\", 1, 5, 5\n", 0, InsteadOf(Generation1()[0])},
        FileCase{"EqualEndsByDefault", F::Cf19D382, "[Analog Inputs]\n3=\" V\", 1, 100\n", 3, InsteadOf(Generation1()[3])},
        FileCase{"EqualRawEnds", F::Cf19D382w, "[Analog Inputs]\n1=\" V\", 1, 0, 10, 7, 7\n", 1, InsteadOf(Generation2()[1])},
        FileCase{"RawBeyondAWord", F::Cf19D382w, "[Analog Inputs]\n1=\" V\", 1, 0, 10, 0, 70000\n", 1,
                 InsteadOf(Generation2()[1])},
        FileCase{"EndsBeyondTheEdits", F::Cf19D382, "[Analog Inputs]\n7=\" V\", 6, 0, 10000\n", 7, InsteadOf(Generation1()[7])},
        FileCase{"SpanBeyondTheEdits", F::Cf19D382, "[Analog Inputs]\n7=\" V\", 5, -20000, 20000\n", 7,
                 InsteadOf(Generation1()[7])},
        FileCase{"LeastIntEnd", F::Cf19D382, "[Analog Inputs]\n2=\" V\", 0, -2147483648, -1\n", 2,
                 InsteadOf(Generation1()[2])},
        FileCase{"FallingRangeKept", F::Cf19D382w, "[Analog Inputs]\n1=\" V\", 1, 10, 0, 4000, -4000\n", 1,
                 Scale(" V", 1, 10, 0, 4000, -4000, kFile)}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(AnalogDescriptors, AnUnusableRangeIsNotedAndTheBuiltInLineHolds)
{
  TAnalogScales scales = AnalogScalesFromIni(F::Cf19D382, VZelIniFile::FromBytes("[Analog Inputs]\n0=\" V\", 1, 5, 5\n"));
  EXPECT_EQ(scales.Inputs[0].Origin, kRange);
  // Scales made from bytes have no path, so one is set by hand for the note to name.
  scales.PathFound = "/data/Cf19D382.cfg";
  const std::vector<std::string> notes = AnalogScalesNotes(scales);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("/data/Cf19D382.cfg"), std::string::npos) << notes[0];
  // The blanks around the digits matter: a bare 1 would already be found in the file name.
  EXPECT_NE(notes[0].find(" 0 "), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find(" 1 "), std::string::npos) << notes[0];
}

// Folders of one test: the user's data, the program's and the working folder, each empty at first.
class DescriptorFolders : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(root.isValid());
    // A fatal failure in SetUp keeps the test body from running without its folders.
    for (const char* f : {"user", "program", "work"}) ASSERT_TRUE(QDir(root.path()).mkdir(f));
  }
  std::string Folder(const char* f) const { return (root.path() + "/" + f).toStdString(); }
  // The file is closed when the local QFile goes out of scope, so the text can be read back as
  // soon as this returns.
  static void Write(const QString& path, const QByteArray& text)
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Uses the name of the one descriptor file that Read asks for.
  void Write(const char* f, const QByteArray& text) const
  {
    Write(root.path() + "/" + f + "/Cf19D382.cfg", text);
  }
  // The order of the list is the order of the search: the user's folder, then the program's.
  TAnalogScales Read() const { return ReadAnalogScales(F::Cf19D382, {Folder("user"), Folder("program")}); }

  QTemporaryDir root;
};

TEST_F(DescriptorFolders, NoFileAnywhere)
{
  const TAnalogScales scales = Read();
  EXPECT_EQ(scales.State, VZelIniFile::TState::Absent);
  EXPECT_TRUE(scales.PathFound.empty());
  EXPECT_EQ(scales.Inputs, Generation1());
}

TEST_F(DescriptorFolders, BesideTheProgram)
{
  Write("program", "[Analog Inputs]\n0=\" bar\", 1, 0, 16\n");
  const TAnalogScales scales = Read();
  EXPECT_EQ(scales.PathFound, Folder("program") + "/Cf19D382.cfg");
  EXPECT_EQ(scales.Inputs[0], Scale(" bar", 1, 0, 16, 0, 255, kFile));
}

TEST_F(DescriptorFolders, TheUsersFileComesFirstAndWhole)
{
  Write("program", "[Analog Inputs]\n0=\" bar\", 1, 0, 16\n1=\" psi\", 0, 0, 50\n");
  Write("user", "[Analog Inputs]\n0=\" kPa\", 0, 0, 600\n");
  const TAnalogScales scales = Read();
  EXPECT_EQ(scales.PathFound, Folder("user") + "/Cf19D382.cfg");
  EXPECT_EQ(scales.Inputs[0], Scale(" kPa", 0, 0, 600, 0, 255, kFile));
  // Files are not merged: the program's file has a line for input 1, but once the user's file is
  // found an input it leaves out gets the built-in scale.
  EXPECT_EQ(scales.Inputs[1], Generation1()[1]);
}

TEST_F(DescriptorFolders, AnUnreadableFileGivesTheBuiltInScalesAndANote)
{
  // A folder with the file's name exists but cannot be opened as a file, which works whatever
  // rights the test runs with.
  ASSERT_TRUE(QDir(root.path()).mkdir("user/Cf19D382.cfg"));
  // A good file in the next folder shows that the search stops at the unreadable one instead of
  // passing over it.
  Write("program", "[Analog Inputs]\n0=\" bar\", 1, 0, 16\n");
  const TAnalogScales scales = Read();
  EXPECT_EQ(scales.State, VZelIniFile::TState::Unreadable);
  EXPECT_EQ(scales.PathFound, Folder("user") + "/Cf19D382.cfg");
  EXPECT_EQ(scales.Inputs, Generation1());
  const std::vector<std::string> notes = AnalogScalesNotes(scales);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(scales.PathFound), std::string::npos) << notes[0];
}

TEST_F(DescriptorFolders, NeverTheWorkingFolder)
{
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  // Must be set before the user's data folder is asked for, since QStandardPaths derives that
  // folder from this variable.
  qputenv("XDG_DATA_HOME", (root.path() + "/user").toUtf8());
  const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString oldCurrent = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root.path() + "/work"));
  Write("work", "[Analog Inputs]\n0=\" bar\", 1, 0, 16\n");

  const std::vector<std::string> folders = AnalogDescriptorFolders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.front(), userData.toStdString());
  // Without a folder list the default folders are searched; the bar line lying in the working
  // folder must not show up.
  EXPECT_EQ(ReadAnalogScales(F::Cf19D382).Inputs[0], Generation1()[0]);

  // The application's data folder lies below the user folder and has to be made before a file can
  // go in it.
  ASSERT_TRUE(QDir().mkpath(userData));
  Write(userData + "/Cf19D382.cfg", "[Analog Inputs]\n0=\" kPa\", 0, 0, 600\n");
  // The counterpart to the check above: the default search does read a file once it is in the
  // user's folder.
  EXPECT_EQ(ReadAnalogScales(F::Cf19D382).Inputs[0], Scale(" kPa", 0, 0, 600, 0, 255, kFile));

  // The working folder and the environment belong to the whole process, so both are put back for
  // the tests that follow.
  QDir::setCurrent(oldCurrent);
  // A null value means the variable was not set, so it is removed again rather than left empty.
  if (oldData.isNull()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", oldData);
}

} // namespace

namespace {

// Every language the program carries words both notes, with each of their arguments.
TEST(AnalogDescriptors, NotesInEveryLanguage)
{
  for (const char* name : {":/lang/Czech.lng", ":/lang/English.lng", ":/lang/Swedish.lng"}) {
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const VZelLanguageLines lines(file.readAll().toStdString());
    // The number is how many arguments the note takes: NoteUnreadable needs %1 and %2,
    // NoteEmptyRange needs %1 to %3.
    for (const auto& [key, args] : {std::pair{"NoteUnreadable", 2}, std::pair{"NoteEmptyRange", 3}}) {
      VZelLanguageLines::Match match;
      // Fatal, because match holds a value to search only when the key was found.
      ASSERT_TRUE(lines.FindSectionValue("AnalogDescriptors", key, match)) << name << " " << key;
      for (int a = 1; a <= args; ++a)
        EXPECT_NE(match.value.find("%" + std::to_string(a)), std::string_view::npos) << name << " " << key;
    }
  }
}

} // namespace
