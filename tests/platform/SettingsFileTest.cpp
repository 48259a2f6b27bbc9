// Settings files as people write them, byte by byte: a line that is no setting is named by its number
// and kept where it stands while every other setting is read; keys match whatever their case and keep
// their spelling; comments stay; a name in decomposed form stays the one key it is. A start reads the
// file once, a close reads it once and writes it once.
#include "platform/Registry.h"
#include "platform/SettingsFile.h"
#include "support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Registry;

constexpr const char* kApp = "Software\\ZEL s.r.o.\\KX Init\\";

struct ReadValue {
  const char* key;   // below the application's key
  QString name;      // as the file holds it
  QString value;
};

struct SettingsFileCase {
  const char* name;
  QByteArray file;
  std::vector<ReadValue> read;
  std::vector<platform::StrayLine> stray;
  QByteArray written;  // after "FirstTime" := 0 under "Options" and "Added" := "x" under "Options\General"
};

void PrintTo(const SettingsFileCase& c, std::ostream* os) { *os << c.name; }

class SettingsFiles : public ::testing::TestWithParam<SettingsFileCase> {
protected:
  QString Ini() const { return settings.UserFolder() + "/ZEL s.r.o./KX Init.ini"; }
  void Put(const QByteArray& bytes) const
  {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Ini()).absolutePath()));
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QByteArray Held() const
  {
    QFile f(Ini());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  kxtest::TempSettings settings;
};

TEST_P(SettingsFiles, AreReadWholeAndWrittenBackWithWhatTheyHeld)
{
  const SettingsFileCase& c = GetParam();
  Put(c.file);
  Registry::TakeUntoldStrayLines();
  const uint64_t readsBefore = Registry::FileReads();
  {
    const Registry::ReadOnce start;
    for (const ReadValue& v : c.read) {
      Registry r;
      ASSERT_TRUE(r.OpenKeyReadOnly(std::string(kApp) + v.key)) << v.key;
      EXPECT_EQ(r.ReadTextNamed(v.name), v.value) << v.key << "\\" << v.name.toStdString();
    }
    Registry general;
    ASSERT_TRUE(general.OpenKey(std::string(kApp) + "Options\\General", true));
  }
  // However many keys the start opened, the file was read once.
  EXPECT_EQ(Registry::FileReads() - readsBefore, 1u);
  EXPECT_FALSE(Registry::UnreadableFile());
  const std::vector<Registry::StrayLines> named = Registry::TakeUntoldStrayLines();
  if (c.stray.empty()) {
    EXPECT_TRUE(named.empty());
  } else {
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].file, Ini());
    EXPECT_EQ(named[0].lines, c.stray);
  }

  const uint64_t writesBefore = Registry::FileWrites();
  {
    const Registry::ReadOnce close;
    Registry::Batch batch;
    Registry options;
    ASSERT_TRUE(options.OpenKey(std::string(kApp) + "Options", true));
    options.WriteInteger("FirstTime", 0);
    ASSERT_TRUE(options.CloseKey());
    Registry general;
    ASSERT_TRUE(general.OpenKey(std::string(kApp) + "Options\\General", true));
    general.WriteString("Added", "x");
    ASSERT_TRUE(general.CloseKey());
    EXPECT_TRUE(batch.End());
  }
  EXPECT_EQ(Registry::FileReads() - readsBefore, 2u);
  EXPECT_EQ(Registry::FileWrites() - writesBefore, 1u);
  EXPECT_EQ(Held().toStdString(), c.written.toStdString());
  // What was written reads back the same, the stray lines named again where they now stand.
  for (const ReadValue& v : c.read) {
    if (QString::fromLatin1(v.key) == "Options" && v.name.compare("FirstTime", Qt::CaseInsensitive) == 0) continue;
    Registry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(std::string(kApp) + v.key));
    EXPECT_EQ(r.ReadTextNamed(v.name), v.value) << "after the write: " << v.name.toStdString();
  }
  EXPECT_EQ(platform::StrayLinesOf(Held()).size(), c.stray.size());
}

