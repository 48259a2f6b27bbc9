/*
 * Checks a file stream opened with Windows-style access, sharing and disposition values, on real
 * files in a temporary directory that lives as long as the fixture. Put and Get bypass the stream
 * under test, so what it leaves on disk is judged independently.
 */
#include "foundation/ZelFileStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

using FS = TZelFileStream;

class FileStreamTest : public ::testing::Test {
protected:
  std::string Path(const char* name) const { return dir.path().toStdString() + "/" + name; }
  // The unnamed ofstream closes at the end of the statement, so the text is written out before a
  // test opens the file.
  void Put(const std::string& path, const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  std::string Get(const std::string& path) const
  {
    std::ostringstream s;
    // An empty or missing file inserts nothing and sets only the fail state of s, so Get returns
    // "" for both.
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }
  QTemporaryDir dir;
};

TEST_F(FileStreamTest, WritesReadsSeeksAndSizes)
{
  const std::string path = Path("a.txt");
  {
    // The inner block ends the stream's life before Get reads the file.
    FS file = FS::CreateReadWrite(path, 0, FS::CREATE_NEW, FS::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(file.WriteText("hello"), 5);
    EXPECT_EQ(file.Size(), 5);
    EXPECT_EQ(file.Seek(1, TSeekOrigin::soBeginning), 1);
    char buffer[8] = {};
    // Eight bytes are asked for, but only four follow position 1. The zeroed buffer supplies the
    // end of the string.
    EXPECT_EQ(file.Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "ello");
    EXPECT_TRUE(file.SetSize(2));
    // The read left the position at 5; cutting the file to 2 bytes must bring it back to the new
    // end.
    EXPECT_EQ(file.Position(), 2);
  }
  EXPECT_EQ(Get(path), "he");
}

struct DispositionCase {
  uint32_t disposition;
  bool exists;
  bool opens;
  // Null skips the check, for the cases that leave no file behind.
  const char* contentAfter; // of an existing "old" file
};

class DispositionTest : public FileStreamTest, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(DispositionTest, OpensAsWindowsWould)
{
  const DispositionCase& c = GetParam();
  const std::string path = Path("b.txt");
  if (c.exists) Put(path, "old");
  if (c.opens) {
    FS file(path, FS::GENERIC_READ | FS::GENERIC_WRITE, FS::FILE_SHARE_READ, c.disposition, FS::FILE_ATTRIBUTE_NORMAL);
    EXPECT_GE(file.Handle(), 0);
  } else {
    // Only EFCreateError is accepted; an exception of another type leaves the body and fails the
    // test.
    try {
      FS file(path, FS::GENERIC_READ, 0, c.disposition, FS::FILE_ATTRIBUTE_NORMAL);
      FAIL() << "opened";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
    }
  }
  if (c.contentAfter) {
    EXPECT_EQ(Get(path), c.contentAfter);
  }
}

// CREATE_NEW must refuse an existing file without touching its text, while CREATE_ALWAYS and
// TRUNCATE_EXISTING empty it. The two EXISTING values fail when there is no file.
INSTANTIATE_TEST_SUITE_P(Files, DispositionTest,
                         ::testing::Values(DispositionCase{FS::CREATE_NEW, true, false, "old"},
                                           DispositionCase{FS::CREATE_NEW, false, true, ""},
                                           DispositionCase{FS::CREATE_ALWAYS, true, true, ""},
                                           DispositionCase{FS::OPEN_EXISTING, false, false, nullptr},
                                           DispositionCase{FS::OPEN_EXISTING, true, true, "old"},
                                           DispositionCase{FS::OPEN_ALWAYS, true, true, "old"},
                                           DispositionCase{FS::OPEN_ALWAYS, false, true, ""},
                                           DispositionCase{FS::TRUNCATE_EXISTING, true, true, ""},
                                           DispositionCase{FS::TRUNCATE_EXISTING, false, false, nullptr}));

TEST_F(FileStreamTest, UnknownDispositionIsACallerFault)
{
  // A wrong argument throws a different type than a file that cannot be opened, so callers can
  // tell them apart.
  EXPECT_THROW(FS(Path("c"), FS::GENERIC_READ, 0, 9, 0), std::invalid_argument);
}

TEST_F(FileStreamTest, WriteToAReadOnlyStreamFails)
{
  Put(Path("d"), "x");
  FS file(Path("d"), FS::GENERIC_READ, 0, FS::OPEN_EXISTING, 0);
  EXPECT_EQ(file.WriteText("abc"), -1);
}

} // namespace
