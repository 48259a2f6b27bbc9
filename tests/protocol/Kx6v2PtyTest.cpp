// The protocol 2 engine on the serial channel, kx-devsim on the far end of a pseudo-terminal whose
// line brings one answer twice (the copy follows the next request) and may lose that request: each
// row ends one way, with the device's memory or failed naming the line, never well with bytes of
// another block.
#include "protocol/EngineOverPty.h"
#include "protocol/Kx6v2.h"
#include "support/DevsimPty.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr int kLength = 256;

struct LineCase {
  const char* name;
  bool write;
  bool verify;
  QStringList faults;
  TScriptState outcome;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

struct Outcome {
  std::vector<TScriptState> states;
  std::vector<std::string> errors;
  std::vector<uint8_t> mirror, device;
};

std::vector<uint8_t> Pattern()
{
  std::vector<uint8_t> v(kLength);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 7 + 3);
  return v;
}

class Kx6v2OverPty : public ::testing::TestWithParam<LineCase> {
protected:
  // Runs a read (or a write of `showing`) of the first kLength bytes against kx-devsim with `faults`.
  Outcome Run(bool write, bool verify, const QStringList& faults, const std::vector<uint8_t>& showing)
  {
    Outcome out;
    const QString image = dir.filePath("device.img"), saved = dir.filePath("saved.img");
    {
      QFile f(image);
      if (!f.open(QIODevice::WriteOnly)) return out;
      const std::vector<uint8_t> p = Pattern();
      f.write(reinterpret_cast<const char*>(p.data()), qint64(p.size()));
    }
    kxtest::DevsimPty sim(QStringList{"--type", "30-D3-82", "--image", image, "--memory", QString::number(kLength),
                                      "--save", saved} + faults);
    if (sim.path.empty()) return out;
    {
      kxtest::EngineOverPty<TKX6v2> run(sim.path, kLength);
      run.image.verifyReads = verify;
      if (write) {
        run.image.mirror = Pattern();
        std::fill(run.image.stores.begin(), run.image.stores.end(), 1);
        std::fill(run.image.readings.begin(), run.image.readings.end(), kxtest::ImageStandIn::kReadTwice);
        run.image.showing = showing;
        auto mask = run.engine->OnGetActionMask;
        run.engine->OnGetActionMask = [mask](int a) { return uint8_t(mask(a) | kxMaskShowingValid); };
        run.engine->lengthWriting = kLength;
        run.engine->Connect();
        run.engine->Write();
      } else {
        run.engine->SetTransferLength(kLength);
        run.engine->Connect();
        run.engine->Read();
      }
      run.RunToEnd();
      out.states = run.states;
      out.errors = run.errors;
      out.mirror = run.image.mirror;
    }
    sim.Stop();
    QFile f(saved);
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray b = f.readAll().left(kLength);
      out.device.assign(b.begin(), b.end());
    }
    return out;
  }
  QTemporaryDir dir;
};

TEST_P(Kx6v2OverPty, EndsWithTheDevicesMemoryOrFailsNamingTheLine)
{
  const LineCase& c = GetParam();
  std::vector<uint8_t> showing = Pattern();
  for (size_t a = 0; a < showing.size(); a += 5) showing[a] ^= 0xA5; // every block changes
  const Outcome o = Run(c.write, c.verify, c.faults, showing);
  ASSERT_GE(o.states.size(), 2u) << "no result";
  const TScriptState result = o.states[o.states.size() - 2];
  ASSERT_EQ(result, c.outcome);
  if (result == ScriptStateOk) {
    if (c.write) EXPECT_EQ(o.device, showing);
    else EXPECT_EQ(o.mirror, Pattern());
    EXPECT_TRUE(o.errors.empty());
  } else {
    // In words, the engine's own (Czech without a language).
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_TRUE(o.errors[0].starts_with("Po lince p")) << o.errors[0];
  }
}

// Requests and replies 1 to 3 are the connection's; the blocks' follow: a read asks each block once,
// or twice with "Verify reads" (block 3's second read is request 11, block 4's first 12); a write
// writes a block, then reads it back (block 3 is written by request 10).
INSTANTIATE_TEST_SUITE_P(
    Lines, Kx6v2OverPty,
    ::testing::Values(
        // The answers lag one behind from the copy on; the one left over is an answer nothing asked for.
        LineCase{"ReadAnswerTwice", false, true, {"--repeat-reply", "10"}, ScriptStateFailed},
        // Block 3's answer in place of block 4's lost request.
        LineCase{"ReadAnswerTwiceNextLost", false, true, {"--repeat-reply", "11", "--lose-request", "12"}, ScriptStateOk},
        LineCase{"ReadOnceAnswerTwiceNextLost", false, false, {"--repeat-reply", "6", "--lose-request", "7"}, ScriptStateOk},
        // A write's answers alternate in kind: a copy of the other kind answers nothing.
        LineCase{"WriteConfirmationTwice", true, false, {"--repeat-reply", "10"}, ScriptStateOk},
        LineCase{"WriteConfirmationTwiceReadBackLost", true, true, {"--repeat-reply", "10", "--lose-request", "11"}, ScriptStateOk},
        LineCase{"WriteReadBackTwiceNextWriteLost", true, false, {"--repeat-reply", "9", "--lose-request", "10"}, ScriptStateOk}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
