/*
 * Tests how a controller loads and saves configurations as XML text and as raw memory images, and
 * how device and version texts are parsed. The two parsers are tested alone from tables of cases;
 * the other tests drive a TKXADCdect with two test modules, a fake channel and the fakes of the
 * fixture base. A typical test creates or loads a configuration, changes and accepts settings,
 * then saves, loads or replaces it and checks the module, the image's identity and what the fakes
 * recorded. Answers to questions must be queued in messages.answers before the call that asks.
 */
#include "ControllerFakes.h"

#include "controller/ConfigurationFiles.h"
#include "foundation/ZelFormatSettings.h"
#include "support/FakeClock.h"
#include "support/LanguageState.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kxtest {
namespace {

// One text and what parsing it should give. When ok is false the other three expectations are not
// compared, so the refused cases fill them with zeros and an empty text.
struct DeviceCase {
  std::string text;
  bool ok;
  uint32_t type;
  uint8_t optionsByte;
  std::string optionsText;
};

class DeviceTextParse : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceTextParse, ReadsTypeOptionsByteAndText)
{
  const DeviceCase& c = GetParam();
  DeviceTextValue v;
  ASSERT_EQ(ParseDeviceText(c.text, v), c.ok) << c.text;
  // A refused text ends here, because the contents of v are not checked after a failed parse.
  if (!c.ok) return;
  EXPECT_EQ(v.typeCode, c.type);
  EXPECT_EQ(v.optionsByte, c.optionsByte);
  EXPECT_EQ(v.optionsText, c.optionsText);
  EXPECT_EQ(DeviceText(v.typeCode, v.optionsByte, v.optionsText), c.text);  // round trip
}

// Options text that stands for no options: one zero byte, not an empty string. The explicit length
// is needed, since a plain "\0" literal would convert to an empty std::string.
const std::string kNone(1, '\0');

// The first three pairs make the type code, so 19-D3-82 is 0x19D382; the fourth is the options
// byte and the rest is the options text as hex, so 4142 is "AB". The refused texts have no dashes,
// too few pairs, a trailing dash, a three-digit group and a digit that is not hex.
INSTANTIATE_TEST_SUITE_P(Texts, DeviceTextParse,
                         ::testing::Values(DeviceCase{"A4-D3-80", true, 0xA4D380, 0, kNone},
                                           DeviceCase{"19-D3-82-05", true, 0x19D382, 5, kNone},
                                           DeviceCase{"19-D3-82-05-4142", true, 0x19D382, 5, "AB"},
                                           DeviceCase{"FF-FF-FF", true, 0xFFFFFF, 0, kNone},
                                           DeviceCase{"", false, 0, 0, ""}, DeviceCase{"A4D380", false, 0, 0, ""},
                                           DeviceCase{"A4-D3", false, 0, 0, ""},
                                           DeviceCase{"A4-D3-80-", false, 0, 0, ""},
                                           DeviceCase{"A4-D3-180", false, 0, 0, ""},
                                           DeviceCase{"A4-D3-80-05-4G", false, 0, 0, ""}));

// Both numbers and the dot are required, and nothing may follow them. Minor is a whole number and
// not a fraction: 3.12 gives 12. 300.1 is well formed but refused; a version number has to fit a
// byte, as Match takes it.
TEST(VersionTextParse, DecimalMajorDotMinorOnly)
{
  struct Case {
    const char* text;
    bool ok;
    int major, minor;
  };
  for (const Case& c : {Case{"2.0", true, 2, 0}, Case{"1.8", true, 1, 8}, Case{"3.12", true, 3, 12},
                        Case{"2.0a", false, 0, 0}, Case{"2", false, 0, 0}, Case{"", false, 0, 0},
                        Case{".1", false, 0, 0}, Case{"300.1", false, 0, 0}}) {
    // Starts at -1, a value no case expects, so a parser that returned true without setting the
    // results would be noticed.
    int major = -1, minor = -1;
    ASSERT_EQ(ParseVersionText(c.text, major, minor), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(major, c.major);
      EXPECT_EQ(minor, c.minor);
    }
  }
}

