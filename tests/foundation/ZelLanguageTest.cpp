/*
 * Exercises text lookup in VZelLanguage: by section and key, through references, the family and
 * common fallbacks, registry overrides and .lng files on disk, and out again in UTF-8 or an ANSI
 * code page. The fixture loads small languages from memory and leaves Start to each test, so a
 * test can first change the folder, the registry path or the startup lists. Lookups after Start go
 * by the language chosen for the user's language id unless another id is passed. The later suites
 * leave the startup lists alone and so check the built-in languages, and the last one checks which
 * folders are read by default.
 */
#include "foundation/ZelLanguage.h"

#include "foundation/XmlUtils.h"

#include "FakeSettingsStore.h"
#include "foundation/ZelLocale.h"
#include "support/DebugNoteCounter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Fixture files: a full Czech language, its family fallback and the common fallback.
const std::string kCzech = kBom +
                           "[General]\r\nFileName=\"Czech.lng\"\r\nLanguageId=\"0x0405\"\r\nLanguageName=\"\xC4\x8C"
                           "e\xC5\xA1tina\"\r\nLOCALE_SDAYNAME4=\"\xC4\x8Dtvrtek\"\r\n"
                           "[FormMain]\r\nComboBypassStartDow?_*=@\"Common\",DayOfWeekCombo_\r\nA=\"a\"\r\n"
                           "Loop=@\"FormMain\",Loop\r\nAccent=\"\xC4\x8D\"\r\n"
                           "[FormMain.BRV]\r\nB=\"b\"\r\nC_2=\"c2\"\r\n"
                           "[Texts]\r\nHello=\"Ahoj \xC4\x8D\"\r\n";
// Id 0x0005 is the primary language part of 0x0405, its low ten bits, which makes this the family
// of Czech. Cancel stands in this fixture text alone, so getting "Storno" proves the family step.
const std::string kCzechFamily = kBom + "[General]\r\nLanguageId=\"0x0005\"\r\n[Common]\r\nCancel=\"Storno\"\r\n";
// DayOfWeekCombo_3 points to a General key that this text lacks, so the reference has to be
// resolved again in the language that was asked for.
const std::string kAny = kBom +
                         "[General]\r\nLanguageId=\"0x0000\"\r\n[Common]\r\nDayOfWeekCombo_3=@\"General\",LOCALE_SDAYNAME4\r\n"
                         "DayOfWeekCombo_Count=\"7\"\r\nOnlyHere_3=\"item 3\"\r\n";
// It has no Common section and no family text with id 0x0009, so its Common requests can be met by
// the common fallback alone.
const std::string kEnglish = kBom + "[General]\r\nLanguageId=\"0x0809\"\r\nLanguageName=\"English\"\r\n"
                                    "LOCALE_SDAYNAME4=\"Thursday\"\r\n[FormMain]\r\nA=\"a-en\"\r\n";

