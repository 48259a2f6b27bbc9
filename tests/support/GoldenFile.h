#pragma once
// Golden files: a test's output compared byte for byte with a stored file. With KX_UPDATE_GOLDEN
// set the test writes the file instead (look at the difference before committing it).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kxtest {

inline std::string ReadWholeFile(const std::string& path)
{
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

inline ::testing::AssertionResult MatchesGolden(const std::string& path, const std::string& actual)
{
  if (!qEnvironmentVariableIsEmpty("KX_UPDATE_GOLDEN")) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(actual.data(), qint64(actual.size())) != qint64(actual.size()))
      return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no golden file " << path;
  const std::string expected = file.readAll().toStdString();
  if (expected == actual) return ::testing::AssertionSuccess();
  // The first line that differs.
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  int line = 1;
  while (true) {
    const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
    if (!ga || !gb || la != lb)
      return ::testing::AssertionFailure() << path << " differs at line " << line << ":\n  golden: " << (ga ? la : "<end>")
                                           << "\n  actual: " << (gb ? lb : "<end>");
    ++line;
  }
}

// A memory image as text for a golden file: the address and 16 bytes a line.
inline std::string AddressedHexLines(const std::vector<uint8_t>& bytes)
{
  std::string out;
  char cell[24];
  for (size_t a = 0; a < bytes.size(); ++a) {
    if (a % 16 == 0) {
      std::snprintf(cell, sizeof cell, "%04zX:", a);
      out += cell;
    }
    std::snprintf(cell, sizeof cell, " %02X", bytes[a]);
    out += cell;
    if (a % 16 == 15 || a + 1 == bytes.size()) out += '\n';
  }
  return out;
}

} // namespace kxtest
