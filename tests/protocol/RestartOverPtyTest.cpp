// The protocol 3 engine on the serial channel writing the A0-D3-02 3.00's configuration, one window,
// into kx-devsim on a pseudo-terminal that restarts as the commit of that window reaches it: the
// window it erased and the buffer it lost are found and written again, and the device ends holding
// the configuration.
#include "protocol/EngineOverPty.h"
#include "protocol/Kx6v3.h"
#include "support/DevsimPty.h"
#include "tools/devsim/NewImageIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kA0Memory = 2048;

std::vector<uint8_t> A0Configuration()
{
  QFile f(QFileInfo(kxtest::DevsimPath()).absolutePath() + "/" +
          QString::fromStdString(devsim::NewImageFileName(0xA0D302, 0x0300)));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  return {b.begin(), b.end()};
}

TEST(RestartOverPty, ARestartAtTheCommitOfTheOnlyWindowEndsWithTheConfigurationWritten)
{
  const std::vector<uint8_t> served = A0Configuration();
  ASSERT_GT(served.size(), 64u);
  ASSERT_LE(served.size(), 256u); // one window
  // The device holds the configuration kx-devsim serves; the one written differs in every byte.
  std::vector<uint8_t> held(kA0Memory, 0xFF);
  std::copy(served.begin(), served.end(), held.begin());
  std::vector<uint8_t> written = held;
  for (size_t a = 0; a < served.size(); ++a) written[a] = uint8_t(~served[a]);
  QTemporaryDir dir;
  const QString saved = dir.filePath("saved.img");
  // Frames 1 to 5 connect, 6 asks for write mode, 7 to 12 fill the buffer, 13 asks its sum, 14 commits.
  kxtest::DevsimPty sim(QStringList{"--type", "A0-D3-02", "--version", "3.00", "--protocol", "3", "--restart-at", "14",
                                    "--restart-time", "300", "--save", saved});
  ASSERT_FALSE(sim.path.empty());
  std::vector<std::string> errors;
  TScriptState result = ScriptStateIdle;
  {
    kxtest::EngineOverPty<TKX6v3> run(sim.path, kA0Memory);
    run.engine->WantMonitoring = false;
    run.image.mirror = held;
    run.image.showing = written;
    std::fill(run.image.stores.begin(), run.image.stores.end(), 1);
    run.engine->lengthWriting = int(served.size());
    run.engine->Connect();
    run.engine->Write();
    run.RunToEnd();
    result = run.Result();
    errors = run.errors;
  }
  sim.Stop();
  EXPECT_EQ(result, ScriptStateOk);
  EXPECT_TRUE(errors.empty()) << errors.front();
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), written);
}

} // namespace
