#pragma once
#include "widgets/ZelDXSound.h"

#include <QAudioDevice>

// Sound output through Qt Multimedia, playing WAV data from memory. Without an audio device the
// player stays silent.
class QtSoundBackend : public SoundBackend {
public:
  bool Initialise() override;
  std::unique_ptr<SoundStream> CreateStream() override;
  bool ApplicationActive() const override;

private:
  QAudioDevice device_;
};
