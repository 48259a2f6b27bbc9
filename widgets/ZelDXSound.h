#pragma once
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// PCM sound data taken from a WAV file.
struct WavFormat {
  uint32_t SampleRate = 0;
  uint16_t BitsPerSample = 0;
  uint16_t Channels = 0;
  bool operator==(const WavFormat&) const = default;
};
struct WavData {
  WavFormat Format;
  std::string Pcm;
};
// A RIFF/WAVE file of uncompressed PCM (8 or 16 bits, 1 or 2 channels); nullopt for anything else.
std::optional<WavData> ParseWav(std::string_view bytes);

// One playable buffer of the sound output.
class SoundStream {
public:
  virtual ~SoundStream() = default;
  // Replaces the sound data and its format; the stream is stopped first.
  virtual void Load(const WavData& wav) = 0;
  // From the start of the data.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
};

// The sound output the player stands on, and what it asks of the platform.
class SoundBackend {
public:
  virtual ~SoundBackend() = default;
  // False when there is no sound device or library: the player then stays silent.
  virtual bool Initialise() = 0;
  virtual std::unique_ptr<SoundStream> CreateStream() = 0;
  // Sounds play only while the program is the active application.
  virtual bool ApplicationActive() const = 0;
  // A WAV file carried in the program, by upper-case name without extension (":/sounds/<NAME>").
  virtual std::optional<std::string> ReadResource(const std::string& name) const;
};

// The sound player: a cache of named sounds and a queue that plays them one after the other. The
// main window's poll pumps the queue.
class VZelDXSound : public QObject {
  Q_OBJECT
public:
  VZelDXSound(QObject* owner, std::unique_ptr<SoundBackend> backend);
  ~VZelDXSound() override;

  // Caches `wav` (a WAV file in memory, owned by the cache from here on) under `name`, replacing
  // the data of the last entry of that name. Broken data leaves the entry silent.
  void LoadSoundFromMemory(const std::string& name, std::string wav);
  // Queues the name; when it is the only one, it starts at once.
  void PlaySoundByName(const std::string& name);
  // Starts the next queued sound once the current one has stopped.
  void PumpSoundQueue();

  bool Initialized() const { return initialized_; }
  size_t QueueLength() const { return queue_.size(); }

private:
  struct CacheEntry {
    std::string Name;
    std::string Memory; // the WAV file as handed over (memory sounds)
    bool HasWave = false; // the stream holds sound data
    std::unique_ptr<SoundStream> Stream;
  };
  CacheEntry* FindLast(const std::string& name);

  std::unique_ptr<SoundBackend> backend_;
  bool initialized_ = false;
  std::vector<std::string> queue_;
  std::vector<std::unique_ptr<CacheEntry>> cache_;
  CacheEntry* current_ = nullptr;
};

// The resource name of a sound: without extension, upper case.
std::string SoundResourceName(const std::string& name);
