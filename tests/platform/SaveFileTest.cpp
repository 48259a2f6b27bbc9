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
#include <sys/wait.h>
#include <cstdlib>
#include <unistd.h>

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

TEST(SaveFile, AFileSizeLimitFailsNamedAndKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("cfg.xml");
  Put(path, "OLD");
  // Writes past the file-size limit fail with EFBIG: the save itself keeps the signal from ending
  // the process, and names the limit.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  platform::SaveFault fault = platform::SaveFault::Other;
  const bool saved = platform::SaveFile(path, std::string(200000, 'x'), reason, &fault);
  const std::string words = platform::SaveFaultWords(fault, [](const char*, const char* czech) { return std::string(czech); });
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(saved);
  EXPECT_EQ(int(fault), int(platform::SaveFault::SizeLimit)) << reason;
  EXPECT_NE(words.find("(4096 "), std::string::npos) << words;
  // Afterwards the signal is as it was, for the programs started later.
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  EXPECT_NE(reason.find(path.toStdString()), std::string::npos) << reason;
  EXPECT_EQ(Content(path), "OLD");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A file smaller than Qt's write buffer reaches the disk only in the flush before the commit: the
// save must see that flush fail rather than put an empty file in the old one's place. The file-size
// limit makes the flush fail; SIGXFSZ is left as the system sets it.
class SaveFileUnderASizeLimit : public ::testing::TestWithParam<int> {};

TEST_P(SaveFileUnderASizeLimit, FailsNamedAndLeavesTheOldFileByteForByte)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("pump.xml");
  std::string old(3000, '\0');
  for (size_t i = 0; i < old.size(); ++i) old[i] = char('a' + i % 26);
  Put(path, old);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // In a child so that nothing else of the test runs under the limit.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit small{4096, 4096};
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    small.rlim_max = old.rlim_max;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string reason;
    platform::SaveFault fault = platform::SaveFault::Other;
    const bool saved = platform::SaveFile(path.toStdString(), std::string(size_t(GetParam()), 'n'), reason, &fault);
    const std::string answer = std::string(saved ? "saved" : "failed") + char('0' + int(fault)) + reason;
    (void)!write(pipeEnds[1], answer.data(), answer.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GE(answer.size(), 7u) << answer;
  EXPECT_EQ(answer.substr(0, 7), "failed" + std::string(1, char('0' + int(platform::SaveFault::SizeLimit)))) << answer;
  EXPECT_NE(answer.find(path.toStdString()), std::string::npos) << answer;
  EXPECT_EQ(Content(path), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveFileUnderASizeLimit, ::testing::Values(6 * 1024, 16 * 1024),
                         [](const auto& info) { return std::to_string(info.param / 1024) + "KB"; });

// A program handles SIGXFSZ from its start: its saves past the limit fail without touching the
// handler (other threads may write meanwhile), and a program it starts has the system's default.
TEST(SaveFile, AProgramHandlingTheSizeSignalKeepsItsHandlerAndItsChildrenTheDefault)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("cfg.xml");
  Put(path, "OLD");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::LetWritesPastTheSizeLimitFail();
    struct sigaction before {}, after {};
    sigaction(SIGXFSZ, nullptr, &before);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    platform::SaveFault fault = platform::SaveFault::Other;
    const bool saved = platform::SaveFile(path.toStdString(), std::string(20000, 'n'), reason, &fault);
    sigaction(SIGXFSZ, nullptr, &after);
    const bool kept = before.sa_handler == after.sa_handler && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN;
    // A program started now: "sh" ends at once by the signal only when it has the default (which
    // would dump a core: none is written).
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int shell = system("trap - XFSZ; kill -XFSZ $$; exit 7");
    const bool childDefault = WIFSIGNALED(shell) || (WIFEXITED(shell) && WEXITSTATUS(shell) > 128);
    _exit(saved ? 1 : fault != platform::SaveFault::SizeLimit ? 2 : !kept ? 3 : !childDefault ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 saved, 2 another fault, 3 the handler changed, 4 the child did not have the default";
  EXPECT_EQ(Content(path), "OLD");
}

TEST(SaveFile, ADeviceIsWrittenInPlaceAndItsErrorsCount)
{
  std::string reason;
  EXPECT_FALSE(platform::SaveFile(QStringLiteral("/dev/full"), std::string(100, 'x'), reason));
  EXPECT_NE(reason.find("/dev/full"), std::string::npos) << reason;
  EXPECT_TRUE(platform::SaveFile(QStringLiteral("/dev/null"), std::string(100, 'x'), reason)) << reason;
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