// The fixture base comes before the members in construction and after them in destruction, so the
// model services are in place for the controller's whole life.
class ConfigurationFiles : public ::testing::Test, public ControllerFixtureBase {
protected:
  // Module 0 handles kA4 in versions 2.0 and 3.5 (words 0x0200 and 0x0305), module 1 handles
  // 0x01DA01 in version 1.8 (0x0108). The tests rely on this order when they compare
  // GetCurrentIndex with 0 or 1.
  ConfigurationFiles()
  {
    TestModuleShape a4;
    a4.name = "A4";
    a4.types = {{kA4, {0x0200, 0x0305}, "Unit A4"}};
    TestModuleShape old;
    old.name = "01DA0_123_01";
    old.types = {{0x01DA01, {0x0108}, "Old unit"}};
    controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{TestModuleClass(a4),
                                                                                              TestModuleClass(old)});
  }
  // The cast holds because the fixture gives the controller no module classes but those made by
  // TestModuleClass. Station is null and Bytes is empty until that module has been built.
  TestModule& Mod(int i) { return static_cast<TestModule&>(*controller->Module(i)); }
  // Runs a document through LoadXml from memory and passes on its result, so a refused load shows
  // as false without a file on disk.
  bool LoadText(const std::string& xml)
  {
    QBuffer b;
    b.setData(xml.data(), qsizetype(xml.size()));
    b.open(QIODevice::ReadOnly);
    return controller->LoadXml(b);
  }
  // Smallest document the tests use: identity, version and one station name. The arguments go in
  // as they are, without XML escaping, so callers must pass text that needs none.
  static std::string Doc(const std::string& device, const std::string& version, const std::string& station = "X")
  {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<EEPROMmap><information><EepromSize>8192"
           "</EepromSize><Device>" +
           device + "</Device><Version>" + version + "</Version></information><configuration><StationName>" + station +
           "</StationName></configuration></EEPROMmap>";
  }

  // Declared before the controller, which keeps a pointer to it, so that the channel is destroyed
  // after the controller.
  FakeCommChannel channel;
  std::unique_ptr<TKXADCdect> controller;
};

