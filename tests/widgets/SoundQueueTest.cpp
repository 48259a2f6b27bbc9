/*
 * Checks the sound player's queue, its WAV reading and its handling of missing sounds or devices.
 * A fake backend and stream record what the player does in a shared world object, so tests can
 * decide when a sound ends, whether the application is active and which resources exist. The queue
 * moves on when PumpSoundQueue is called, which the tests do themselves. The last test runs the
 * player on the real Qt backend and accepts machines with or without an audio device.
 */
#include "widgets/ZelDXSound.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Builds an 8-bit mono PCM file in memory. One sample is one byte, so the byte rate equals the
// sample rate and the block size is 1.
std::string Wav(const std::string& pcm, uint32_t rate = 8000)
{
  auto le = [](uint32_t v, int n) {
    std::string s;
    // Lowest byte first, as WAV requires: 8000 (0x1F40) in four bytes is 40 1F 00 00.
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string fmt = le(1, 2) + le(1, 2) + le(rate, 4) + le(rate, 4) + le(1, 2) + le(8, 2);
  std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(uint32_t(pcm.size()), 4) + pcm;
  // The RIFF size leaves out its own 8-byte header: four bytes of PCM give a body of 40 and a file
  // of 48.
  return "RIFF" + le(uint32_t(body.size()), 4) + body;
}

// Backend and streams hold a reference to this, and stream destructors still write to it, so it
// must outlive the player. The fixture ensures that by declaring it before player.
struct FakeWorld {
  std::vector<std::string> started; // PCM of each start
  int liveStreams = 0;
  bool active = true;
  bool device = true;
  std::map<std::string, std::string> resources;
  std::vector<std::string> resourceLookups;
  WavFormat loaded;
};

class FakeStream : public SoundStream {
public:
  explicit FakeStream(FakeWorld& w) : w_(w) { ++w_.liveStreams; }
  ~FakeStream() override { --w_.liveStreams; }
  void Load(const WavData& wav) override
  {
    // Loading ends playback, which is how a test can see that replaced data is no longer heard.
    playing = false;
    pcm = wav.Pcm;
    w_.loaded = wav.Format;
  }
  void Start() override
  {
    // Stays true until Stop, Load or the test itself clears it; no time passes in the fake.
    playing = true;
    w_.started.push_back(pcm);
  }
  void Stop() override { playing = false; }
  bool IsPlaying() const override { return playing; }
  bool playing = false;
  std::string pcm;

private:
  FakeWorld& w_;
};

class FakeBackend : public SoundBackend {
public:
  explicit FakeBackend(FakeWorld& w) : w_(w) {}
  bool Initialise() override { return w_.device; }
  std::unique_ptr<SoundStream> CreateStream() override
  {
    auto s = std::make_unique<FakeStream>(w_);
    // The caller owns the stream; this plain pointer is valid only as long as the player keeps it.
    streams.push_back(s.get());
    return s;
  }
  bool ApplicationActive() const override { return w_.active; }
  std::optional<std::string> ReadResource(const std::string& name) const override
  {
    w_.resourceLookups.push_back(name);
    auto it = w_.resources.find(name);
    if (it == w_.resources.end()) return std::nullopt;
    return it->second;
  }
  std::vector<FakeStream*> streams;

private:
  FakeWorld& w_;
};

struct SoundFixture : ::testing::Test {
  FakeWorld world;
  FakeBackend* backend = nullptr;
  std::unique_ptr<VZelDXSound> player;
  // Called by each test and not by a constructor, so that world.device can be set before the
  // player initialises the backend.
  void Make()
  {
    auto b = std::make_unique<FakeBackend>(world);
    // Taken before the move, which leaves b empty. The player owns the backend from then on.
    backend = b.get();
    player = std::make_unique<VZelDXSound>(nullptr, std::move(b));
  }
  void StopAll()
  {
    // Clears the flag directly, as if the sounds had played to their end without the player
    // asking.
    for (FakeStream* s : backend->streams) s->playing = false;
  }
};

TEST(Wav, ParsesPcmAndRejectsTheRest)
{
  const std::optional<WavData> w = ParseWav(Wav("abcd", 11025));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Pcm, "abcd");
  EXPECT_EQ(w->Format, (WavFormat{11025, 8, 1}));
  std::string truncated = Wav("abcd");
  // The sizes in the headers now promise two bytes more than the data holds.
  truncated.resize(truncated.size() - 2);
  for (const std::string& bad : {std::string(), std::string("RIFF"), truncated, std::string("RIFF\4\0\0\0WAVX")})
    EXPECT_FALSE(ParseWav(bad));
}

TEST(Wav, ResourceNameDropsTheExtensionAndGoesUpperCase)
{
  EXPECT_EQ(SoundResourceName("x.wav"), "X");
  // Only the last extension goes; the dot inside the name stays.
  EXPECT_EQ(SoundResourceName("Ring.Tone.wav"), "RING.TONE");
  EXPECT_EQ(SoundResourceName("beep"), "BEEP");
}

