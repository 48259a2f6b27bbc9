// A configuration file as other tools and editors write it: the program's own file of a row passed
// through xmllint, xmlstarlet, Python's ElementTree and minidom (kept as fixtures) gives the device the
// same image as the file itself; what else well-formed XML allows reaches the device as XML reading
// gives it; what the program saves it reads back the same.
#include "TableFrames.h"
#include "TableRows.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include "controller/VUniModule.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "model/VSetting.h"
#include "platform/CodePage.h"

#include <QFile>

#include <algorithm>
#include <regex>

namespace kxtest {
namespace {

std::string FormsDir() { return DevicesGoldenDir() + "/xmlforms/"; }

std::string FileText(const std::string& path)
{
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll().toStdString();
}

const TableRow& RowNamed(const std::string& name)
{
  static const std::vector<TableRow> rows = TableRows();
  for (const TableRow& r : rows)
    if (RowName(r) == name) return r;
  throw std::invalid_argument("no row " + name);
}

std::string ProblemsText(const std::vector<TLoadProblem>& problems)
{
  std::string text;
  for (const TLoadProblem& p : problems) text += p.where + " (" + std::to_string(p.kind) + ") " + p.text + "; ";
  return text;
}

// A file loaded into a fresh program: whether it loaded, the image it gives and what was told.
struct Loaded {
  bool ok = false;
  std::vector<uint8_t> image;
  std::vector<TLoadProblem> problems;
  std::string failure;
  int64_t failurePos = 0;
  std::string saved;
};

Loaded Load(const std::string& rowName, const std::string& file)
{
  RowRig rig(RowNamed(rowName).row);
  Loaded l;
  l.ok = rig.LoadXml(file);
  l.failure = rig.controller->LoadFailure();
  l.failurePos = rig.controller->LoadFailurePos();
  if (!l.ok) return l;
  l.image = rig.Image();
  l.problems = rig.controller->LoadProblems();
  l.saved = rig.SaveXml();
  return l;
}

// The program's own file of a row, as it wrote a new configuration.
std::string Own(const std::string& row) { return FileText(FormsDir() + row + ".xml"); }

struct ToolCase {
  const char* row;
  const char* tool;
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.row << "." << c.tool; }

class XmlToolForms : public ::testing::TestWithParam<ToolCase> {};

TEST_P(XmlToolForms, GiveTheDeviceTheImageOfTheFileItself)
{
  const ToolCase& c = GetParam();
  const Loaded own = Load(c.row, Own(c.row));
  ASSERT_TRUE(own.ok) << own.failure;
  EXPECT_TRUE(own.problems.empty()) << ProblemsText(own.problems);
  const Loaded tool = Load(c.row, FileText(FormsDir() + c.row + "." + c.tool + ".xml"));
  ASSERT_TRUE(tool.ok) << tool.failure << " at " << tool.failurePos;
  EXPECT_TRUE(tool.problems.empty()) << ProblemsText(tool.problems);
  EXPECT_EQ(tool.image, own.image);
}

// The A8-D3-81's file writes its two modem commands "AT+CSQ&#013;&#010;AT&amp;F"; the tools write the
// line end as a real one.
INSTANTIATE_TEST_SUITE_P(
    Tools, XmlToolForms,
    ::testing::Values(ToolCase{"A8_D3_81_2_00", "format"}, ToolCase{"A8_D3_81_2_00", "noblanks"},
                      ToolCase{"A8_D3_81_2_00", "c14n"}, ToolCase{"A8_D3_81_2_00", "xmlstarlet"},
                      ToolCase{"A8_D3_81_2_00", "etree"}, ToolCase{"A8_D3_81_2_00", "minidom"},
                      ToolCase{"19_D3_82_3_00", "noblanks"},
                      ToolCase{"19_D3_82_3_00", "xmlstarlet"}, ToolCase{"19_D3_82_3_00", "minidom"}),
    [](const auto& info) {
      std::string name = std::string(info.param.row) + "_" + info.param.tool;
      return name;
    });

// Texts with a blank at either end (a station name, an input's name and state texts, an SMS text, a
// user's name), in the program's own file and as each tool writes that file again: the tools write the
// blanks' references as blanks, and the device still gets every text whole, saved again as the own file
// has it. A reader that passes over the mark (an older copy of the program) reads the same texts from
// the own file's references.
struct BlanksCase {
  const char* row;
  std::vector<const char*> tools;
};

void PrintTo(const BlanksCase& c, std::ostream* out) { *out << c.row; }

// The lines of a saved file whose element is marked to keep its text whole.
std::string MarkedLines(const std::string& saved)
{
  std::string lines;
  for (size_t at = saved.find(kXmlKeepBlanksMark); at != std::string::npos; at = saved.find(kXmlKeepBlanksMark, at + 1)) {
    const size_t start = saved.rfind('\n', at) + 1;
    lines += saved.substr(start, saved.find('\n', at) - start + 1);
  }
  return lines;
}

class XmlOuterBlanks : public ::testing::TestWithParam<BlanksCase> {};

TEST_P(XmlOuterBlanks, SurviveAToolsRewrite)
{
  const BlanksCase& c = GetParam();
  const std::string file = FileText(FormsDir() + c.row + ".blanks.xml");
  const Loaded own = Load(c.row, file);
  ASSERT_TRUE(own.ok) << own.failure;
  EXPECT_TRUE(own.problems.empty()) << ProblemsText(own.problems);
  EXPECT_EQ(own.saved, file);
  // The blanks reach the device: without them it gets another image.
  EXPECT_NE(Load(c.row, std::regex_replace(file, std::regex("&#32;"), "")).image, own.image);
  const Loaded referencesOnly = Load(c.row, std::regex_replace(file, std::regex(" x-space=\"preserve\""), ""));
  EXPECT_TRUE(referencesOnly.problems.empty()) << ProblemsText(referencesOnly.problems);
  EXPECT_EQ(referencesOnly.image, own.image);
  for (const char* tool : c.tools) {
    SCOPED_TRACE(tool);
    const Loaded rewritten = Load(c.row, FileText(FormsDir() + c.row + ".blanks." + tool + ".xml"));
    ASSERT_TRUE(rewritten.ok) << rewritten.failure << " at " << rewritten.failurePos;
    EXPECT_TRUE(rewritten.problems.empty()) << ProblemsText(rewritten.problems);
    EXPECT_EQ(rewritten.image, own.image);
    EXPECT_EQ(MarkedLines(rewritten.saved), MarkedLines(own.saved));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, XmlOuterBlanks,
    ::testing::Values(BlanksCase{"A8_D3_81_2_00", {"format", "noblanks", "c14n", "xmlstarlet", "etree", "minidom"}},
                      BlanksCase{"19_D3_82_3_00", {"c14n", "etree", "minidom"}}),
    [](const auto& info) { return std::string(info.param.row); });

// One change to the A8-D3-81's own file, and the same value as the program writes it: the device gets
// the same image from both.
struct FormCase {
  const char* name;
  std::string find, form, same;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

std::string Replaced(std::string text, const std::string& find, const std::string& by)
{
  const size_t at = text.find(find);
  EXPECT_NE(at, std::string::npos) << find;
  return at == std::string::npos ? text : text.replace(at, find.size(), by);
}

constexpr const char* kRow = "A8_D3_81_2_00";
const std::string kInits = "<ModemInits>AT+CSQ&#013;&#010;AT&amp;F</ModemInits>";
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

class XmlFormValues : public ::testing::TestWithParam<FormCase> {};

TEST_P(XmlFormValues, ReachTheDeviceAsXmlReadingGivesThem)
{
  const FormCase& c = GetParam();
  const std::string own = Own(kRow);
  const Loaded form = Load(kRow, c.find.empty() ? c.form : Replaced(own, c.find, c.form));
  ASSERT_TRUE(form.ok) << form.failure << " at " << form.failurePos;
  const Loaded same = Load(kRow, c.find.empty() ? (c.same.empty() ? own : c.same) : Replaced(own, c.find, c.same));
  ASSERT_TRUE(same.ok) << same.failure;
  EXPECT_EQ(ProblemsText(form.problems), ProblemsText(same.problems));
  EXPECT_EQ(form.image, same.image);
}

std::string SingleQuoted(const std::string& text)
{
  // A value holding an apostrophe stays in double quotes, as a tool writing single ones leaves it.
  return std::regex_replace(text, std::regex(R"(([-\w]+)="([^"'<>]*)\")"), "$1='$2'");
}

std::string In1250(const std::string& utf8)
{
  return Replaced(WideToCodePage(Utf8ToWide(utf8), 1250), "encoding=\"UTF-8\"", "encoding=\"windows-1250\"");
}

const std::string kStation = "<StationName>A8-D3-81</StationName>";
const std::string kCzechStation = "<StationName>\xC4\x8C\x65rpac\xC3\xAD stanice</StationName>";

INSTANTIATE_TEST_SUITE_P(
    Forms, XmlFormValues,
    ::testing::Values(
        FormCase{"SingleQuotes", "", SingleQuoted(FileText(FormsDir() + kRow + ".xml")), ""},
        FormCase{"Cdata", kInits, "<ModemInits><![CDATA[AT+CSQ\r\nAT&F]]></ModemInits>", kInits},
        FormCase{"ProcessingInstruction", kDeclaration, kDeclaration + "<?xml-stylesheet href=\"a.xsl\"?>", kDeclaration},
        FormCase{"ProcessingInstructionInside", kInits, "<?editor mark?>" + kInits, kInits},
        FormCase{"Doctype", kDeclaration, kDeclaration + "<!DOCTYPE EEPROMmap [<!ELEMENT EEPROMmap ANY>]>", kDeclaration},
        FormCase{"NoDeclaration", kDeclaration, "", kDeclaration},
        FormCase{"Windows1250", "", In1250(Replaced(FileText(FormsDir() + kRow + ".xml"), kStation, kCzechStation)),
                 Replaced(FileText(FormsDir() + kRow + ".xml"), kStation, kCzechStation)},
        FormCase{"LinesWithCrLf", kInits, "<ModemInits>AT+CSQ\r\nAT&amp;F</ModemInits>", kInits},
        FormCase{"LinesWithLf", kInits, "<ModemInits>\n  AT+CSQ\n  AT&amp;F\n</ModemInits>", "<ModemInits>AT+CSQ&#10;  AT&amp;F</ModemInits>"},
        FormCase{"LinesWithCr", kInits, "<ModemInits>AT+CSQ\rAT&amp;F</ModemInits>", kInits},
        FormCase{"LineEndAsReference", kInits, "<ModemInits>AT+CSQ&#10;AT&amp;F</ModemInits>", kInits},
        FormCase{"CommentInsideAText", kInits, "<ModemInits>AT+CSQ&#13;&#10;<!-- then -->AT&amp;F</ModemInits>", kInits},
        FormCase{"CommentBetweenWords", kStation, "<StationName>A8 <!-- x --> D3</StationName>",
                 "<StationName>A8&#32;&#32;D3</StationName>"},
        FormCase{"BlanksAsReferences", kStation, "<StationName>&#32;A8 </StationName>", "<StationName><![CDATA[ A8]]></StationName>"},
        FormCase{"BlanksKeptByXmlSpace", kStation, "<StationName xml:space='preserve'> A8 </StationName>",
                 "<StationName>&#32;A8&#32;</StationName>"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unclosed tag: the reason and the byte where reading stopped.
TEST(XmlFormFailures, AnUnclosedTagIsToldWithItsByte)
{
  const std::string own = Own(kRow);
  const std::string cut = Replaced(own, "</General>", "");
  const Loaded l = Load(kRow, cut);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.failure, "Closing tag /configuration instead of GENERAL");
  const size_t end = cut.find("</configuration>");
  EXPECT_EQ(l.failurePos, int64_t(end + std::string("</configuration>").size()));
  const Loaded encoding = Load(kRow, Replaced(own, "UTF-8", "UTF-7"));
  EXPECT_EQ(encoding.failure, "encoding not read: UTF-7");
  EXPECT_EQ(encoding.failurePos, int64_t(own.find("UTF-8")));
  // The program says so in the user's words, with the byte, and writes nothing.
  const UnattendedWrite run = WriteUnattended({"--type", "A8-D3-81"}, cut, "cut.xml", "en_US.UTF-8");
  EXPECT_EQ(run.exitCode, ExitFailure);
  EXPECT_TRUE(run.errors.contains("The end tag \xE2\x80\x9C</configuration>\xE2\x80\x9D does not close the open element "
                                  "\xE2\x80\x9CGENERAL\xE2\x80\x9D; reading stopped at byte " +
                                  QByteArray::number(qlonglong(l.failurePos))))
      << run.errors.toStdString();
  EXPECT_EQ(run.memory, UntouchedMemory({"--type", "A8-D3-81"}));
}

// UTF-16 bytes, little endian, without a byte-order mark, of a UTF-8 text (its mark left off).
std::string Utf16WithoutMark(std::string utf8)
{
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
  std::string bytes;
  for (char16_t unit : Utf8ToWide(utf8)) bytes.append({char(unit & 0xFF), char(unit >> 8)});
  return bytes;
}

// A file whose bytes are not what its declaration names (an editor saved the older program's
// windows-1250 file again as UTF-8 and kept its declaration; a file saved as UTF-16 without a mark)
// is refused, naming both, in the window's load and in an unattended write, and the device keeps what
// it held: its letters never reach it as others.
TEST(XmlFormFailures, BytesThatAreNotTheDeclaredEncodingAreNamedAndNeverWritten)
{
  const std::string czech = Replaced(Own(kRow), kStation, "<StationName>\xC4\x8C\x65rpadlo \xC5\xA4\x61va</StationName>");
  struct Case {
    const char* name;
    std::string file;
    std::string failure;
    const char* told;  // the unattended run's line, in English
  };
  const Case cases[] = {
      {"Utf8Declared1250", Replaced(czech, "encoding=\"UTF-8\"", "encoding=\"windows-1250\""),
       "bytes differ from the declared encoding: UTF-8 windows-1250",
       "The file\xE2\x80\x99s bytes are UTF-8, but its declaration gives \xE2\x80\x9Cwindows-1250\xE2\x80\x9D"},
      {"Utf16WithoutMark", Utf16WithoutMark(czech), "bytes differ from the declared encoding: UTF-16 UTF-8",
       "The file\xE2\x80\x99s bytes are UTF-16, but its declaration gives \xE2\x80\x9CUTF-8\xE2\x80\x9D"},
      {"Utf16Declared", Utf16WithoutMark(Replaced(czech, "encoding=\"UTF-8\"", "encoding=\"UTF-16\"")),
       "bytes in an encoding not read: UTF-16", "The file is written in UTF-16, which the program does not read"}};
  for (const Case& c : cases) {
    const Loaded l = Load(kRow, c.file);
    EXPECT_FALSE(l.ok) << c.name;
    EXPECT_EQ(l.failure, c.failure) << c.name;
    const UnattendedWrite run = WriteUnattended({"--type", "A8-D3-81"}, c.file, "resaved.xml", "en_US.UTF-8");
    EXPECT_EQ(run.exitCode, ExitFailure) << c.name;
    EXPECT_TRUE(run.errors.contains(c.told)) << c.name << ": " << run.errors.toStdString();
    EXPECT_EQ(run.memory, UntouchedMemory({"--type", "A8-D3-81"})) << c.name;
  }
  // Its letters as the declaration names them, the same file loads with them.
  const Loaded same = Load(kRow, In1250(czech));
  ASSERT_TRUE(same.ok) << same.failure;
  EXPECT_EQ(same.image, Load(kRow, czech).image);
}

// A text over two lines in a field that cannot hold a line break is refused by name, the line break
// named; the field keeps what it held.
TEST(XmlFormFailures, ALineBreakAFieldCannotHoldIsToldByName)
{
  const Loaded l = Load(kRow, Replaced(Own(kRow), kStation, "<StationName>A8\r\n  D3</StationName>"));
  ASSERT_TRUE(l.ok) << l.failure;
  ASSERT_EQ(l.problems.size(), 1u) << ProblemsText(l.problems);
  EXPECT_EQ(l.problems[0].where, "configuration/General/StationName");
  EXPECT_EQ(l.problems[0].kind, TLoadProblem::lpValue);
  EXPECT_NE(l.problems[0].letters.find('\n'), std::string::npos);
  EXPECT_EQ(l.image, Load(kRow, Replaced(Own(kRow), kStation, "<StationName/>")).image);
}

// What the program saves it reads back the same: a text with a blank at either end, a tag with an
// attribute given twice: load, save, load again gives the same image, nothing told the first load did
// not tell.
struct RoundCase {
  const char* name;
  std::string find, by;
};

void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }

class XmlRoundTrips : public ::testing::TestWithParam<RoundCase> {};

TEST_P(XmlRoundTrips, LoadSaveLoadGivesTheSame)
{
  const RoundCase& c = GetParam();
  const Loaded first = Load(kRow, Replaced(Own(kRow), c.find, c.by));
  ASSERT_TRUE(first.ok) << first.failure;
  const Loaded second = Load(kRow, first.saved);
  ASSERT_TRUE(second.ok) << second.failure << " at " << second.failurePos << "\n" << first.saved;
  EXPECT_EQ(second.image, first.image);
  for (const TLoadProblem& p : second.problems)
    EXPECT_NE(ProblemsText(first.problems).find(p.where), std::string::npos) << ProblemsText(second.problems);
  EXPECT_EQ(second.saved, first.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, XmlRoundTrips,
    ::testing::Values(RoundCase{"TrailingBlank", kStation, "<StationName>PUMP&#32;</StationName>"},
                      RoundCase{"LeadingBlank", kStation, "<StationName>&#32;PUMP</StationName>"},
                      RoundCase{"BlanksOnly", kStation, "<StationName>&#32;&#32;</StationName>"},
                      RoundCase{"InitsEndingInBlanks", kInits, "<ModemInits>AT+CSQ &#13;&#10; AT&amp;F </ModemInits>"},
                      RoundCase{"UnquotedFirst", "<configuration>", "<configuration x=1 x=\"2\">"},
                      RoundCase{"QuotedFirst", "<configuration>", "<configuration x=\"1\" x=2 >"},
                      RoundCase{"BothUnquoted", "<configuration>", "<configuration x=1 X=2 >"},
                      RoundCase{"SingleQuotedFirst", "<configuration>", "<configuration x='1' x=\"2\">"}),
    [](const auto& info) { return std::string(info.param.name); });

// The output that shows the network registration is the byte the device holds: a file takes what
// an image of the row can hold, and gives the image that byte (the version 3 rows of the B5 and the
// A0-D3-02 have it).
TEST(XmlReadinessOutput, TakesTheWholeByteAsAnImageDoes)
{
  std::vector<uint32_t> types;
  for (const TableRow& r : TableRows()) {
    const uint32_t type = r.row.type & 0xFFFFFF;
    if ((type != 0xB512F0 && type != 0xA0D302) || r.row.version >> 8 != 3) continue;
    if (std::find(types.begin(), types.end(), type) != types.end()) continue;
    types.push_back(type);
    RowRig rig(r.row);
    ASSERT_EQ(rig.New(r.row), 0) << RowName(r);
    const std::string own = rig.SaveXml();
    const std::string given = "<ReadinessToDOut>7</ReadinessToDOut>";
    ASSERT_NE(own.find(given), std::string::npos) << RowName(r);
    RowRig loaded(r.row);
    ASSERT_TRUE(loaded.LoadXml(Replaced(own, given, "<ReadinessToDOut>15</ReadinessToDOut>"))) << RowName(r);
    EXPECT_TRUE(loaded.controller->LoadProblems().empty()) << RowName(r) << ProblemsText(loaded.controller->LoadProblems());
    const std::string saved = loaded.SaveXml();
    EXPECT_NE(saved.find("<ReadinessToDOut>15</ReadinessToDOut>"), std::string::npos) << RowName(r);
    RowRig again(r.row);
    ASSERT_TRUE(again.LoadEep(loaded.SaveEep())) << RowName(r);
    EXPECT_TRUE(again.controller->LoadProblems().empty()) << RowName(r);
    EXPECT_EQ(again.SaveXml(), saved) << RowName(r);
  }
  EXPECT_EQ(types.size(), 2u);
}

// A file of another type imported into the configuration held gives the configuration its own file
// loads as: the terminal's word levels, whose elements show -1 and 0 alike, among them.
TEST(XmlImport, GivesTheImageItsOwnFileLoadsAs)
{
  for (const TableRow& r : TableRows()) {
    if ((r.row.type & 0xFFFFFF) != 0x30D382) continue;
    RowRig holder(r.row);
    ASSERT_EQ(holder.New(r.row), 0);
    holder.messages.answers.push_back(1); // Import
    ASSERT_TRUE(holder.LoadXml(FileText(SampleA4D380().toStdString())));
    ASSERT_EQ(holder.messages.questions.size(), 1u);
    EXPECT_EQ(holder.messages.questions[0].buttons.size(), 3u);
    RowRig fresh(r.row);
    ASSERT_TRUE(fresh.LoadXml(holder.SaveXml()));
    EXPECT_TRUE(fresh.controller->LoadProblems().empty()) << ProblemsText(fresh.controller->LoadProblems());
    EXPECT_EQ(fresh.Image(), holder.Image());
    return;
  }
  FAIL() << "no 30-D3-82 row";
}

} // namespace
} // namespace kxtest
