// The protocol 2 engine on the serial channel, kx-devsim on the far end of a pseudo-terminal whose
// line brings one answer twice, and may lose the request after it: a transfer ends with the device's
// memory, or fails naming the line; it never ends well with bytes of another block.
#include "comm/TVZSComm32.h"
#include "comm/VZelTopDistributor.h"
#include "protocol/EngineRig.h"
#include "protocol/Kx6v2.h"
#include "support/DevsimPty.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr int kLength = 256;

struct LineCase {
  const char* name;
  bool write;
  QStringList faults;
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
  Outcome Run(bool write, const QStringList& faults, const std::vector<uint8_t>& showing)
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
      TVZSComm32 port;
      port.SetCommPort(sim.path);
      VZelTopDistributor root;
      root.SetComHandler(&port);
      auto* engine = new TKX6v2(nullptr, &port);
      engine->SetDistributor(&root);
      kxtest::ImageStandIn im(kLength);
      im.Wire(*engine);
      if (write) {
        im.mirror = Pattern();
        std::fill(im.stores.begin(), im.stores.end(), 1);
        im.showing = showing;
        auto mask = engine->OnGetActionMask;
        engine->OnGetActionMask = [mask](int a) { return uint8_t(mask(a) | kxMaskShowingValid); };
      }
      bool done = false;
      const auto note = [&](TKXUniversal*, TScriptState s) {
        out.states.push_back(s);
        done = done || s == ScriptStateIdle;
      };
      engine->OnScriptNotifyRead.Set(this, note);
      engine->OnScriptNotifyWrite.Set(this, note);
      engine->OnError.Set(this, [&](TKXUniversal*, int& sev, const std::string& key, const KxErrorParams&) {
        out.errors.push_back(key);
        sev = 0;
      });
      QTimer tick;
      QObject::connect(&tick, &QTimer::timeout, [&] { root.TimerTick(); });
      tick.start(10);
      if (write) {
        engine->lengthWriting = kLength;
        engine->Connect();
        engine->Write();
      } else {
        engine->SetTransferLength(kLength);
        engine->Connect();
        engine->Read();
      }
      kxtest::RunUntil([&] { return done; }, 60000);
      out.mirror = im.mirror;
      engine->OnScriptNotifyRead.Clear();
      engine->OnScriptNotifyWrite.Clear();
      engine->OnError.Clear();
      TKXUniversal::Release(engine);
      root.DeleteChannel(NilChannelKey);
      root.SetComHandler(nullptr);
      port.Close();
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
  const Outcome o = Run(c.write, c.faults, showing);
  ASSERT_GE(o.states.size(), 2u) << "no result";
  const TScriptState result = o.states[o.states.size() - 2];
  if (result == ScriptStateOk) {
    if (c.write) EXPECT_EQ(o.device, showing);
    else EXPECT_EQ(o.mirror, Pattern());
  } else {
    EXPECT_EQ(result, ScriptStateFailed);
    // In words, the engine's own (Czech without a language).
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_TRUE(o.errors[0].starts_with("Po lince p")) << o.errors[0];
  }
}

// Replies 1 to 3 answer the connection's requests; the blocks' follow.
INSTANTIATE_TEST_SUITE_P(
    Lines, Kx6v2OverPty,
    ::testing::Values(LineCase{"ReadAnswerTwice", false, {"--repeat-reply", "10"}},
                      LineCase{"ReadAnswerTwiceNextLost", false, {"--repeat-reply", "10", "--lose-request", "11"}},
                      LineCase{"WriteAnswerTwice", true, {"--repeat-reply", "10"}},
                      LineCase{"WriteAnswerTwiceNextLost", true, {"--repeat-reply", "10", "--lose-request", "11"}},
                      LineCase{"WriteConfirmationTwiceNextLost", true, {"--repeat-reply", "9", "--lose-request", "10"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
