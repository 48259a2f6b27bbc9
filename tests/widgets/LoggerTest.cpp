/*
 * Checks the terminal logger: how it builds a file name, when it opens a file and what it writes.
 * The tests set a path, write typed pieces of text and read the file back after Close.
 */
#include "support/FakeClock.h"
#include "widgets/ZelLogger.h"
#include "widgets/ZelTerminalLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string Read(const std::string& path)
{
  QFile f(QString::fromStdString(path));
  // The marker tells a file that cannot be opened from an empty one.
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

TEST(Logger, EmptyPathLogsNothing)
{
  VZelLogger logger;
  logger.Write(VZelTerminal_ltInLine, "OK\r\n");
  EXPECT_FALSE(logger.IsOpen());
}

TEST(Logger, FileNameTakesTheDateInPlaceOfTheStar)
{
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  VZelLogger logger;
  logger.SetLogPath(base + "/kx-*.log");
  EXPECT_EQ(logger.BuildFileName("2026-01-02"), base + "/kx-2026-01-02.log");
  logger.SetLogPath(base + "/kx-");
  EXPECT_EQ(logger.BuildFileName("2026-01-02"), base + "/kx-2026-01-02");
  logger.SetNewFileStyle(vzlnfExact);
  // base is an existing folder, so the exact style appends the name to it; a file path is used
  // unchanged.
  logger.SetLogPath(base);
  EXPECT_EQ(logger.BuildFileName("x"), base + "/x");
  logger.SetLogPath(base + "/fixed.log");
  EXPECT_EQ(logger.BuildFileName("x"), base + "/fixed.log");
}

TEST(Logger, LinesCarryDateTimeAndTypePrefix)
{
  // The fraction is 30600 / 86400 of a day.
  kxtest::FakeClock clock(1000, 46023 + (8 * 3600 + 30 * 60) / 86400.0); // 2026-01-01 08:30
  QTemporaryDir dir;
  VZelLogger logger;
  logger.SetLogPath(dir.path().toStdString() + "/*.log");
  logger.Write(VZelTerminal_ltOutLine, "AT\r");
  // Two pieces of one type join into a single line with one stamp.
  logger.Write(VZelTerminal_ltInLine, "O");
  logger.Write(VZelTerminal_ltInLine, "K\r\n");
  // The explicit length makes a two-byte string, logged as hex. The empty write after it leaves no
  // line of its own.
  logger.Write(VZelTerminal_ltInBin, std::string("\x01\xFF", 2));
  logger.Write(VZelTerminal_lt_NoType, {});
  logger.Write(VZelTerminal_ltExtra, "a\tb");
  const std::string file = logger.FileName();
  logger.Close();
  EXPECT_EQ(Read(file), "2026-01-01 08:30:00.000: - AT\r\n"
                        "2026-01-01 08:30:00.000: + OK\r\n"
                        "2026-01-01 08:30:00.000: + #01 FF \r\n"
                        "2026-01-01 08:30:00.000: E a\\tb\r\n");
}

TEST(Logger, MissingFolderLeavesLoggingOff)
{
  VZelLogger logger;
  logger.SetLogPath("/nonexistent-folder-kx/*.log");
  logger.Write(VZelTerminal_ltInLine, "x");
  EXPECT_FALSE(logger.IsOpen());
}

} // namespace