class ZelLanguageTest : public ::testing::Test {
protected:
  // All of this is set before Start. The folder is new and empty, so no .lng file of the machine
  // mixes with the texts, and user language 0x0405 makes Czech the current one.
  explicit ZelLanguageTest()
  {
    language.CfgDirectory = dir.path().toStdString();
    language.SetSettingsStore(&settings);
    language.SetUserDefaultLanguageId(0x0405);
    language.StartupLanguages = {kCzech, kEnglish};
    language.StartupAnyLanguages = {kCzechFamily, kAny};
  }
  // The file is opened without text mode, so line ends and ANSI bytes reach the disk unchanged,
  // and an existing file is replaced. A failed ASSERT here leaves only this helper, not the
  // calling test.
  void WriteFile(const char* name, const std::string& bytes)
  {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  // Members are destroyed in reverse order, so language goes before the settings store it points
  // to and before the folder.
  QTemporaryDir dir;
  kxtest::FakeSettingsStore settings;
  VZelLanguage language;
};

// In the request ComboBypassStartDow1_3 the "?" stands for 1 and the "*" for 3. The 3 is put after
// DayOfWeekCombo_, DayOfWeekCombo_3 is found in the common fallback, and its reference leads back
// to the Czech LOCALE_SDAYNAME4.
TEST_F(ZelLanguageTest, ComboItemGoesThroughCommonToTheLocaleKey)
{
  language.Start();
  ASSERT_EQ(language.GetLanguageId(), 0x0405);
  EXPECT_EQ(language.GetStoredText("FormMain", "ComboBypassStartDow1_3", "x"), "\xC4\x8Dtvrtek");
  // The index is joined to the key with "_", so this is the same request as the one above.
  EXPECT_EQ(language.GetStoredItemText("FormMain", "ComboBypassStartDow1", "x", 3), "\xC4\x8Dtvrtek");
  EXPECT_EQ(language.GetText("FormMain", "ComboBypassStartDow1_3", "x"), "\xE8tvrtek"); // windows-1250
  EXPECT_EQ(language.GetStoredText("Common", "DayOfWeekCombo_Count", "0"), "7");
  // A reference to a missing text gives the request's default.
  EXPECT_EQ(language.GetStoredText("FormMain", "ComboBypassStartDow1_5", "none"), "none");
}

TEST_F(ZelLanguageTest, FallbacksAndDefaults)
{
  language.Start();
  EXPECT_EQ(language.GetStoredText("Common", "Cancel", "x"), "Storno");     // family fallback
  EXPECT_EQ(language.GetStoredTextEx("Common", "OnlyHere", "x", 3), "item 3"); // index, in the common fallback
  // FormMain.BRV has no A, so the section before the dot answers. The search does not run the
  // other way: FormMain does not see B of FormMain.BRV.
  EXPECT_EQ(language.GetStoredText("FormMain.BRV", "A", "x"), "a");
  EXPECT_EQ(language.GetStoredText("FormMain.BRV", "B", "x"), "b");
  EXPECT_EQ(language.GetStoredText("FormMain", "B", "x"), "x");
  // Without a section the key itself is the answer, and without a key the default comes back
  // untouched, tab included. A default for a missing key loses its tab but keeps CR and LF.
  EXPECT_EQ(language.GetStoredText("", "Key", "x"), "Key");
  EXPECT_EQ(language.GetStoredText("FormMain", "", "x\ty"), "x\ty");
  EXPECT_EQ(language.GetStoredText("FormMain", "Missing", "x\ty\r\n"), "xy\r\n"); // through the literal form
  // Index -1 asks for the plain key, and the last argument reads another language without
  // selecting it.
  EXPECT_EQ(language.GetStoredTextEx("FormMain", "A", "x", -1, 0x0809), "a-en");
  // The English language has no Czech family: Common comes from the common fallback only.
  EXPECT_EQ(language.GetStoredTextEx("Common", "Cancel", "x", -1, 0x0809), "x");
}

// Loop refers to itself, so the lookup has to stop by itself, give the default and leave a
// developer note.
TEST_F(ZelLanguageTest, ReferenceLoopEndsWithTheDefault)
{
  language.Start();
  // Created after Start, so that the notes counted belong to the lookup and not to loading.
  kxtest::DebugNoteCounter notes;
  EXPECT_EQ(language.GetStoredText("FormMain", "Loop", "default"), "default");
  EXPECT_FALSE(notes.notes.empty());
}

// With both startup lists empty and nothing in the folder, a request can only give its default.
TEST_F(ZelLanguageTest, WithoutLanguagesDefaultsAndTheCommonFallbackServe)
{
  language.StartupLanguages.clear();
  language.StartupAnyLanguages.clear();
  language.Start();
  EXPECT_EQ(language.GetText("Common", "Cancel", "Zru\x9A" "it"), "Zru\x9A" "it");

  VZelLanguage onlyCommon;
  onlyCommon.CfgDirectory = dir.path().toStdString();
  onlyCommon.StartupLanguages.clear();
  onlyCommon.StartupAnyLanguages = {kAny};
  onlyCommon.Start();
  // Index -1 means that no language is current; the common fallback still answers.
  EXPECT_EQ(onlyCommon.CurrentIndex(), -1);
  EXPECT_EQ(onlyCommon.GetText("Common", "DayOfWeekCombo_Count", "0"), "7");
}

TEST_F(ZelLanguageTest, TextRequestsConvertToTheLanguagesCodePage)
{
  language.Start();
  EXPECT_EQ(language.GetTextW("FormMain", "Accent", u"x"), u"\u010D");
  EXPECT_EQ(language.GetText("FormMain", "Accent", "x"), "\xE8");
  // The default is already in the language's code page and must come back as the same byte, not
  // converted a second time.
  EXPECT_EQ(language.GetText("FormMain", "Missing", "\x9A"), "\x9A"); // Czech default in windows-1250
  EXPECT_EQ(language.TranslateText("Hello"), "Ahoj \xE8");
  EXPECT_EQ(language.TranslateText("Unknown text"), "Unknown text");
  EXPECT_EQ(language.TranslateText(""), "");
  // TranslateText now gives the stored UTF-8 bytes instead of windows-1250.
  language.Utf8Output = true;
  EXPECT_EQ(language.TranslateText("Hello"), "Ahoj \xC4\x8D");
  // The leading dot is dropped when the suffix is stored. The suffixed requests then look in
  // FormMain.BRV.
  language.SetAllFormsSuffix(".BRV");
  EXPECT_EQ(language.GetAllFormsSuffix(), "BRV");
  EXPECT_EQ(language.GetSuffixedText("FormMain", "B", "x"), "b");
  // An item of a list text: the key with "_" and the index.
  EXPECT_EQ(language.GetSuffixedTextEx("FormMain", "C", "x", 2, -1), "c2");
  EXPECT_EQ(language.GetSuffixedTextEx("FormMain", "C", "x", 1, -1), "x");
  EXPECT_EQ(VZelLanguage::StrToWide("\xE8", 0x0405), u"\u010D");
  // XML element texts go through the current language's code page.
  ASSERT_EQ(VZelLanguage::ProcessLanguage(), &language);
  auto node = VZelXmlNode::CreateNamed("Name");
  // Utf8Output is still true, yet the node takes and gives windows-1250. Only the raw text holds
  // UTF-8, with "<" escaped.
  node->SetText("\xE8<");
  EXPECT_EQ(node->GetRawText(), "\xC4\x8D&lt;");
  EXPECT_EQ(node->GetText(), "\xE8<");
  EXPECT_EQ(VZelLanguage::WideToStr(u"\u00E4", 0x041D), "\xE4");
}

// Overrides lie under the registry path in a key of four hex digits, 0005 for the Czech family and
// 0000 for all languages, then the section. Both beat the loaded texts: B gives "common override"
// although FormMain.BRV holds "b".
TEST_F(ZelLanguageTest, RegistryOverridesComeFirst)
{
  language.RegistryPath = "Software\\ZEL s.r.o.\\KX Init\\Texts";
  settings.WriteString(language.RegistryPath + "\\0005\\FormMain", "A", "family override");
  settings.WriteString(language.RegistryPath + "\\0000\\FormMain", "B", "common override");
  language.Start();
  EXPECT_EQ(language.GetStoredText("FormMain.BRV", "A", "x"), "family override"); // section cut at "."
  EXPECT_EQ(language.GetStoredText("FormMain.BRV", "B", "x"), "common override");
  // The override under 0005 answers a request for English too, ahead of that language's own
  // "a-en".
  EXPECT_EQ(language.GetStoredTextEx("FormMain", "A", "x", -1, 0x0809), "family override");
}

TEST_F(ZelLanguageTest, FilesOfTheWorkingFolderReplaceAndAddLanguages)
{
  // The id is one already loaded, so the file's keys are laid over the Czech texts. The upper-case
  // extension is accepted as well.
  WriteFile("czech-fix.LNG", kBom + "[General]\r\nLanguageId=\"0x0405\"\r\n[FormMain]\r\nA=\"fixed\"\r\n");
  // Without the mark the bytes are read in the code page of the file's own language: 0xFC and 0xDF
  // become the two-byte UTF-8 forms checked below.
  WriteFile("german.lng", "[General]\r\nLanguageId=\"0x0407\"\r\nLanguageName=\"Deutsch\"\r\n[Texts]\r\nHello=\"Gr\xFC\xDF"
                          "e\"\r\n");
  WriteFile("noid.lng", kBom + "[General]\r\nLanguageName=\"None\"\r\n");
  WriteFile("family7.lng", kBom + "[General]\r\nLanguageId=\"0x0007\"\r\n[Common]\r\nCancel=\"Abbrechen\"\r\n");
  WriteFile("family8.lng", kBom + "[General]\r\nLanguageId=\"0x0008\"\r\n[Common]\r\nCancel=\"Annuler\"\r\n");
  WriteFile("any.lng", kBom + "[General]\r\nLanguageId=\"0x0000\"\r\n[Common]\r\nFromDisk=\"disk\"\r\n");
  language.Start();

  // Czech, English and German. The file without an id and the family and common files add no
  // language of their own.
  ASSERT_EQ(language.LanguageCount(), 3);
  EXPECT_EQ(language.GetStoredText("FormMain", "A", "x"), "fixed");
  EXPECT_EQ(language.GetStoredText("FormMain.BRV", "B", "x"), "b"); // the rest is kept
  EXPECT_EQ(language.GetStoredText("Common", "FromDisk", "x"), "disk");
  EXPECT_EQ(language.GetStoredTextEx("Texts", "Hello", "x", -1, 0x0407), "Gr\xC3\xBC\xC3\x9F" "e"); // from ANSI
  EXPECT_EQ(language.GetStoredTextEx("Common", "DayOfWeekCombo_Count", "x", -1, 0x0407), "7");
  EXPECT_EQ(language.GetStoredTextEx("Common", "Cancel", "x", -1, 0x0407), "Abbrechen"); // German's family
  EXPECT_EQ(language.FindLanguage(0x0008), nullptr); // a family without a full language is ignored

  // An edit shows once the language is chosen again.
  WriteFile("czech-fix.LNG", kBom + "[General]\r\nLanguageId=\"0x0405\"\r\n[FormMain]\r\nA=\"edited\"\r\n");
  // Names are matched without regard to case. Leaving Czech and choosing it again makes the edited
  // file be read.
  language.SelectLanguageByName("english");
  EXPECT_EQ(language.GetLanguageId(), 0x0809);
  // The literal is split because "e" is a hex digit and would otherwise be taken into the escape
  // before it.
  language.SelectLanguageByName("\xC4\x8C" "e\xC5\xA1tina");
  EXPECT_EQ(language.GetStoredText("FormMain", "A", "x"), "edited");
  // An unknown name leaves the current language as it was.
  language.SelectLanguageByName("Klingon");
  EXPECT_EQ(language.GetLanguageId(), 0x0405);
}

// The user's language id and the language names expected by index from 0.
struct OrderCase {
  int userLanguage;
  std::vector<std::string> names;
};

class LanguageOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The startup lists are not touched and the folder is empty, so what is listed is the built-in
// set. The number of fallbacks does not depend on the user's language.
TEST_P(LanguageOrderTest, BuiltInLanguagesAreOrderedForTheUser)
{
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  language.SetUserDefaultLanguageId(GetParam().userLanguage);
  language.Start();
  std::vector<std::string> names;
  for (int i = 0; i < language.LanguageCount(); ++i) names.push_back(language.Language(i)->Name);
  EXPECT_EQ(names, GetParam().names);
  EXPECT_EQ(language.FallbackCount(), 3);
}

// For 0x0409 English comes first although the built-in English has id 0x0809: both share the
// primary language 0x09.
INSTANTIATE_TEST_SUITE_P(
    UserLanguage, LanguageOrderTest,
    ::testing::Values(OrderCase{0x0405, {"\xC4\x8C" "e\xC5\xA1tina", "English", "Svenska"}},
                      OrderCase{0x0409, {"English", "Svenska", "\xC4\x8C" "e\xC5\xA1tina"}}));

// Items count from 0 and locale day names from 1 with Monday first, so item 5 is LOCALE_SDAYNAME6,
// Saturday.
TEST(ZelLanguageBuiltIn, DayOfWeekItemsComeFromTheLocaleKeys)
{
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  language.SetUserDefaultLanguageId(0x041D);
  language.Start();
  EXPECT_EQ(language.GetLanguageId(), 0x041D);
  EXPECT_EQ(language.GetStoredText("Common", "DayOfWeekCombo_5", "x"), "l\xC3\xB6rdag");
  EXPECT_EQ(VZelLanguage::GetLocaleText(0x041D, zellocale::LOCALE_IDEFAULTANSICODEPAGE, "0"), "1252");
  // No locale texts are held for 0x0407, so the given default comes back.
  EXPECT_EQ(VZelLanguage::GetLocaleText(0x0407, zellocale::LOCALE_SDAYNAME1, "none"), "none");
  EXPECT_EQ(zellocale::LocaleTypeName(zellocale::LOCALE_SDAYNAME1 + 3), "LOCALE_SDAYNAME4");
}

struct BuiltInTextCase {
  int languageId;
  const char* section;
  const char* key;
  // Compared with the stored text, so it is UTF-8 and not in the language's code page.
  const char* textUtf8;
};

class ZelLanguageBuiltInTexts : public ::testing::TestWithParam<BuiltInTextCase> {};

TEST_P(ZelLanguageBuiltInTexts, LanguageFilesHoldTheTexts)
{
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  language.SetUserDefaultLanguageId(GetParam().languageId);
  language.Start();
  // Checked first, since with another language current the text comparison would say nothing about
  // this one.
  ASSERT_EQ(language.GetLanguageId(), GetParam().languageId);
  EXPECT_EQ(language.GetStoredText(GetParam().section, GetParam().key, "missing"), GetParam().textUtf8);
}

// The Swedish unit names have seven letters like the others but eight bytes, as one letter takes
// two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, ZelLanguageBuiltInTexts,
    ::testing::Values(BuiltInTextCase{0x0809, "General", "TimeUnitNames", "wYMDhms"},
                      BuiltInTextCase{0x0405, "General", "TimeUnitNames", "tRMDhms"},
                      BuiltInTextCase{0x041D, "General", "TimeUnitNames", "v\xC3\x85MDhms"},
                      BuiltInTextCase{0x0809, "Texts", "KXuni_NoProtocol", "The device does not respond to the GetProtocol command"},
                      BuiltInTextCase{0x0809, "Texts", "KXuni_NoVersion", "The device does not respond to the GetVersion command"},
                      BuiltInTextCase{0x0809, "Texts", "KXuni_NoParameters",
                                      "The device does not respond to the GetParameters command"}));

} // namespace

