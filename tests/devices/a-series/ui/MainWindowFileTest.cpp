#include "ProgramWindow.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
  EXPECT_EQ(QDir(QString::fromStdString(form.ConfigFolder())), QDir(dir.path()));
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

} // namespace