TEST_F(SoundFixture, SecondSoundStartsAtTheFirstPumpAfterTheFirstStops)
{
  Make();
  world.resources["A"] = Wav("aaaa");
  world.resources["B"] = Wav("bbbb");
  player->PlaySoundByName("a.wav");
  ASSERT_EQ(world.started.size(), 1u);
  EXPECT_EQ(world.started[0], "aaaa");
  player->PlaySoundByName("b.wav");
  // The first sound is still playing, so this pump must leave the second in the queue.
  player->PumpSoundQueue();
  EXPECT_EQ(world.started.size(), 1u);
  StopAll();
  player->PumpSoundQueue();
  ASSERT_EQ(world.started.size(), 2u);
  EXPECT_EQ(world.started[1], "bbbb");
  EXPECT_EQ(player->QueueLength(), 0u);
  // One lookup per name: pumping while "b.wav" waits does not read the resource again.
  EXPECT_EQ(world.resourceLookups, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SoundFixture, ReplacingAudioLoopPlaysTheNewTonesAndFreesTheOld)
{
  Make();
  player->LoadSoundFromMemory("AudioLoop1", Wav("old!", 8000));
  player->PlaySoundByName("AudioLoop1");
  player->LoadSoundFromMemory("AudioLoop1", Wav("new tones", 16000));
  // Loading under a known name reuses its stream, so the count stays at 1.
  EXPECT_EQ(world.liveStreams, 1);
  EXPECT_FALSE(backend->streams[0]->playing); // the old data no longer plays
  EXPECT_EQ(backend->streams[0]->pcm, "new tones");
  player->PlaySoundByName("AudioLoop1");
  ASSERT_EQ(world.started.size(), 2u);
  EXPECT_EQ(world.started[1], "new tones");
  EXPECT_EQ(world.loaded.SampleRate, 16000u);
  EXPECT_TRUE(world.resourceLookups.empty());
}

TEST_F(SoundFixture, SoundQueuedWhileInactiveIsDroppedForGood)
{
  Make();
  world.resources["A"] = Wav("aaaa");
  world.active = false;
  player->PlaySoundByName("A");
  // The name leaves the queue at once, so becoming active later has nothing left to play.
  EXPECT_EQ(player->QueueLength(), 0u);
  world.active = true;
  player->PumpSoundQueue();
  EXPECT_TRUE(world.started.empty());
}

TEST_F(SoundFixture, MissingOrBrokenSoundsStaySilent)
{
  Make();
  player->PlaySoundByName("nothing");
  // Neither an unknown name nor unreadable data may stay in the queue, where it would hold up
  // later sounds.
  player->LoadSoundFromMemory("broken", "RIFF....WAVEjunk");
  player->PlaySoundByName("broken");
  EXPECT_TRUE(world.started.empty());
  EXPECT_EQ(player->QueueLength(), 0u);
}

TEST_F(SoundFixture, NoDeviceMeansASilentPlayer)
{
  // Must come before Make, since the player asks for the device while it is built.
  world.device = false;
  Make();
  EXPECT_FALSE(player->Initialized());
  player->LoadSoundFromMemory("AudioLoop1", Wav("x"));
  player->PlaySoundByName("AudioLoop1");
  player->PumpSoundQueue();
  EXPECT_TRUE(world.started.empty());
  EXPECT_EQ(world.liveStreams, 0);
}

TEST_F(SoundFixture, PlayerFreesItsStreams)
{
  Make();
  player->LoadSoundFromMemory("AudioLoop1", Wav("x"));
  player->LoadSoundFromMemory("AudioLoop2", Wav("y"));
  EXPECT_EQ(world.liveStreams, 2);
  // Also ends the backend, so its pointer must not be used after this.
  player.reset();
  EXPECT_EQ(world.liveStreams, 0);
}

} // namespace

#include "support/DebugNoteCounter.h"
#include "support/RunUntil.h"
#include "widgets/ui/QtSoundBackend.h"

#include <QMediaDevices>

namespace {

// The real output: with an audio device the sound plays out and a missing one is passed over;
// without one the player stays silent and the names wait in its queue. Either way no notice.
TEST(QtSound, PlaysOrStaysSilentWithoutComplaint)
{
  // Created before the player so that notes from its construction count too.
  kxtest::DebugNoteCounter notes;
  const bool device = !QMediaDevices::defaultAudioOutput().isNull();
  VZelDXSound player(nullptr, std::make_unique<QtSoundBackend>());
  EXPECT_EQ(player.Initialized(), device);
  // 800 bytes at 8000 one-byte samples a second; 0x80 is the midpoint of unsigned 8-bit sound, so
  // nothing is heard.
  player.LoadSoundFromMemory("AudioLoop1", Wav(std::string(800, '\x80'))); // a tenth of a second
  player.PlaySoundByName("AudioLoop1");
  player.PlaySoundByName("missing.wav");
  if (device) {
    EXPECT_TRUE(kxtest::RunUntil(
        [&] {
          // Pumping belongs inside the condition, because the second name is taken up only by a
          // pump after the first sound has ended.
          player.PumpSoundQueue();
          return player.QueueLength() == 0;
        },
        5000));
  } else {
    player.PumpSoundQueue();
    EXPECT_EQ(player.QueueLength(), 2u);
  }
  EXPECT_EQ(notes.notes, std::vector<std::string>{});
}

} // namespace