const QString kDecomposed = QString::fromUtf8("S\xCC\x8C" "umava");  // "Š" as S and a combining caron

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFiles,
    ::testing::Values(
        SettingsFileCase{"StrayLine",
                         "[Options]\nDebugNotes\nFirstTime=1\n[Options\\General]\nLanguage=English\n",
                         {{"Options", "FirstTime", "1"}, {"Options\\General", "Language", "English"}},
                         {{2, "DebugNotes"}},
                         "[General]\nTextForm=\"UTF-8\"\n\n[Options]\nDebugNotes\nFirstTime=\"0\"\n"
                         "[Options\\General]\nLanguage=\"English\"\nAdded=\"x\"\n"},
        SettingsFileCase{"MergeLeftoverLastWithoutBreak",
                         "[General]\nTextForm=UTF-8\n[Options]\nFirstTime=1\n<<<<<<< HEAD",
                         {{"Options", "FirstTime", "1"}},
                         {{5, "<<<<<<< HEAD"}},
                         "[General]\nTextForm=\"UTF-8\"\n[Options]\nFirstTime=\"0\"\n<<<<<<< HEAD\nGeneral\\Added=\"x\"\n"},
        SettingsFileCase{"KeysInAnotherCase",
                         "[General]\nTextForm=UTF-8\n[options]\nfirsttime=1\ngeneral\\language=Svenska\n",
                         {{"Options", "FirstTime", "1"}, {"Options\\General", "Language", "Svenska"}},
                         {},
                         "[General]\nTextForm=\"UTF-8\"\n[options]\nfirsttime=\"0\"\ngeneral\\language=\"Svenska\"\n"
                         "General\\Added=\"x\"\n"},
        SettingsFileCase{"AKeyTwiceTheLaterCounts",
                         "[General]\nTextForm=UTF-8\n[Options]\nFirstTime=1\nFIRSTTIME=2\n",
                         {{"Options", "FirstTime", "2"}},
                         {},
                         "[General]\nTextForm=\"UTF-8\"\n[Options]\nFirstTime=\"1\"\nFIRSTTIME=\"0\"\n"
                         "General\\Added=\"x\"\n"},
        SettingsFileCase{"CommentsKept",
                         "; kept by hand\r\n[Options]\r\n# why the level is 2\r\nLevel=2\r\n\r\n; end\r\n",
                         {{"Options", "Level", "2"}},
                         {},
                         "; kept by hand\r\nTextForm=\"UTF-8\"\r\n[Options]\r\n# why the level is 2\r\nLevel=\"2\"\r\n\r\n"
                         "; end\r\nFirstTime=\"0\"\r\nGeneral\\Added=\"x\"\r\n"},
        SettingsFileCase{"DecomposedStationName",
                         "[General]\nTextForm=UTF-8\n[Options\\Stations]\nS\xCC\x8Cumava=\"0;;+420123\"\n",
                         {{"Options\\Stations", kDecomposed, "0;;+420123"}},
                         {},
                         "[General]\nTextForm=\"UTF-8\"\n[Options\\Stations]\nS%U030Cumava=\"0;;+420123\"\n\n"
                         "[Options]\nFirstTime=\"0\"\nGeneral\\Added=\"x\"\n"}));

// A file of nothing but lines that are no settings is another's in this one's place: never written.
TEST(SettingsText, AFileOfNoSettingsAtAllIsNotOne)
{
  EXPECT_FALSE(platform::IsSettingsText("this is a letter\nnot settings\n"));
  EXPECT_TRUE(platform::IsSettingsText("[Options]\nthis line was cut\n"));
  EXPECT_TRUE(platform::IsSettingsText("; only a comment\n"));
  EXPECT_TRUE(platform::IsSettingsText(""));
}

// A comment that ends the file with a continuing backslash does not swallow what is added after it.
TEST(SettingsText, WhatIsAddedAfterAContinuingLastLineStaysALineOfItsOwn)
{
  platform::SettingsEntries entries = platform::ReadSettingsText("[Options]\nA=1\n; note\\");
  entries["Options/B"] = "2";
  const QByteArray text = platform::SettingsText(entries, "[Options]\nA=1\n; note\\");
  platform::SettingsEntries back = platform::ReadSettingsText(text);
  back.erase(platform::kTextFormKey);
  EXPECT_EQ(back, entries) << text.toStdString();
}

} // namespace
