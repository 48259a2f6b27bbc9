#include "platform/UiText.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/QuotedCharacters.h"
#include "platform/Registry.h"
#include "platform/SettingsFile.h"
#include "platform/Win32Error.h"
#include "support/DebugNoteCounter.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace {

using platform::Registry;
using platform::RootKey;

TEST(Win32Error, ErrnoMapsToTheNumbersCallersCompare)
{
  const struct {
    int err;
    uint32_t win;
  } cases[] = {{0, 0}, {ENOENT, 2}, {EACCES, 5}, {EBUSY, 5}, {EPERM, 5}, {EINVAL, 87}, {ENOSPC, 112}, {EPROTO, 31}};
  for (const auto& c : cases) EXPECT_EQ(platform::Win32ErrorFromErrno(c.err), c.win) << c.err;
}

class RegistryTest : public ::testing::Test {
protected:
  kxtest::TempSettings settings;
};

TEST_F(RegistryTest, KeysMapToIniFilesOfTheirScope)
{
  Registry user;
  ASSERT_TRUE(user.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\General", true));
  user.WriteString("Language", "English");
  user.WriteInteger("Count", -12);
  user.CloseKey();
  EXPECT_TRUE(QFile::exists(settings.UserFolder() + "/ZEL s.r.o./KX Init.ini"));

  Registry machine(RootKey::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\Software\\ZEL s.r.o.\\KX Init\\Options", true));
  machine.WriteInteger("Shared", 1);
  machine.CloseKey();
  EXPECT_TRUE(QFile::exists(settings.MachineFolder() + "/ZEL s.r.o./KX Init.ini"));

  Registry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\General"));
  EXPECT_EQ(reader.ReadString("Language"), "English");
  EXPECT_EQ(reader.ReadInteger("Count"), -12);
  EXPECT_EQ(reader.ReadString("Count"), "-12");
  EXPECT_EQ(reader.ReadInteger("Language"), std::nullopt);
  EXPECT_EQ(reader.ReadString("Missing"), std::nullopt);
  EXPECT_EQ(reader.GetValueNames().size(), 2u);
  ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options"));
  EXPECT_EQ(reader.GetKeyNames(), std::vector<std::string>{"General"});
  EXPECT_FALSE(reader.ValueExists("Shared")); // that one lives in the machine's scope
}

TEST_F(RegistryTest, MachineScopeFallsBackToTheFileBesideTheProgram)
{
  // Installed defaults beside the program serve while the system has no file of its own.
  const QString org = QCoreApplication::applicationDirPath() + "/KX Beside Org";
  ASSERT_TRUE(QDir().mkpath(org));
  struct Cleanup {
    QString dir;
    ~Cleanup() { QDir(dir).removeRecursively(); }
  } cleanup{org};
  {
    QSettings beside(org + "/Tool.ini", QSettings::IniFormat);
    beside.setValue("Options/Devices/A", 1);
  }
  Registry machine(RootKey::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKeyReadOnly("Software\\KX Beside Org\\Tool\\Options\\Devices"));
  EXPECT_EQ(machine.ReadInteger("A"), 1);

  // Writing never touches the installed file; once the system has a file, that one is read whole.
  ASSERT_TRUE(machine.OpenKey("Software\\KX Beside Org\\Tool\\Options\\Devices", true));
  machine.WriteInteger("B", 2);
  machine.CloseKey();
  EXPECT_TRUE(QFile::exists(settings.MachineFolder() + "/KX Beside Org/Tool.ini"));
  ASSERT_TRUE(machine.OpenKeyReadOnly("Software\\KX Beside Org\\Tool\\Options\\Devices"));
  EXPECT_EQ(machine.ReadInteger("B"), 2);
  EXPECT_EQ(machine.ReadInteger("A"), std::nullopt);
  QSettings beside(org + "/Tool.ini", QSettings::IniFormat);
  EXPECT_FALSE(beside.contains("Options/Devices/B"));
}

TEST_F(RegistryTest, ReadOnlyOpenFailsForMissingKeysAndPathsWithoutApplication)
{
  Registry r;
  EXPECT_FALSE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Nothing"));
  EXPECT_FALSE(r.OpenKey("Software\\ZEL s.r.o.", true));
  EXPECT_FALSE(r.OpenKey("0405", true));
  EXPECT_THROW(r.WriteString("a", "b"), std::logic_error);
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenSaysSo)
{
  Registry::TakeWriteFailure();
  Registry ok;
  ASSERT_TRUE(ok.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
  ok.WriteInteger("A", 1);
  EXPECT_TRUE(ok.CloseKey());
  EXPECT_FALSE(Registry::TakeWriteFailure());
  // A folder where the store's file belongs: the file cannot be replaced.
  ASSERT_TRUE(QDir().mkpath(settings.UserFolder() + "/ZEL s.r.o./Blocked.ini"));
  Registry blocked;
  ASSERT_TRUE(blocked.OpenKey("Software\\ZEL s.r.o.\\Blocked\\Options", true));
  blocked.WriteInteger("A", 1);
  EXPECT_FALSE(blocked.CloseKey());
  EXPECT_TRUE(Registry::TakeWriteFailure());
  EXPECT_FALSE(Registry::TakeWriteFailure());  // taken
}

// The store writes its file itself: what QSettings reads back is what was written, every awkward
// text included.
TEST_F(RegistryTest, TheFileReadsBackAsWrittenByQSettingsToo)
{
  const QString texts[] = {QString(), " edge spaces ", "a, b; c = d", "quote \" and \\ back", "@at", "@@two",
                           "line\nbreak\ttab", QString("ctl") + QChar(0x1A) + "1F", QString::fromUtf8("\xC5\xA4" "ava \xE2\x82\xAC"),
                           "%percent", "[section]", "#hash",
                           QString::fromUtf8("\xC4\x8C" "erpadlo \xF0\x9F\x92\xA7")};
  const int oldPage = platform::UiCodePage();
  platform::SetUiCodePage(1252);
  {
    Registry w;
    ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\Odd keys", true));
    for (size_t i = 0; i < std::size(texts); ++i) w.WriteString(platform::QStringToUi(texts[i] + QString::number(i)), platform::QStringToUi(texts[i]));
    ASSERT_TRUE(w.CloseKey());
  }
  QSettings plain(settings.UserFolder() + "/ZEL s.r.o./KX Init.ini", QSettings::IniFormat);
  plain.beginGroup("Options/Odd keys");
  EXPECT_EQ(plain.childKeys().size(), qsizetype(std::size(texts)));
  Registry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Odd keys"));
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(plain.value(texts[i] + QString::number(i)).toString(), texts[i]) << i;
    EXPECT_EQ(r.ReadString(platform::QStringToUi(texts[i] + QString::number(i))), platform::QStringToUi(texts[i])) << i;
  }
  platform::SetUiCodePage(oldPage);
}

// A settings file smaller than Qt's write buffer reached the disk only in a flush whose failure
// QSettings does not see: on a full disk it left the file cut. The old file stays byte for byte.
class RegistryUnderASizeLimit : public RegistryTest, public ::testing::WithParamInterface<int> {};

TEST_P(RegistryUnderASizeLimit, KeepsTheOldFileAndNamesTheSizeLimit)
{
  {
    Registry w;
    ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
    w.WriteString("Old", std::string(3000, 'o'));
  }
  const QString path = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  f.close();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file-size limit makes the write fail, in a child so nothing else runs under it; SIGXFSZ
    // stays as the system sets it.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    Registry w;
    w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true);
    w.WriteString("New", std::string(size_t(GetParam()), 'n'));
    const bool closed = w.CloseKey();
    _exit(!closed && Registry::TakeWriteFailure() && Registry::LastWriteFault() == platform::SaveFault::SizeLimit ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  EXPECT_EQ(QDir(settings.UserFolder() + "/ZEL s.r.o.").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RegistryUnderASizeLimit, ::testing::Values(6 * 1024, 16 * 1024),
                         [](const auto& info) { return std::to_string(info.param / 1024) + "KB"; });

// A home folder may hold letters of no code page ("Č" is not in the machine's): the store is where
// the folder is, not in a folder of question marks beside it.
TEST_F(RegistryTest, AFolderOutsideTheCodePageHoldsTheStore)
{
  const QString home = settings.UserFolder() + QString::fromUtf8("/\xC3\x85sa \xC4\x8C" "ech \xC3\x9F");
  ASSERT_TRUE(QDir().mkpath(home));
  qputenv("XDG_CONFIG_HOME", home.toUtf8());  // TempSettings puts the old one back
  Registry writer;
  ASSERT_TRUE(writer.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
  writer.WriteInteger("FirstTime", 0);
  EXPECT_TRUE(writer.CloseKey());
  EXPECT_TRUE(QFile::exists(home + "/ZEL s.r.o./KX Init.ini"));
  Registry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options"));
  EXPECT_EQ(reader.ReadInteger("FirstTime"), 0);
  EXPECT_EQ(QDir(settings.UserFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// Texts and names are the interface's and are kept whole, whatever the language that writes or reads
// them; the file holds them in UTF-8.
TEST_F(RegistryTest, TextsAndNamesSurviveEveryLanguage)
{
  const int oldPage = platform::UiCodePage();
  const char* const texts[] = {"Studna \xC4\x8D. 3", "Lo\xC4\x8F", "\xC5\xA4" "ava", "/home/jan/\xC5\xA4" "ava/pump.xml",
                               "\xC4\x8C" "e\xC5\xA1tina", "Svenska", "\xC3\x85sa", "S\xC3\xA5",
                               "\xC4\x8C" "erpadlo \xF0\x9F\x92\xA7", "/home/jan/\xF0\x9F\x92\xA7 \xC4\x8C/pump.xml"};
  for (const int writePage : {1250, 1252})
    for (const int readPage : {1250, 1252})
      for (const char* utf8 : texts) {
        const QString text = QString::fromUtf8(utf8);
        // A path is a value; a name holds no key separator (station names refuse them).
        const QString name = text.contains('/') ? QString::fromUtf8("Cesta \xC5\xA4") : text;
        platform::SetUiCodePage(writePage);
        {
          Registry r;
          ASSERT_TRUE(r.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\Stations", true));
          for (const std::string& name : r.GetValueNames()) r.DeleteValue(name);
          r.WriteString(platform::QStringToUi(name), platform::QStringToUi(text + "|0;;"));
          ASSERT_TRUE(r.CloseKey());
        }
        platform::SetUiCodePage(readPage);
        Registry r;
        ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Stations"));
        const std::vector<std::string> names = r.GetValueNames();
        ASSERT_EQ(names.size(), 1u) << utf8;
        EXPECT_EQ(platform::UiToQString(names[0]), name) << utf8 << " " << writePage << ">" << readPage;
        EXPECT_EQ(platform::UiToQString(r.ReadString(names[0]).value_or("")), text + "|0;;") << utf8;
      }
  platform::SetUiCodePage(oldPage);
  QFile f(settings.UserFolder() + "/ZEL s.r.o./KX Init.ini");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\xF0\x9F\x92\xA7 \xC4\x8C/pump.xml|0;;")); // stored as UTF-8, "💧" whole
}

// The language component's answer to which language an older file names ("?e\x9Atina" in code page
// 1252, or the name in its own code page), here for Czech alone; gone with the object.
class CzechLookup {
public:
  CzechLookup()
  {
    platform::SetOlderLanguageLookup([](const std::string& bytes) -> std::optional<platform::OlderLanguage> {
      if (bytes == "?e\x9Atina" || bytes == "\xC8" "e\x9Atina") return platform::OlderLanguage{QString::fromUtf8("\xC4\x8C" "e\xC5\xA1tina"), 1250};
      return std::nullopt;
    });
  }
  ~CzechLookup() { platform::SetOlderLanguageLookup(nullptr); }
  CzechLookup(const CzechLookup&) = delete;
  CzechLookup& operator=(const CzechLookup&) = delete;
};

// Before, every text went through code page 1252 byte by byte: the window's station names as their
// UTF-8 bytes, paths in the interface's code page of the time. Such a file still reads, and its
// first write carries every entry over.
TEST_F(RegistryTest, AnOlderFilesTextsReadAsTheyWereMeant)
{
  const CzechLookup czech;
  const auto oldForm = [](const std::string& bytes) {
    QString q;
    for (const char c : bytes) {
      const QString one = QString::fromStdU16String(CodePageToWide(std::string(1, c), 1252));
      q += one;
    }
    return q;
  };
  {
    QSettings old(settings.UserFolder() + "/ZEL s.r.o./KX Init.ini", QSettings::IniFormat);
    old.setValue("Options/Stations/" + oldForm("Studna \xC4\x8D. 3"), oldForm("0;;777"));
    old.setValue("Options/General/Language", oldForm("\xC8" "e\x9Atina")); // "Čeština" in code page 1250
    old.setValue("Options/Project/ConfigFile", oldForm("/home/jan/\x8D" "ava.xml")); // "Ťava" in 1250
  }
  const int oldPage = platform::UiCodePage();
  platform::SetUiCodePage(1250);
  const auto check = [&](bool afterWrite) {
    Registry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Stations"));
    EXPECT_EQ(r.GetValueNames(), std::vector<std::string>{platform::Utf8ToUi("Studna \xC4\x8D. 3")}) << afterWrite;
    EXPECT_EQ(r.ReadString(platform::Utf8ToUi("Studna \xC4\x8D. 3")), "0;;777") << afterWrite;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\General"));
    EXPECT_EQ(r.ReadString("Language"), platform::Utf8ToUi("\xC4\x8C" "e\xC5\xA1tina")) << afterWrite;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Project"));
    EXPECT_EQ(r.ReadString("ConfigFile"), platform::Utf8ToUi("/home/jan/\xC5\xA4" "ava.xml")) << afterWrite;
  };
  check(false);
  {
    Registry w;
    ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
    w.WriteInteger("Level", 2);
  }
  check(true);
  // Carried over, the texts no longer depend on the language that reads them.
  platform::SetUiCodePage(1252);
  Registry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\General"));
  EXPECT_EQ(platform::UiToQString(r.ReadString("Language").value_or("")), QString::fromUtf8("\xC4\x8C" "e\xC5\xA1tina"));
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init"));
  EXPECT_EQ(r.GetKeyNames(), std::vector<std::string>{"Options"});
  EXPECT_TRUE(r.GetValueNames().empty()); // the store's own mark is not a value
  platform::SetUiCodePage(oldPage);
}

// A file of an earlier version holding the writer's bytes themselves (not QSettings' UTF-8 of them):
// each value is read in the form its place was written in, station names as UTF-8, the language's
// name in code page 1252, paths in the code page of the language the file names, whatever the
// language reading it. Bytes outside ASCII that are valid UTF-8 are a file edited by hand as UTF-8:
// code page 1250's "ČŠ" (C8 8A) reads as the one letter "Ȋ" those bytes spell in UTF-8.
struct RawOlderCase {
  const char* name;
  bool lookup;  // the language component is there to tell the file's language
  int readPage;
};

class RegistryRawOlderFile : public RegistryTest, public ::testing::WithParamInterface<RawOlderCase> {};

TEST_P(RegistryRawOlderFile, GivesItsStationsLanguageAndPaths)
{
  const QString base = settings.DocumentsFolder();
  const QByteArray raw = "[Options]\n"
                         "StationIndex=1\n"
                         "Stations\\Studna \xC4\x8D. 3=0;;777111222\n"
                         "Stations\\\xC4\x8C" "erpadlo \xF0\x9F\x92\xA7=1;;+420777000111\n"
                         "General\\Language=?e\x9Atina\n"
                         "Project\\ConfigFile=" + base.toUtf8() + "/\xC8" "erpadla \xCF\xE1" "blice/pump.xml\n"
                         "Project\\DirectoryReport=" + base.toUtf8() + "/\xC8\x8A\n";
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  ASSERT_TRUE(QDir().mkpath(settings.UserFolder() + "/ZEL s.r.o."));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(raw);
  }
  const int oldPage = platform::UiCodePage();
  std::optional<CzechLookup> czech;
  if (GetParam().lookup) czech.emplace();
  platform::SetUiCodePage(GetParam().readPage);
  const QString station1 = QString::fromUtf8("Studna \xC4\x8D. 3");
  const QString station2 = QString::fromUtf8("\xC4\x8C" "erpadlo \xF0\x9F\x92\xA7");
  const QString config = base + QString::fromUtf8("/\xC4\x8C" "erpadla \xC4\x8E\xC3\xA1" "blice/pump.xml");
  const QString report = base + QString::fromUtf8("/\xC8\x8A");
  const auto text = [](const std::optional<std::string>& ui) { return platform::UiToQString(ui.value_or("(none)")); };
  const auto check = [&](const char* when) {
    Registry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Stations"));
    std::vector<QString> names;
    for (const std::string& n : r.GetValueNames()) names.push_back(platform::UiToQString(n));
    EXPECT_EQ(names, (std::vector<QString>{station1, station2})) << when;
    EXPECT_EQ(text(r.ReadString(platform::QStringToUi(station1))), "0;;777111222") << when;
    EXPECT_EQ(text(r.ReadString(platform::QStringToUi(station2))), "1;;+420777000111") << when;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Project"));
    EXPECT_EQ(text(r.ReadString("ConfigFile")), config) << when;
    EXPECT_EQ(text(r.ReadString("DirectoryReport")), report) << when;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\General"));
    EXPECT_EQ(text(r.ReadString("Language")),
              GetParam().lookup ? QString::fromUtf8("\xC4\x8C" "e\xC5\xA1tina") : QString::fromUtf8("?e\xC5\xA1tina"))
        << when;
  };
  check("unmarked");
  {
    Registry w;  // the first write carries the file over
    ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
    w.WriteInteger("FirstTime", 0);
    ASSERT_TRUE(w.CloseKey());
  }
  czech.reset();
  platform::SetUiCodePage(GetParam().readPage == 1250 ? 1252 : 1250);
  if (GetParam().lookup) check("carried over, read in the other language");
  platform::SetUiCodePage(oldPage);
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  EXPECT_TRUE(written.contains("TextForm=\"UTF-8\"")) << written.toStdString();
  EXPECT_FALSE(written.contains("\xEF\xBF\xBD")) << written.toStdString();  // no replacement character
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryRawOlderFile,
                         ::testing::Values(RawOlderCase{"CzechNamedReadInCzech", true, 1250},
                                           RawOlderCase{"CzechNamedReadInEnglish", true, 1252},
                                           RawOlderCase{"NoLanguageComponentReadInCzech", false, 1250}),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings files made by hand, byte by byte: each value reads whole, in the form its bytes hold, and
// the first write carries it over so that the other language reads the same.
struct HandMadeCase {
  const char* name;
  const char* bytes;      // the file after "[Options]\n"
  int readPage;           // the interface's code page at the reading
  const char* key;        // under Options
  const char* valueUtf8;  // what it reads as
  bool notedForeign;      // a developer note names a value that is not what the mark says
};

void PrintTo(const HandMadeCase& c, std::ostream* os) { *os << c.name; }

// Czech and English as the language component finds them: by their names in code page 1252, in
// their own or in UTF-8.
class TwoLanguagesLookup {
public:
  TwoLanguagesLookup()
  {
    platform::SetOlderLanguageLookup([](const std::string& bytes) -> std::optional<platform::OlderLanguage> {
      if (bytes == "?e\x9Atina" || bytes == "\xC8" "e\x9Atina" || bytes == "\xC4\x8C" "e\xC5\xA1tina")
        return platform::OlderLanguage{QString::fromUtf8("\xC4\x8C" "e\xC5\xA1tina"), 1250};
      if (bytes == "English") return platform::OlderLanguage{"English", 1252};
      return std::nullopt;
    });
  }
  ~TwoLanguagesLookup() { platform::SetOlderLanguageLookup(nullptr); }
  TwoLanguagesLookup(const TwoLanguagesLookup&) = delete;
  TwoLanguagesLookup& operator=(const TwoLanguagesLookup&) = delete;
};

class RegistryHandMadeFile : public RegistryTest, public ::testing::WithParamInterface<HandMadeCase> {};

TEST_P(RegistryHandMadeFile, ReadsEachValueWholeAndCarriesItOver)
{
  const HandMadeCase& c = GetParam();
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  ASSERT_TRUE(QDir().mkpath(settings.UserFolder() + "/ZEL s.r.o."));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Options]\n") + c.bytes);
  }
  const TwoLanguagesLookup languages;
  const int oldPage = platform::UiCodePage();
  const QString expected = QString::fromUtf8(c.valueUtf8);
  const auto value = [&] {
    Registry r;
    EXPECT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options"));
    return r.ReadText(c.key).value_or("(none)");
  };
  platform::SetUiCodePage(c.readPage);
  {
    kxtest::DebugNoteCounter notes;
    EXPECT_EQ(value(), expected);
    const bool named = std::any_of(notes.notes.begin(), notes.notes.end(), [&](const std::string& n) {
      return n.find("not UTF-8") != std::string::npos && n.find(std::string("Options/") + c.key) != std::string::npos;
    });
    EXPECT_EQ(named, c.notedForeign);
  }
  {
    Registry w;  // the first write carries the file over
    ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
    w.WriteInteger("FirstTime", 0);
    ASSERT_TRUE(w.CloseKey());
  }
  platform::SetUiCodePage(c.readPage == 1250 ? 1252 : 1250);
  EXPECT_EQ(value(), expected) << "carried over, read in the other language";
  platform::SetUiCodePage(oldPage);
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  EXPECT_TRUE(written.contains(QByteArray(c.valueUtf8))) << written.toStdString();
}

// "Čerpadla Ďáblice" in UTF-8, in code page 1250; "Åsa Müller" in code page 1252.
#define KX_PUMPS_UTF8 "\xC4\x8C" "erpadla \xC4\x8E\xC3\xA1" "blice"
#define KX_PUMPS_1250 "\xC8" "erpadla \xCF\xE1" "blice"
#define KX_ASA_UTF8 "\xC3\x85" "sa M\xC3\xBC" "ller"
#define KX_ASA_1252 "\xC5" "sa M\xFC" "ller"

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryHandMadeFile,
    ::testing::Values(
        HandMadeCase{"UnmarkedUtf8", "Project\\ConfigFile=/home/" KX_PUMPS_UTF8 "/pump.xml\n", 1252, "Project/ConfigFile",
                     "/home/" KX_PUMPS_UTF8 "/pump.xml", false},
        HandMadeCase{"UnmarkedUtf8NamingEnglish",
                     "General\\Language=English\nProject\\ConfigFile=/home/" KX_PUMPS_UTF8 "/pump.xml\n", 1250,
                     "Project/ConfigFile", "/home/" KX_PUMPS_UTF8 "/pump.xml", false},
        HandMadeCase{"UnmarkedUtf8LanguageName",
                     "General\\Language=\xC4\x8C" "e\xC5\xA1tina\nProject\\ConfigFile=/home/" KX_PUMPS_1250 "\n", 1252,
                     "Project/ConfigFile", "/home/" KX_PUMPS_UTF8, false},
        HandMadeCase{"Unmarked1250NamingCzech", "General\\Language=?e\x9Atina\nProject\\ConfigFile=/home/" KX_PUMPS_1250 "\n",
                     1252, "Project/ConfigFile", "/home/" KX_PUMPS_UTF8, false},
        HandMadeCase{"Unmarked1250WithoutLanguage", "Project\\ConfigFile=/home/" KX_PUMPS_1250 "\n", 1250,
                     "Project/ConfigFile", "/home/" KX_PUMPS_UTF8, false},
        HandMadeCase{"Unmarked1252NamingEnglish", "General\\Language=English\nProject\\ConfigFile=/home/" KX_ASA_1252 "\n",
                     1250, "Project/ConfigFile", "/home/" KX_ASA_UTF8, false},
        HandMadeCase{"Unmarked1252WithoutLanguage", "Project\\ConfigFile=/home/" KX_ASA_1252 "\n", 1252,
                     "Project/ConfigFile", "/home/" KX_ASA_UTF8, false},
        HandMadeCase{"MarkedWith1250ValueNamingCzech",
                     "General\\Language=\"\xC4\x8C" "e\xC5\xA1tina\"\nProject\\ConfigFile=\"/home/" KX_PUMPS_1250
                     "\"\n[General]\nTextForm=\"UTF-8\"\n",
                     1252, "Project/ConfigFile", "/home/" KX_PUMPS_UTF8, true},
        HandMadeCase{"MarkedWith1252ValueNamingEnglish",
                     "General\\Language=English\nProject\\ConfigFile=\"/home/" KX_ASA_1252 "\"\n[General]\nTextForm=\"UTF-8\"\n",
                     1250, "Project/ConfigFile", "/home/" KX_ASA_UTF8, true},
        HandMadeCase{"MarkedFeffInsideAValue", "Stations\\Well=\"a\xEF\xBB\xBF" "b \xEF\xBB\xBF\"\n[General]\nTextForm=\"UTF-8\"\n",
                     1250, "Stations/Well", "a\xEF\xBB\xBF" "b \xEF\xBB\xBF", false},
        HandMadeCase{"UnmarkedFeffInsideAPath", "Project\\ConfigFile=/home/x\xEF\xBB\xBF" "y.xml\n", 1252,
                     "Project/ConfigFile", "/home/x\xEF\xBB\xBF" "y.xml", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file that is there and cannot be read (a folder in its place; a file of root's, 0600, to
// its user) reads as empty, is named with why, and is never replaced by what a run writes.
TEST_F(RegistryTest, AnUnreadableFileIsNamedAndNeverReplaced)
{
  const QString folder = settings.UserFolder() + "/ZEL s.r.o.";
  const QString ini = folder + "/KX Init.ini";
  ASSERT_TRUE(QDir().mkpath(ini + "/kept"));
  {
    Registry r;
    EXPECT_TRUE(r.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
    EXPECT_FALSE(r.ValueExists("FirstTime"));
    r.WriteInteger("FirstTime", 0);
    EXPECT_FALSE(r.CloseKey());
  }
  EXPECT_TRUE(Registry::TakeWriteFailure());
  EXPECT_TRUE(Registry::LastWriteUnread());
  EXPECT_EQ(Registry::LastWriteFile(), ini);
  EXPECT_EQ(Registry::LastWriteFault(), platform::SaveFault::IsFolder);
  ASSERT_TRUE(Registry::UnreadableFile());
  EXPECT_EQ(Registry::UnreadableFile()->first, ini);
  EXPECT_TRUE(QFileInfo(ini + "/kept").isDir());
  ASSERT_TRUE(QDir(ini).removeRecursively());
  // Gone, it holds nothing left unread: a later window of this process is not told of it.
  EXPECT_FALSE(Registry::UnreadableFile());

  // A file its reader may not read, as root's is to another user: the child drops to nobody when the
  // test runs as root, where the file's mode would stop nothing.
  const QByteArray kept = "[General]\nTextForm=\"UTF-8\"\n\n[Options]\nFirstTime=\"1\"\nLevel=\"2\"\n";
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kept);
  }
  ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
  // The folders down to the file are open to the other user; the file alone is not.
  for (const QString& up : {QFileInfo(settings.UserFolder()).absolutePath(), settings.UserFolder(), folder})
    ASSERT_EQ(::chmod(QFile::encodeName(up).constData(), 0755), 0) << up.toStdString();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    if (geteuid() != 0) ::chmod(QFile::encodeName(ini).constData(), 0);
    Registry w;
    if (!w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true) || w.ValueExists("Level")) _exit(4);
    w.WriteInteger("FirstTime", 0);
    const bool closed = w.CloseKey();
    const bool named = Registry::UnreadableFile() && Registry::UnreadableFile()->first == ini &&
                       Registry::UnreadableFile()->second == platform::SaveFault::Denied;
    _exit(!closed && Registry::LastWriteUnread() && named ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::chmod(QFile::encodeName(ini).constData(), 0600);
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kept);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file left
}

// A file whose bytes are no settings text (zeros a crash left, another program's file) is named as
// such and never replaced; one of comments, blank lines and entries is read and written as before, and
// so is one with a line a hand broke among them (the line is named and kept, see SettingsFileTest).
TEST_F(RegistryTest, AFileThatHoldsNoSettingsIsNamedAndNeverReplaced)
{
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  const struct {
    QByteArray bytes;
    bool settings;
  } cases[] = {{QByteArray(64, '\0'), false},
               {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
               {"this is a letter,\nnot settings\n", false},
               {"[Options]\nLevel=\"2\"\nthis line was cut\n", true},
               {QByteArray("[Options]\nLevel=\"2\"") + QByteArray(1, '\0') + "\n", false},
               {"; kept by hand\n\n# too\n[Options]\nLevel=\"2\"\n[Empty]\n", true},
               {"", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
    {
      QFile f(ini);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.bytes);
    }
    Registry::TakeWriteFailure();
    {
      Registry r;
      EXPECT_TRUE(r.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
      EXPECT_EQ(r.ReadString("Level"), c.settings && !c.bytes.isEmpty() ? std::optional<std::string>("2") : std::nullopt)
          << c.bytes.toStdString();
      r.WriteInteger("FirstTime", 0);
      EXPECT_EQ(r.CloseKey(), c.settings) << c.bytes.toStdString();
    }
    EXPECT_EQ(Registry::TakeWriteFailure(), !c.settings);
    const auto unreadable = Registry::UnreadableFile();
    EXPECT_EQ(unreadable && unreadable->first == ini && unreadable->second == platform::SaveFault::NotSettings,
              !c.settings)
        << c.bytes.toStdString();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    if (c.settings) EXPECT_NE(now.indexOf("FirstTime"), -1) << now.toStdString();
    else EXPECT_EQ(now, c.bytes);
  }
}

// The keys closed in a batch reach the file once, at the batch's end; until then the later keys read
// them. A file that cannot take them is named.
TEST_F(RegistryTest, ABatchWritesItsFileOnceAtItsEnd)
{
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  {
    Registry w;
    ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options", true));
    w.WriteInteger("Before", 1);
  }
  const auto bytes = [&] {
    QFile f(ini);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = bytes();
  {
    Registry::Batch batch;
    for (const char* key : {"Options", "Options\\General", "Options\\Stations"}) {
      Registry w;
      ASSERT_TRUE(w.OpenKey(std::string("Software\\ZEL s.r.o.\\KX Init\\") + key, true));
      w.WriteString("Value", platform::Utf8ToUi("\xF0\x9F\x92\xA7"));
      EXPECT_TRUE(w.CloseKey());
      EXPECT_EQ(bytes(), before) << key;  // nothing written yet
    }
    Registry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Stations"));
    EXPECT_EQ(r.GetValueNames(), std::vector<std::string>{"Value"});
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options"));
    EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"General", "Stations"}));
    EXPECT_TRUE(batch.End());
  }
  const QByteArray after = bytes();
  EXPECT_EQ(after.count("\xF0\x9F\x92\xA7"), 3) << after.toStdString();
  EXPECT_TRUE(after.contains("Before=\"1\"")) << after.toStdString();

  Registry::TakeWriteFailure();
  ASSERT_TRUE(QDir().mkpath(settings.UserFolder() + "/ZEL s.r.o./Blocked.ini"));
  Registry::Batch batch;
  Registry w;
  ASSERT_TRUE(w.OpenKey("Software\\ZEL s.r.o.\\Blocked\\Options", true));
  w.WriteInteger("A", 1);
  EXPECT_TRUE(w.CloseKey());
  EXPECT_FALSE(Registry::TakeWriteFailure());
  EXPECT_FALSE(batch.End());
  EXPECT_TRUE(Registry::TakeWriteFailure());
  EXPECT_EQ(Registry::LastWriteFault(), platform::SaveFault::IsFolder);
  EXPECT_EQ(Registry::LastWriteFile(), settings.UserFolder() + "/ZEL s.r.o./Blocked.ini");
}

TEST(UiText, ConvertsThroughTheLanguageCodePage)
{
  const int old = platform::UiCodePage();
  platform::SetUiCodePage(1250);
  EXPECT_EQ(platform::UiToQString("\x8A"), QString(QChar(0x160)));
  EXPECT_EQ(platform::QStringToUiLossy(QString(QChar(0x10D))), "\xE8");
  EXPECT_THROW(platform::SetUiCodePage(4711), std::invalid_argument);
  platform::SetUiCodePage(old);
}

// A line for the console is printed whole: a NUL or another control character a file's text holds
// is shown as its code, the line feed stays, letters stay whatever the interface's code page.
TEST(UiText, AConsoleLineShowsControlCharactersAsCodes)
{
  const int old = platform::UiCodePage();
  for (int codePage : {1250, 1252}) {
    platform::SetUiCodePage(codePage);
    const std::string given("\"ab\0cd\"\t\r\x1B[2J\x7F \xC5\x98\xC3\x85\xC2\x85\nnext", 26);
    EXPECT_EQ(platform::UiToConsole(platform::Utf8ToUi(given)),
              "\"ab\\x00cd\"\\x09\\x0d\\x1b[2J\\x7f \xC5\x98\xC3\x85\\x85\nnext")
        << codePage;
  }
  platform::SetUiCodePage(old);
}

// Refused characters are named whole and each once as the user sees them: a letter outside the
// interface's code page or the Basic Multilingual Plane as itself, a control character by the code a
// console line shows, so the message is never cut at a NUL nor steered by an escape.
TEST(UiText, RefusedCharactersAreQuotedWholeAndControlsByCode)
{
  struct Case {
    std::u16string given;
    std::u16string shown;
  };
  const Case cases[] = {
      {u"&", u"\"&\""},
      {u"\x1b", u"\\x1b"},
      {std::u16string(1, u'\0'), u"\\x00"},
      {u"č\u00c5", u"\"č\", \"\u00c5\""},
      {u"a\U0001F4A7\t", u"\"a\", \"\U0001F4A7\", \\x09"},
      // What shows nothing is named by its code point: no width, a no-break or a thin blank.
      {u"\u200B\u00A0\u2009\u200E", u"U+200B, U+00A0, U+2009, U+200E"},
      {u" ", u"\" \""},
  };
  const int old = platform::UiCodePage();
  for (int codePage : {1250, 1252}) {
    platform::SetUiCodePage(codePage);
    for (const Case& c : cases) {
      const std::string quoted = platform::QuotedCharacters(c.given);
      EXPECT_EQ(platform::UiToWide(quoted), c.shown) << codePage << " " << quoted;
    }
  }
  platform::SetUiCodePage(old);
}

// A quoted number shows what it holds: a character of no width by its code point, a wide blank as
// the blank it is.
TEST(UiText, AQuotedTextShowsACharacterOfNoWidth)
{
  EXPECT_EQ(platform::UiToWide(platform::QuotedText(QString::fromUtf16(u"777\u200B1\u00A02"))),
            u"\"777<U+200B>1\u00A02\"");
}

// What the interface's code page lacks crosses the widget boundary whole, so a message quotes a text as
// given and an edit gives back what was typed; device texts convert in the device's code page.
TEST(UiText, KeepsWhatTheCodePageLacks)
{
  const int old = platform::UiCodePage();
  for (int codePage : {1250, 1252}) {
    platform::SetUiCodePage(codePage);
    for (const char* utf8 : {"Åsa Dvořák ✓", "plain", "\x1A" "0041 SUB", "\xF0\x9F\x98\x80"}) {
      const QString q = QString::fromUtf8(utf8);
      EXPECT_EQ(platform::UiToQString(platform::QStringToUi(q)), q) << codePage << " " << utf8;
      EXPECT_EQ(platform::UiToQString(platform::Utf8ToUi(utf8)), q) << codePage << " " << utf8;
    }
    EXPECT_EQ(platform::UiToQString(platform::DeviceToUi("Dve\xF8" "e")), QString::fromUtf8("Dveře"));
    std::u16string folded;
    bool lost = false;
    EXPECT_EQ(platform::UiToDevice(platform::QStringToUi(QString::fromUtf8("Håkan Dvořák")), folded, lost),
              "Hakan Dvo\xF8\xE1k");
    EXPECT_EQ(folded, u"å");
    EXPECT_FALSE(lost);
    // A decomposed letter crosses as the one letter the code page has, not as an escaped mark.
    EXPECT_EQ(platform::QStringToUi(QString::fromUtf8("Bra\xCC\x81na")), platform::WideToUi(u"Brána"));
    EXPECT_EQ(platform::QStringToUiLossy(QString::fromUtf8("Bra\xCC\x81na")), platform::WideToUi(u"Brána"));
  }
  platform::SetUiCodePage(1252);
  EXPECT_EQ(platform::QStringToUi(QString::fromUtf8("Åsa")), "\xC5sa");  // what the page has stays as it is
  platform::SetUiCodePage(old);
}

TEST(MessageBox, DefaultButtonFollowsFlags)
{
  using namespace platform;
  EXPECT_EQ(DefaultButtonResult(MB_OK), IDOK);
  EXPECT_EQ(DefaultButtonResult(MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(DefaultButtonResult(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(DefaultButtonResult(MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);
}

TEST(MessageBox, ResponderAnswersExpectedBoxes)
{
  kxtest::MessageBoxResponder boxes;
  boxes.Expect("overwrite", platform::IDNO);
  EXPECT_EQ(platform::MessageBox("Really overwrite?", "KX Init", platform::MB_YESNO), platform::IDNO);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "KX Init");
}

TEST(MessageBox, UnexpectedBoxFailsTheTest)
{
  EXPECT_NONFATAL_FAILURE(
      {
        kxtest::MessageBoxResponder boxes;
        EXPECT_EQ(platform::MessageBox("Surprise", "KX Init", platform::MB_OKCANCEL | platform::MB_DEFBUTTON2),
                  platform::IDCANCEL);
      },
      "unexpected message box");
  EXPECT_NONFATAL_FAILURE({ kxtest::MessageBoxResponder boxes; boxes.Expect("never", platform::IDOK); },
                          "expected message box not shown");
}

} // namespace