// The date the file says it was written on (5 January 2026) stands day first, as files have had it, but
// in a language that writes the year first (Swedish) in that order and padding.
TEST_F(ConfigurationFiles, WrittenOnIsYearFirstWhereTheLanguageWritesItSo)
{
  // Month-first and empty formats still give the day first and a four-digit year: m/d/yy gives
  // 5/1/2026 for 5 January. Zero padding follows the format in the year-first cases. The space at
  // the end of each date makes the search cover the whole date.
  const struct {
    const char* format;
    char separator;
    const char* date;
  } cases[] = {{"d.m.yyyy", '.', "5.1.2026 "}, {"yyyy-mm-dd", '-', "2026-01-05 "}, {"yyyy-m-d", '-', "2026-1-5 "},
               {"m/d/yy", '/', "5/1/2026 "}, {"", '.', "5.1.2026 "}};
  // Fixes the current date, so the expected texts do not depend on the day the test runs.
  kxtest::FakeClock clock(1000, 46027.25);
  kxtest::LanguageState restore;
  const TZelLocaleFormats formats = ZelLocaleFormats();
  // The top byte of the type argument carries the options byte: 0x05000000 | 0xA4D380 means type
  // A4-D3-80 with options byte 5.
  ASSERT_EQ(controller->Createeep(kA4 | 0x05000000u, "AB", 3, 5, CreateeepNew, nullptr), CreateeepGoOn);
  for (const auto& c : cases) {
    TZelLocaleFormats f = formats;
    f.ShortDateFormat = c.format;
    SetZelLocaleFormats(f);
    TZelFormatSettings separators = ZelFormatSettings();
    separators.DateSeparator = c.separator;
    SetZelFormatSettings(separators);
    QTemporaryDir dir;
    const std::string file = dir.filePath("cfg.xml").toStdString();
    ASSERT_TRUE(controller->SaveXml(file));
    QFile saved(QString::fromStdString(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_NE(saved.readAll().toStdString().find(std::string("<WrittenOn>") + c.date), std::string::npos) << c.format;
  }
  SetZelLocaleFormats(formats);
}

TEST_F(ConfigurationFiles, SaveAndLoadKeepSettingsAndIdentity)
{
  ASSERT_EQ(controller->Createeep(kA4 | 0x05000000u, "AB", 3, 5, CreateeepNew, nullptr), CreateeepGoOn);
  // The markup characters and the quotes must be escaped on saving and turned back on loading; the
  // comparison after the reload covers both directions.
  Mod(0).Station->SetValue("Pump <1> & \"co\"");
  controller->SettingsRoot()->RequestAccept();
  QTemporaryDir dir;
  const std::string file = dir.filePath("cfg.xml").toStdString();
  ASSERT_TRUE(controller->SaveXml(file));

  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string saved = f.readAll().toStdString();
  // Type, options byte 05 and the options text "AB" as hex 4142 are joined into one element.
  EXPECT_NE(saved.find("<Device>A4-D3-80-05-4142</Device>"), std::string::npos);
  EXPECT_NE(saved.find("<Version>3.5</Version>"), std::string::npos);
  EXPECT_NE(saved.find("<DeviceName>Unit A4</DeviceName>"), std::string::npos);
  EXPECT_NE(saved.find("<WrittenOn>"), std::string::npos);

  // Load into a fresh controller: same settings, same identity.
  controller.reset();
  TestModuleShape a4;
  a4.name = "A4";
  a4.types = {{kA4, {0x0200, 0x0305}, "Unit A4"}};
  controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{TestModuleClass(a4)});
  // readAll left the position at the end, so without this LoadXml would read nothing.
  f.seek(0);
  // The window outlives the first controller and still holds its reports; clearing them makes the
  // last entry checked below one from the load.
  window.saved.clear();
  ASSERT_TRUE(controller->LoadXml(f));
  EXPECT_EQ(Mod(0).Station->GetBytes(), "Pump <1> & \"co\"");
  const auto& id = controller->GetImage().Identity();
  EXPECT_EQ(id.TypeCode(), kA4);
  EXPECT_EQ(controller->GetImage().OptionsByte, 5);
  EXPECT_EQ(id.OptionText, "AB");
  EXPECT_EQ(id.MajorVersion, 3);
  EXPECT_EQ(id.MinorVersion, 5);
  EXPECT_EQ(window.saved.back(), true);
  // The new controller's module was built and finished once for the whole load, not once for each
  // part of it.
  EXPECT_EQ(Mod(0).afterBuilds, 1);
}

// The second load replaces the first without a question. No answer is queued, so a question would
// also be reported as a failure by FakeMessages::Ask.
TEST_F(ConfigurationFiles, SameTypeLoadsWithoutQuestion)
{
  ASSERT_TRUE(LoadText(Doc("A4-D3-80", "2.0", "ONE")));
  EXPECT_EQ(Mod(0).Station->GetBytes(), "ONE");
  ASSERT_TRUE(LoadText(Doc("A4-D3-80", "2.0", "TWO")));
  EXPECT_EQ(Mod(0).Station->GetBytes(), "TWO");
  EXPECT_TRUE(messages.questions.empty());
}

// FF-FF-FF with version 0.0 is a well-formed text, so the load goes on and picks module 1 with its
// version 1.8, which is older than both versions of kA4.
TEST_F(ConfigurationFiles, UnsetIdentityBecomesTheOldestUnit)
{
  ASSERT_TRUE(LoadText(Doc("FF-FF-FF", "0.0")));
  EXPECT_EQ(controller->GetCurrentIndex(), 1);
  EXPECT_EQ(controller->GetImage().Identity().TypeCode(), 0x01DA01u);
  EXPECT_EQ(controller->GetImage().Identity().MajorVersion, 1);
  EXPECT_EQ(controller->GetImage().Identity().MinorVersion, 8);
}

TEST_F(ConfigurationFiles, MalformedIdentityLoadsNothing)
{
  ASSERT_TRUE(LoadText(Doc("A4-D3-80", "2.0", "HELD")));
  // A document made by Doc carries the station name X here, so if one of them were partly applied,
  // the check after the loop would find X and not HELD.
  for (const std::string& doc : {Doc("", "2.0"), Doc("A4-D3-80", ""), Doc("A4-D3-80", "2.0a"), Doc("A4-D3-80", "2"),
                                 std::string("<EEPROMmap><information>"), std::string("not xml at all")})
    EXPECT_FALSE(LoadText(doc)) << doc;
  EXPECT_EQ(Mod(0).Station->GetBytes(), "HELD");
}

TEST_F(ConfigurationFiles, OtherDeviceWithStreamOffersSwitchImportCancel)
{
  ASSERT_TRUE(LoadText(Doc("01-DA-01", "1.8", "OLD")));
  // Answers are button positions: 0 switches to the device of the file, 1 imports into the current
  // module, 2 cancels.
  messages.answers = {1};  // import into the current module
  ASSERT_TRUE(LoadText(Doc("A4-D3-80", "3.5", "IMPORTED")));
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].text, "CreateeepGoodImportTodiffDev");
  EXPECT_EQ(messages.questions[0].buttons.size(), 3u);
  // The file names module 0's type, yet module 1 stays current and only takes over the settings.
  EXPECT_EQ(controller->GetCurrentIndex(), 1);
  EXPECT_EQ(Mod(1).Station->GetBytes(), "IMPORTED");

  messages.answers = {2};  // cancel
  // Cancelling makes the load return false, the same result as a document that cannot be read.
  EXPECT_FALSE(LoadText(Doc("A4-D3-80", "3.5", "NOT")));
  EXPECT_EQ(Mod(1).Station->GetBytes(), "IMPORTED");
}

