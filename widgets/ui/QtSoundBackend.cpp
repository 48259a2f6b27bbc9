/*
 * Plays WAV data held in memory on the device that was the default output when Initialise ran.
 * Each stream takes a copy of that device, so Initialise has to come before CreateStream. Load
 * fills a stream, Start plays it from the beginning and Stop ends it.
 */
#include "widgets/ui/QtSoundBackend.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QGuiApplication>
#include <QMediaDevices>

namespace {

class QtSoundStream : public SoundStream {
public:
  explicit QtSoundStream(QAudioDevice device) : device_(std::move(device)) {}
  ~QtSoundStream() override { Stop(); }

  void Load(const WavData& wav) override
  {
    Stop();
    format_.setSampleRate(static_cast<int>(wav.Format.SampleRate));
    format_.setChannelCount(wav.Format.Channels);
    format_.setSampleFormat(wav.Format.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    // Copies the samples, so the stream does not depend on wav afterwards.
    data_ = QByteArray(wav.Pcm.data(), static_cast<qsizetype>(wav.Pcm.size()));
  }
  void Start() override
  {
    Stop();
    if (data_.isEmpty() || !device_.isFormatSupported(format_)) return;
    buffer_.setData(data_);
    if (!buffer_.open(QIODevice::ReadOnly)) return;
    sink_ = std::make_unique<QAudioSink>(device_, format_);
    sink_->start(&buffer_);
  }
  void Stop() override
  {
    if (sink_) {
      sink_->stop();
      sink_.reset();
    }
    // The sink reads from the buffer, so it has to be gone before the buffer closes. Start relies
    // on this close, because an open QBuffer refuses new data.
    buffer_.close();
  }
  // A sink that ran out of data turns idle; one that failed stops.
  bool IsPlaying() const override { return sink_ && sink_->state() == QAudio::ActiveState; }

private:
  QAudioDevice device_;
  QAudioFormat format_;
  QByteArray data_;
  QBuffer buffer_;
  std::unique_ptr<QAudioSink> sink_;
};

} // namespace

bool QtSoundBackend::Initialise()
{
  device_ = QMediaDevices::defaultAudioOutput();
  return !device_.isNull();
}

std::unique_ptr<SoundStream> QtSoundBackend::CreateStream() { return std::make_unique<QtSoundStream>(device_); }

bool QtSoundBackend::ApplicationActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }
