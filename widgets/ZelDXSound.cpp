/*
 * Reads PCM WAV data, caches sounds by name and plays them one after another through a
 * SoundBackend. PlaySoundByName queues a name, and PumpSoundQueue takes the front one, finds it in
 * the cache or loads it from the resources, and starts its stream. LoadSoundFromMemory fills the
 * same cache, so a sound loaded there is used instead of the resource of that name. A pump starts
 * at most one sound, so a longer queue needs further pumps. Without an initialised backend nothing
 * plays and queued names stay queued.
 */
#include "widgets/ZelDXSound.h"

#include "foundation/ZelUtils.h"

#include <QFile>
#include <algorithm>
#include <cctype>

namespace {

// Reads n bytes as a little-endian number, highest byte first: bytes 10 27 (hex) give 0x2710. The
// caller must have checked that they lie inside b.
uint32_t Le(std::string_view b, size_t at, int n)
{
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

} // namespace

std::optional<WavData> ParseWav(std::string_view b)
{
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::optional<WavFormat> format;
  size_t at = 12;
  while (b.size() - at >= 8) {
    const std::string_view id = b.substr(at, 4);
    const uint32_t size = Le(b, at + 4, 4);
    at += 8;
    if (size > b.size() - at) return std::nullopt;
    if (id == "fmt ") {
      if (size < 16 || Le(b, at, 2) != 1) return std::nullopt; // PCM only
      WavFormat f;
      f.Channels = static_cast<uint16_t>(Le(b, at + 2, 2));
      f.SampleRate = Le(b, at + 4, 4);
      f.BitsPerSample = static_cast<uint16_t>(Le(b, at + 14, 2));
      if ((f.Channels != 1 && f.Channels != 2) || (f.BitsPerSample != 8 && f.BitsPerSample != 16) ||
          f.SampleRate < 1000 || f.SampleRate > 192000)
        return std::nullopt;
      format = f;
    } else if (id == "data") {
      // The frame size comes from the format, so "fmt " has to stand before "data".
      if (!format) return std::nullopt;
      const size_t frame = size_t(format->Channels) * format->BitsPerSample / 8;
      // An incomplete last frame is cut off: 10 bytes of 16-bit stereo, 4 bytes a frame, keep 8.
      // The first data chunk ends the parse.
      return WavData{*format, std::string(b.substr(at, size - size % frame))};
    }
    at += size + (size & 1);
  }
  return std::nullopt;
}

std::optional<std::string> SoundBackend::ReadResource(const std::string& name) const
{
  QFile file(QStringLiteral(":/sounds/") + QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

std::string SoundResourceName(const std::string& name)
{
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot counts as an extension only after the last slash: "ding.wav" loses it, "a.b/ding" does
  // not.
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

VZelDXSound::VZelDXSound(QObject* owner, std::unique_ptr<SoundBackend> backend)
    : QObject(owner), backend_(std::move(backend))
{
  try {
    initialized_ = backend_ && backend_->Initialise();
  } catch (const std::exception& e) {
    DebugNote(std::string("sound output unavailable: ") + e.what());
    initialized_ = false;
  }
}

VZelDXSound::~VZelDXSound()
{
  for (auto& entry : cache_)
    if (entry->Stream) entry->Stream->Stop();
  // current_ points into cache_, so it is cleared before the entries are freed.
  current_ = nullptr;
  cache_.clear();
}

// The entry stays at its address while the cache grows, because the vector holds pointers to
// entries.
VZelDXSound::CacheEntry* VZelDXSound::FindLast(const std::string& name)
{
  for (auto it = cache_.rbegin(); it != cache_.rend(); ++it)
    if ((*it)->Name == name) return it->get();
  return nullptr;
}

void VZelDXSound::LoadSoundFromMemory(const std::string& name, std::string wav)
{
  CacheEntry* entry = FindLast(name);
  if (!entry) {
    cache_.push_back(std::make_unique<CacheEntry>());
    entry = cache_.back().get();
    entry->Name = name;
  }
  // The previous data goes; a stream still playing it is stopped first.
  if (entry->Stream) entry->Stream->Stop();
  entry->Memory = std::move(wav);
  entry->HasWave = false;
  if (!initialized_) return;
  if (!entry->Stream) entry->Stream = backend_->CreateStream();
  if (!entry->Stream) return;
  if (std::optional<WavData> data = ParseWav(entry->Memory)) {
    entry->Stream->Load(*data);
    entry->HasWave = !data->Pcm.empty();
  } else {
    // The entry itself stays, so playing this name later finds it silent and does not turn to the
    // resources.
    entry->Memory.clear();
  }
}

void VZelDXSound::PlaySoundByName(const std::string& name)
{
  queue_.push_back(name);
  // A name that joins others already waiting starts nothing; it keeps its turn.
  if (queue_.size() == 1) PumpSoundQueue();
}

void VZelDXSound::PumpSoundQueue()
{
  if (queue_.empty() || !initialized_) return;
  if (current_ && current_->Stream && current_->Stream->IsPlaying()) return;
  const std::string head = queue_.front();
  // The name leaves the queue before anything can fail, so a sound that throws cannot block those
  // behind it. While the application is inactive the name is dropped, not kept for later.
  queue_.erase(queue_.begin());
  try {
    if (!backend_->ApplicationActive()) return;
    current_ = FindLast(head);
    if (!current_) {
      // The entry is cached even when its resource is missing or unreadable, so later plays do not
      // read it again.
      cache_.push_back(std::make_unique<CacheEntry>());
      current_ = cache_.back().get();
      current_->Name = head;
      current_->Stream = backend_->CreateStream();
      const std::optional<std::string> file = backend_->ReadResource(SoundResourceName(head));
      const std::optional<WavData> data = file ? ParseWav(*file) : std::nullopt;
      if (data && current_->Stream) {
        current_->Stream->Load(*data);
        current_->HasWave = !data->Pcm.empty();
      }
    }
    if (current_->HasWave && current_->Stream) current_->Stream->Start();
  } catch (const std::exception& e) {
    DebugNote(std::string("sound ") + head + ": " + e.what());
  }
}

#include "moc_ZelDXSound.cpp"