// A value only the held image holds (the test module's bytes have no element) does not reach the
// version the settings are transferred to; the transfer's message says so first.
TEST_F(ConfigurationFiles, ATransferNamesWhatOnlyTheHeldImageHeld)
{
  ASSERT_TRUE(LoadText(Doc("A4-D3-80", "2.0", "HELD")));
  // Byte 3 starts as 4, because a test module gives byte i the value i + 1. 0x77 differs from
  // that, so the check after the transfer can tell a carried value from a default.
  Mod(0).Bytes[3]->LoadValue(0x77);
  controller->SettingsRoot()->RequestAccept();
  messages.answers = {1};  // transfer
  ASSERT_EQ(controller->Createeep(kA4, kNone, 3, 5, CreateeepConnect, nullptr), CreateeepTransfer);
  EXPECT_EQ(Mod(0).Station->GetBytes(), "HELD");
  // Bytes is read again through Mod, since building the new version fills the list with new
  // settings and earlier pointers into it no longer apply.
  EXPECT_EQ(Mod(0).Bytes[3]->GetValue(), 4);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "TransferProblems\nXmlLeftByte: XmlLeftValues");
}

TEST_F(ConfigurationFiles, AnImportListsWhatTheModuleHasNoPlaceFor)
{
  ASSERT_TRUE(LoadText(Doc("01-DA-01", "1.8", "OLD")));
  std::string doc = Doc("A4-D3-80", "3.5", "IMPORTED");
  // The test module makes an element for StationName and none for Relay, so this value has nowhere
  // to go. The load still succeeds and reports it in LoadProblems.
  doc.insert(doc.find("</configuration>"), "<Relay>ON</Relay>");
  messages.answers = {1};  // import into the current module
  ASSERT_TRUE(LoadText(doc));
  EXPECT_EQ(Mod(1).Station->GetBytes(), "IMPORTED");
  // Named by its caption (here the key of its text).
  ASSERT_EQ(controller->LoadProblems().size(), 1u);
  EXPECT_EQ(controller->LoadProblems()[0].where, "NotCarried_Relay");
  EXPECT_EQ(controller->LoadProblems()[0].kind, TLoadProblem::lpNotCarried);
}

