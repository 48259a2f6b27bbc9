#include "ProgramWindow.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"

#include "controller/ui/TFormMsgBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A file named on the command line is where a later save goes, as for one opened from the menu, so
// closing never offers to overwrite the last configuration with it. An unattended run leaves the
// last configuration's name alone.
TEST(MainWindowCommandLineFile, IsWhereTheNextSaveGoes)
{
  QTemporaryDir dir;
  const QString site = dir.filePath("site one.xml");
  ASSERT_TRUE(QFile::copy(kxtest::SampleA4D380(), site));
  kxtest::ProgramWindow program({site.toStdString()});
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  EXPECT_EQ(QDir(form.ConfigFolder()), QDir(dir.path()));
  EXPECT_EQ(form.ConfigFileName(), "site one.xml");
}

TEST(MainWindowCommandLineFile, AnUnattendedWriteKeepsTheLastConfigurationsName)
{
  QTemporaryDir dir;
  // The run ends at once (its file is missing).
  kxtest::ProgramWindow program({"/WRITE=" + dir.filePath("missing.xml").toStdString()});
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning() || form.IsClosed(); }, 5000));
  EXPECT_EQ(form.ConfigFileName(), "KX Init.xml");
}

// A file opened in the window that names an element no setting has, or holds a character XML
// forbids, is not taken in silence: the first is named in the load-problems message (in the
// message window, which scrolls), the second refused in a box with the byte where it stands.
struct OpenedFile {
  const char* name;
  QByteArray from, to;
  std::string shown;  // in the message
  std::string ending; // of the box
  bool window;        // the message is the message window's, not a box
};

class MainWindowOpensASpoiledFile : public ::testing::TestWithParam<OpenedFile> {};

TEST_P(MainWindowOpensASpoiledFile, AndSaysWhatItCannotTake)
{
  QTemporaryDir dir;
  QFile sample(kxtest::SampleA4D380());
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  QByteArray text = sample.readAll();
  ASSERT_TRUE(text.contains(GetParam().from));
  text.replace(GetParam().from, GetParam().to);
  const QString path = dir.filePath("spoiled.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  kxtest::ProgramWindow program({path.toStdString()});
  if (!GetParam().window) program.boxes.Expect(GetParam().shown, 1);
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  if (GetParam().window) {
    EXPECT_EQ(program.boxes.shown.size(), 0u);
    ASSERT_EQ(form.MessageWindow().QueueLength(), 1);
    const std::string text = form.MessageWindow().findChild<QLabel*>("Label1")->text().toStdString();
    EXPECT_NE(text.find(GetParam().shown), std::string::npos) << text;
    return;
  }
  ASSERT_EQ(program.boxes.shown.size(), 1u);
  const std::string& box = program.boxes.shown[0].text;
  EXPECT_EQ(box.substr(box.size() - std::min(box.size(), GetParam().ending.size())), GetParam().ending);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowOpensASpoiledFile,
    ::testing::Values(OpenedFile{"MisspelledElement", "SMSSendAttempts", "SMSSendAtempts",
                                 "configuration/General/SMSSendAtempts", "", true},
                      OpenedFile{"Nul", "PUMP STATION", QByteArray("PUMP") + '\0' + "STATION", "NUL)", " 328", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
