#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

std::string Content(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

void Put(const QString& path, const std::string& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes.data(), qint64(bytes.size()));
}

TEST(SaveFile, TheOldFileStaysWholeUntilTheNewOneIsCommitted)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("cfg.eep");
  Put(path, "OLD CONTENT");
  std::string reason;
  // Interrupted after part of the new content: the old file is untouched, no temporary file is left.
  EXPECT_FALSE(platform::SaveFile(
      path.toStdString(),
      [&](QIODevice& file) {
        file.write("NEW");
        EXPECT_EQ(Content(path), "OLD CONTENT");
        return false;
      },
      reason));
  EXPECT_EQ(reason.rfind("cannot write " + path.toStdString() + ": ", 0), 0u) << reason;
  EXPECT_EQ(Content(path), "OLD CONTENT");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

  EXPECT_TRUE(platform::SaveFile(
      path.toStdString(),
      [&](QIODevice& file) {
        EXPECT_EQ(file.write("NEW"), 3);
        EXPECT_EQ(Content(path), "OLD CONTENT");
        return true;
      },
      reason));
  EXPECT_EQ(Content(path), "NEW");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SaveFile, AFullDiskFailsAndKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("cfg.xml");
  Put(path, "OLD");
  // The file-size limit stands in for a full disk: writes past it fail with EFBIG.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  const bool saved = platform::SaveFile(path.toStdString(), std::string(200000, 'x'), reason);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved);
  EXPECT_NE(reason.find(path.toStdString()), std::string::npos) << reason;
  EXPECT_EQ(Content(path), "OLD");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SaveFile, ADeviceIsWrittenInPlaceAndItsErrorsCount)
{
  std::string reason;
  EXPECT_FALSE(platform::SaveFile("/dev/full", std::string(100, 'x'), reason));
  EXPECT_NE(reason.find("/dev/full"), std::string::npos) << reason;
  EXPECT_TRUE(platform::SaveFile("/dev/null", std::string(100, 'x'), reason)) << reason;
  // Never replaced by a file.
  struct stat st {};
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The cause is the one the system gave when the save failed. As root a folder's mode refuses
// nothing, so the refusals come from places the system itself refuses.
struct FaultCase {
  const char* name;
  platform::SaveFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SaveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SaveFault, NamesTheCauseTheSystemGave)
{
  QTemporaryDir dir;
  Put(dir.filePath("plain"), "x");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  const std::string name = GetParam().name;
  std::string path;
  if (name == "SysfsRefusesNewFiles") path = "/sys/kx-save-test.xml";
  else if (name == "AFolderGivenAsTheFile") path = dir.filePath("folder").toStdString();
  else if (name == "UnderARegularFile") path = dir.filePath("plain/cfg.xml").toStdString();
  else if (name == "NoSpaceLeft") path = "/dev/full";
  std::string reason;
  platform::SaveFault fault = platform::SaveFault::Other;
  EXPECT_FALSE(platform::SaveFile(path, std::string(100000, 'x'), reason, &fault));
  EXPECT_EQ(int(fault), int(GetParam().fault)) << reason;
  EXPECT_NE(reason.find(path), std::string::npos) << reason;
  // A folder stays a folder, nothing is left beside it.
  EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Causes, SaveFault,
                         ::testing::Values(FaultCase{"SysfsRefusesNewFiles", platform::SaveFault::Denied},
                                           FaultCase{"AFolderGivenAsTheFile", platform::SaveFault::IsFolder},
                                           FaultCase{"UnderARegularFile", platform::SaveFault::FolderMissing},
                                           FaultCase{"NoSpaceLeft", platform::SaveFault::DiskFull}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