TEST_F(ConfigurationFiles, RawImageRoundTripThroughTheController)
{
  ASSERT_EQ(controller->Createeep(kA4, kNone, 3, 5, CreateeepNew, nullptr), CreateeepGoOn);
  Mod(0).Station->SetValue("EEP");
  // This byte has no XML element, so it shows that the raw image carries what an XML file would
  // leave out.
  Mod(0).Bytes[3]->LoadValue(0x77);
  controller->SettingsRoot()->RequestAccept();
  QBuffer file;
  file.open(QIODevice::ReadWrite);
  ASSERT_TRUE(controller->SaveEep(file));
  // Both values are changed after the save, so the checks at the end cannot pass unless the load
  // really brought them back.
  Mod(0).Station->SetValue("OTHER");
  Mod(0).Bytes[3]->LoadValue(0);
  controller->SettingsRoot()->RequestAccept();
  ASSERT_TRUE(file.seek(0));
  ASSERT_TRUE(controller->LoadEep(file));
  EXPECT_EQ(Mod(0).Station->GetBytes(), "EEP");
  EXPECT_EQ(Mod(0).Bytes[3]->GetValue(), 0x77);
  // LoadingDepth is shared state outside the controller; a load that left it raised would affect
  // what runs after it.
  EXPECT_EQ(LoadingDepth, 0);
}

} // namespace
// Loads B on a fresh controller to learn what it gives alone, then A, then B again. What A or a
// later edit left behind must not show through where B says nothing.
TEST_F(ConfigurationFiles, AFileGivesTheSameConfigurationWhateverWasLoadedBefore)
{
  // File A holds a station name and an element of its own; file B holds neither.
  std::string a = Doc("A4-D3-80", "2.0", "SITE A");
  a.insert(a.rfind("</EEPROMmap>"), "<Notes>A</Notes>");
  std::string b = Doc("A4-D3-80", "2.0");
  // Removes the whole element, because an empty StationName would be a value of its own and not a
  // missing one.
  b.erase(b.find("<StationName>"), std::string("<StationName>X</StationName>").size());
  ASSERT_TRUE(LoadText(b));
  const std::string alone = Mod(0).Station->GetBytes();
  ASSERT_TRUE(LoadText(a));
  ASSERT_EQ(Mod(0).Station->GetBytes(), "SITE A");
  Mod(0).Bytes[2]->LoadValue(0x99);
  controller->SettingsRoot()->RequestAccept();
  ASSERT_TRUE(LoadText(b));
  EXPECT_EQ(Mod(0).Station->GetBytes(), alone);
  // Byte 2 is back at its default of 2 + 1, although file B does not mention it.
  EXPECT_EQ(Mod(0).Bytes[2]->GetValue(), 3);
  controller->UpdateXml();
  EXPECT_EQ(controller->GetXml().FindChild("Notes"), nullptr);
}

// The new configuration has the same type and version as the held one, so this also shows that an
// unchanged identity does not let the old settings stay. The window's discardOk is left true,
// which lets the replacement go ahead.
TEST_F(ConfigurationFiles, NewOfTheHeldIdentityAndClearGiveTheDefaults)
{
  const std::vector<std::function<void()>> actions = {[&] { controller->NewConfigurationClick(kA4, 0x0200); },
                                                      [&] { controller->ClearConfiguration(); }};
  for (const auto& action : actions) {
    std::string customer = Doc("A4-D3-80", "2.0", "CUSTOMER");
    customer.insert(customer.rfind("</EEPROMmap>"), "<Notes>A</Notes>");
    ASSERT_TRUE(LoadText(customer));
    Mod(0).Bytes[0]->LoadValue(0x42);
    controller->SettingsRoot()->RequestAccept();
    action();
    EXPECT_EQ(Mod(0).Station->GetBytes(), "STATION");
    EXPECT_EQ(Mod(0).Bytes[0]->GetValue(), 1);
    controller->UpdateXml();
    EXPECT_EQ(controller->GetXml().FindChild("Notes"), nullptr);
  }
}

