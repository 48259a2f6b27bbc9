// A file named on the command line reaches the program as it was given, in every language: a folder
// and a file whose letters lie outside one code page or another ("Å" outside 1250, "Č" outside 1252,
// "ß" in both) are written into the device as the same file under a plain name is.
#include "controller/VUniModule.h"
#include "support/DevsimPty.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the A4 sample, saved as folder/file under a temporary folder, unattended into kx-devsim.
kxtest::UnattendedWrite WriteSampleAs(const QString& folder, const QString& file, const QString& locale)
{
  kxtest::UnattendedWrite result;
  QTemporaryDir dir;
  const QString place = dir.filePath(folder), path = place + "/" + file, memory = dir.filePath("memory.bin");
  if (!QDir().mkpath(place) || !QFile::copy(kxtest::SampleA4D380(), path)) return result;
  kxtest::DevsimPty sim({"--protocol", "5", "--password", "1234", "--save", memory});
  if (sim.path.empty()) return result;
  result.exitCode = kxtest::RunProgram(
      dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + path, "/PASSWORD=1234"}, 120000, &result.errors,
      locale);
  sim.Stop();
  QFile saved(memory);
  if (saved.open(QIODevice::ReadOnly)) result.memory = saved.readAll();
  return result;
}

// The memory without the device clock the write sets and the checksum over it, which differ by the
// time of writing.
QByteArray WithoutClock(QByteArray m)
{
  if (m.size() < 64) return m;
  const auto word = [&m](qsizetype at) { return qsizetype(uint8_t(m[at]) | uint8_t(m[at + 1]) << 8); };
  const qsizetype inits = word(34);
  const qsizetype clock = inits + 1 + uint8_t(m[inits]) + 1 + uint8_t(m[inits + 1 + uint8_t(m[inits])]) + 1;
  m[18] = m[19] = 0;
  for (qsizetype a = clock; a < clock + 17 && a < m.size(); ++a) m[a] = 0;
  return m;
}

// One process writes the plain name once and each language's names after it: every write starts the
// program and the simulator.
TEST(ArgumentPaths, TheFileIsWrittenAsUnderAPlainName)
{
  const struct {
    const char* name;
    const char* locale;
    const char* folderUtf8;
    const char* fileUtf8;
  } cases[] = {
      {"Czech", "cs_CZ.UTF-8", "\xC3\x85sa", "\xC3\x85sa \xC3\x9F.xml"},
      {"English", "en_US.UTF-8", "\xC4\x8C" "erpadlo", "\xC4\x8C" "erpadlo \xC3\x85.xml"},
      {"Swedish", "sv_SE.UTF-8", "Stra\xC3\x9F" "e \xC4\x8C", "\xC3\x85sa \xC4\x8C.xml"},
  };
  // The device's memory after the same file under a plain name.
  const QByteArray plain = WithoutClock(WriteSampleAs("plain", "a4.xml", "en_US.UTF-8").memory);
  ASSERT_FALSE(plain.isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kxtest::UnattendedWrite w =
        WriteSampleAs(QString::fromUtf8(c.folderUtf8), QString::fromUtf8(c.fileUtf8), QString::fromLatin1(c.locale));
    EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
    EXPECT_TRUE(WithoutClock(w.memory) == plain);
  }
}

} // namespace
