/*
 * Plays a DTMF wave by name through a sound queue and its player into a fake backend, whose stream
 * notes what it is given in a record owned by the test, so no sound device is needed.
 */
#include "lists/DtmfWave.h"
#include "lists/ui/ActionHost.h"
#include "widgets/ZelDXSound.h"

#include <gtest/gtest.h>

namespace {

struct Played {
  std::string pcm;
  bool started = false;
};

class Stream : public SoundStream {
public:
  explicit Stream(Played& p) : p_(p) {}
  void Load(const WavData& wav) override { p_.pcm = wav.Pcm; }
  void Start() override { p_.started = true; }
  void Stop() override {}
  bool IsPlaying() const override { return p_.started; }

private:
  Played& p_;
};

class Backend : public SoundBackend {
public:
  explicit Backend(Played& p) : p_(p) {}
  bool Initialise() override { return true; }
  std::unique_ptr<SoundStream> CreateStream() override { return std::make_unique<Stream>(p_); }
  bool ApplicationActive() const override { return true; }

private:
  Played& p_;
};

TEST(ActionSoundQueueTest, TonesReachThePlayerAndPlay)
{
  Played played;
  VZelDXSound player(nullptr, std::make_unique<Backend>(played));
  VZelDXSoundQueue queue(player);
  const std::vector<uint8_t> wave = DtmfWave("1");
  queue.LoadSoundFromMemory("AudioLoop1", wave);
  queue.PlaySoundByName("AudioLoop1");
  EXPECT_TRUE(played.started);
  // The stream gets 44 bytes less than the wave holds: the size of a plain WAV header, which is
  // not sound to play.
  EXPECT_EQ(played.pcm.size(), wave.size() - 44);
}

} // namespace