// With discardOk false the window refuses, and both actions must stop before they change a setting
// or open the channel.
TEST_F(ConfigurationFiles, NewAndReadAskBeforeTheyReplaceTheConfiguration)
{
  ASSERT_TRUE(LoadText(Doc("A4-D3-80", "2.0", "CUSTOMER")));
  window.discardOk = false;
  controller->NewConfigurationClick(kA4, 0x0200);
  EXPECT_EQ(Mod(0).Station->GetBytes(), "CUSTOMER");
  controller->Read();
  EXPECT_EQ(controller->GetMetaState(), StateDiscon);  // no connection started
  EXPECT_EQ(channel.OpenCount(), 0);
}

// A raw image of the identity with its first fixed byte spoilt: the header reads, the body does not.
std::string DamagedEep(TKXADCdect& maker, uint32_t type, int major, int minor)
{
  EXPECT_EQ(maker.Createeep(type, kNone, major, minor, CreateeepNew, nullptr), CreateeepGoOn);
  QBuffer file;
  file.open(QIODevice::ReadWrite);
  EXPECT_TRUE(maker.SaveEep(file));
  std::string bytes = file.data().toStdString();
  // Offset 2 + 12 = 14. The test module lays out 0xA5 as its first fixed byte, so 0 is sure to
  // differ.
  bytes[14] = 0;  // after the length word and the 12 header bytes: the first fixed byte
  return bytes;
}

TEST_F(ConfigurationFiles, DamagedRawImageLeavesTheConfigurationAsItWas)
{
  struct Case {
    uint32_t heldType;
    int heldMajor, heldMinor;
    std::vector<int> answers;  // to the question of another device
  };
  // The first case damages a file of the held type, which asks nothing. The second holds another
  // device and answers 0, so the controller agrees to switch and has to come back when the body
  // fails.
  for (const Case& c : {Case{kA4, 3, 5, {}}, Case{0x01DA01, 1, 8, {0}}}) {
    const std::string damaged = DamagedEep(*controller, kA4, 3, 5);
    ASSERT_EQ(controller->Createeep(c.heldType, "AB", c.heldMajor, c.heldMinor, CreateeepNew, nullptr), CreateeepGoOn);
    const int index = controller->GetCurrentIndex();
    TestModule& held = Mod(index);
    held.Station->SetValue("HELD");
    held.Bytes[3]->LoadValue(0x77);
    controller->SettingsRoot()->RequestAccept();
    controller->UpdateXml();  // lays the settings out
    // A snapshot taken before the load, to compare lengths and memory contents with afterwards.
    const VConfigByteArray::Contents before = controller->GetImage().Keep();
    const std::string optionsBefore = controller->GetImage().Identity().OptionText;

    messages.answers.assign(c.answers.begin(), c.answers.end());
    QBuffer file;
    file.setData(damaged.data(), qsizetype(damaged.size()));
    file.open(QIODevice::ReadOnly);
    EXPECT_FALSE(controller->LoadEep(file));

    ASSERT_EQ(controller->GetCurrentIndex(), index);
    TestModule& now = Mod(index);
    // Teardown sets Station to null, so this shows the module stands built again, and it guards
    // the reads that follow.
    ASSERT_NE(now.Station, nullptr);
    EXPECT_EQ(now.Station->GetBytes(), "HELD");
    EXPECT_EQ(now.Bytes[3]->GetValue(), 0x77);
    const VConfigByteArray& image = controller->GetImage();
    EXPECT_EQ(image.Identity().TypeCode(), c.heldType);
    EXPECT_EQ(image.Identity().MajorVersion, c.heldMajor);
    EXPECT_EQ(image.Identity().MinorVersion, c.heldMinor);
    EXPECT_EQ(image.Identity().OptionText, optionsBefore);
    const VConfigByteArray::Contents after = image.Keep();
    EXPECT_EQ(after.usedLength, before.usedLength);
    EXPECT_EQ(after.memorySize, before.memorySize);
    EXPECT_EQ(after.showing, before.showing);
    EXPECT_EQ(after.mirror, before.mirror);
    // The failed load must also bring the count back to zero.
    EXPECT_EQ(LoadingDepth, 0);
  }
}

} // namespace kxtest