namespace {

// The program's own folders by default: a file in the working folder is never read, one in the user's
// data folder is.
TEST(ZelLanguageFolders, TheWorkingFolderIsNotReadTheUserDataFolderIs)
{
  QTemporaryDir working, data;
  // "%1" is replaced by the folder's label, so the text found tells which file was read.
  const std::string override = kBom + "[General]\r\nLanguageId=\"0x0405\"\r\n[Texts]\r\nHello=\"From %1\"\r\n";
  // The data folder does not exist yet under the temporary path, hence mkpath before the file is
  // opened.
  auto put = [&](const QString& folder, const char* where) {
    QDir().mkpath(folder);
    QFile file(folder + "/Czech.lng");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes = QByteArray::fromStdString(override);
    bytes.replace("%1", where);
    file.write(bytes);
  };
  put(working.path(), "working");
  // The current folder and XDG_DATA_HOME belong to the whole process, so both are kept here and
  // put back at the end for the tests that follow.
  const QString previous = QDir::currentPath();
  const QByteArray previousData = qgetenv("XDG_DATA_HOME");
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  // A new object for each call, so the folders are searched afresh. CfgDirectory stays unset,
  // which leaves the default folders in force.
  auto text = [] {
    VZelLanguage language;
    language.SetUserDefaultLanguageId(0x0405);
    language.StartupLanguages = {kCzech};
    language.StartupAnyLanguages = {kAny};
    language.Start();
    return language.GetStoredText("Texts", "Hello", "x");
  };
  EXPECT_EQ(text(), "Ahoj \xC4\x8D");
  // Asked for after XDG_DATA_HOME was changed, so the location lies inside the temporary folder
  // and not in the real user's data.
  put(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), "user");
  EXPECT_EQ(text(), "From user");
  QDir::setCurrent(previous);
  // A null value means the variable was not set at all; writing it back would leave it set but
  // empty.
  if (previousData.isNull()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", previousData);
}

} // namespace
