// The page skeleton of the older units' reports, through a report of the 03-D3-02's shape: head,
// caption, configuration details, phone book, one conditional row, footer.
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"
#include "reports/TReportFrames.h"
#include "support/FakeClock.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

namespace {

class TReport_03D302_01_06 : public TUnitReport {
public:
  TReport_03D302_01_06() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x03, 0x03, 0x00, 0x06, 0x01, 0x01}; }
  std::string ClassName() const override { return "TReport_03D302_01_06"; }

protected:
  void Write(TReportPage& page) override
  {
    WriteHead(page);
    WriteTitle(page);
    WriteAbout(page);
    WritePhoneBook(page, "configuration/Phones", "Phone");
    page.Heading("CAPTION_IN_NO_SECTION");
    page.FixedBegin();
    const bool active = TReport::IsTrue(TReportPage::Decoded(&page.Root, "configuration/Siren/Enabled"));
    WriteConditionalRow(page, "_YES", page.E("configuration/Siren/Time"), active);
    page.FixedEnd();
    WriteFooter(page);
  }
};

const char* const kFull = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap>
  <information><Device>03-D3-02</Device><DeviceName>KX3 &amp; "friends"</DeviceName><Version>1.6</Version>
    <EepromSize>512</EepromSize><SettingsSize>200</SettingsSize><WrittenOn>20.12.2025 13:05:50</WrittenOn></information>
  <configuration>
    <Phones>
      <Phone name="1"><Phone>+420 777 &lt;1&gt;</Phone><AcceptSMSFrom>1</AcceptSMSFrom><SendEventsTo>0</SendEventsTo></Phone>
      <Phone name="&lt;2&gt;"><Phone></Phone><AcceptSMSFrom>ano</AcceptSMSFrom><SendEventsTo>yes</SendEventsTo></Phone>
      <Other name="3"/>
    </Phones>
    <Siren><Enabled>0</Enabled><Time>0:30</Time></Siren>
  </configuration>
</EEPROMmap>
)";

std::unique_ptr<VZelXmlNode> Document(const std::string& text)
{
  std::istringstream stream(text);
  return VZelXmlNode::CreateFromStream(stream, 0);
}

class ReportSkeleton : public ::testing::Test {
protected:
  ReportSkeleton()
  {
    language.Start();
    language.SelectLanguageByName("English");
  }
  std::string Generate(const std::string& xml, bool expected = true)
  {
    auto root = Document(xml);
    std::vector<std::string> lines;
    EXPECT_EQ(report.Generate(*root, lines, language), expected);
    return ReportText(lines);
  }
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  kxtest::FakeClock clock{1000, 46011.0 + (13 * 3600 + 5 * 60 + 50) / 86400.0};
  VZelLanguage language;
  TReport_03D302_01_06 report;
};

TEST_F(ReportSkeleton, FullPageMatchesItsGolden)
{
  EXPECT_TRUE(kxtest::MatchesGolden(kxtest::ReportsGoldenDir() + "/skeleton-full.html", Generate(kFull)));
  EXPECT_EQ(language.DefaultSection, "Texts");
}

TEST_F(ReportSkeleton, AFailureLeavesOnlyTheErrorPage)
{
  // No phone book: the sections fail after the head, title and details were written.
  const std::string page = Generate(R"(<?xml version="1.0"?><EEPROMmap><information><Device>03-D3-02</Device>
    <DeviceName>KX3</DeviceName></information><configuration/></EEPROMmap>)", false);
  EXPECT_TRUE(kxtest::MatchesGolden(kxtest::ReportsGoldenDir() + "/skeleton-error.html", page));
  EXPECT_EQ(page.find("<h1>Device KX3 Settings Report</h1>"), std::string::npos);
}

struct PhoneBookCase {
  const char* name;
  const char* children;
  bool listed;
};

class PhoneBookItems : public ReportSkeleton, public ::testing::WithParamInterface<PhoneBookCase> {};

// One entry is a phone book too; only a book without entries shows the no-items block.
TEST_P(PhoneBookItems, ShowsEveryEntryAndNoItemsOnlyWithoutOne)
{
  const std::string page = Generate(std::string(R"(<?xml version="1.0"?><EEPROMmap><configuration><Phones>)") +
                                    GetParam().children + "</Phones></configuration></EEPROMmap>");
  const bool empty = page.find("<td class=\"no_value\">.:: No Items ::.</td>") != std::string::npos;
  EXPECT_EQ(empty, !GetParam().listed);
  EXPECT_EQ(page.find("<td class=\"param_value\">123</td>") != std::string::npos, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneBookItems,
    ::testing::Values(PhoneBookCase{"OneEntry", R"(<Phone name="1"><Phone>123</Phone></Phone>)", true},
                      PhoneBookCase{"None", "", false},
                      PhoneBookCase{"OnlyOtherChildren", R"(<Other name="1"><Phone>123</Phone></Other><Other/>)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportSkeleton, MissingDeviceNameAndKeysStayVisible)
{
  const std::string page = Generate(R"(<?xml version="1.0"?><EEPROMmap><configuration><Phones/></configuration></EEPROMmap>)");
  const std::string marker = "<font color=\"#808080\">.:: Empty string ::.</font>";
  EXPECT_NE(page.find("<title>Device " + marker + " Settings Report</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Device " + marker + " Settings Report</h1>"), std::string::npos);
  // A key no section holds shows as itself.
  EXPECT_NE(page.find("<h2>CAPTION_IN_NO_SECTION</h2>"), std::string::npos);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"), std::string::npos);
}

// The device row names the type as the file's "Device" gives it, with the options byte a type has
// (the 08-D3-02's eight inputs) but without the option text the name tells already (a B5's variant
// and expansion); a text that is no type stays as the file has it.
TEST_F(ReportSkeleton, TheDeviceRowNamesTheTypeWithoutTheOptionText)
{
  const struct {
    const char* device;
    const char* shown;
  } cases[] = {
      {"03-D3-02", "03-D3-02"},
      {"08-D3-02-01", "08-D3-02-01"},
      {"B5-12-F0-00-2D54202B204B582D455850", "B5-12-F0"},
      {"B5-12-F0-00-2D41", "B5-12-F0"},
      {"B5-12-F0-X", "B5-12-F0-X"},
  };
  for (const auto& c : cases) {
    const std::string page = Generate(std::string(R"(<?xml version="1.0"?><EEPROMmap><information><Device>)") +
                                      c.device + "</Device><DeviceName>KX</DeviceName><Version>1.0</Version>" +
                                      "</information><configuration><Phones/></configuration></EEPROMmap>");
    EXPECT_NE(page.find(std::string("<td class=\"param_value\">KX (") + c.shown + "), version 1.00</td>"),
              std::string::npos)
        << c.device;
  }
}

// A translator's "<" or "&" is text on the page, not markup; an entity the language file writes
// already ("-&gt;") is not escaped twice.
TEST_F(ReportSkeleton, LanguageTextsAreEscapedOnce)
{
  QTemporaryDir folder;
  QFile file(folder.filePath("english-fix.lng"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xEF\xBB\xBF[General]\r\nLanguageId=\"0x0809\"\r\n[TReport.03D302.01.06]\r\n"
             "CAPTION_IN_NO_SECTION=\"Siren <b> & horn L-&gt;H\"\r\n");
  file.close();
  language.CfgDirectory = folder.path().toStdString();
  language.Start();
  language.SelectLanguageByName("English");
  const std::string page = Generate(kFull);
  EXPECT_NE(page.find("<h2>Siren &lt;b> &amp; horn L-&gt;H</h2>"), std::string::npos) << page;
}

} // namespace
