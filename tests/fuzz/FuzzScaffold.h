#pragma once
// What the fuzz targets share: the input as text, the check that stops a run, silent developer
// notices, a settings root with an image for the model's readers, and a line with a stepping clock
// for the engines that read from one.
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"
#include "platform/Clock.h"
#include "platform/DebugNote.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

using Input = std::string_view;
inline Input Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A file edited by records of a two-byte position, a count of bytes cut there and a count of bytes put
// in, then those bytes.
inline std::string Edited(std::string file, Input edits)
{
  while (edits.size() >= 4) {
    const size_t at = (uint8_t(edits[0]) | uint8_t(edits[1]) << 8) % (file.size() + 1);
    const size_t cut = uint8_t(edits[2]);
    const size_t put = std::min<size_t>(uint8_t(edits[3]), edits.size() - 4);
    file.replace(at, cut, edits.substr(4, put));
    edits.remove_prefix(4 + put);
  }
  return file;
}

// A broken promise of the code under test: the fuzzer keeps the input.
inline void Check(bool ok)
{
  if (!ok) __builtin_trap();
}

// Developer notices are expected on hostile input; writing each one out would cost more than the run.
struct QuietNotes {
  QuietNotes() { previous = SetDebugNoteHook([](const std::string&) {}); }
  ~QuietNotes() { SetDebugNoteHook(previous); }
  QuietNotes(const QuietNotes&) = delete;
  QuietNotes& operator=(const QuietNotes&) = delete;
  DebugNoteHook previous;
};

// A settings root and an image of memorySize bytes, with the services the model asks for while it
// reads and lays out; the nodes a target adds must go before the rig does.
class ModelRig : public IUniModule {
public:
  explicit ModelRig(int memorySize) { image.SetMemorySize(memorySize); }
  ModelRig(const ModelRig&) = delete;
  ModelRig& operator=(const ModelRig&) = delete;

  std::string DeviceName(uint32_t typeCode, const std::string&, uint16_t) override { return DeviceTypeText(typeCode); }
  void FixLoadedIdentity(VConfigByteArray_EEPROMid_&) override {}
  int Createeep(uint32_t, const std::string&, int, int, int, QIODevice*) override { return 0; }
  IPluggedMemoryMap* CurrentModule() override { return nullptr; }
  VSettingTop* SettingsRoot() override { return &root; }
  VSettingVarByteArray* InternationalPrefix() override { return nullptr; }

  // The first bytes of the image's showing copy, as a device would hold them.
  void Show(std::string_view bytes)
  {
    for (size_t i = 0; i < bytes.size() && i < size_t(image.GetMemorySize()); ++i)
      image.setShowingByte(int(i), uint8_t(bytes[i]));
  }

private:
  // Installed before the settings are made and taken back after they are gone.
  struct Installed {
    explicit Installed(IUniModule* controller) : previous(SetModelServices({nullptr, nullptr, controller})) {}
    ~Installed() { SetModelServices(previous); }
    ModelServices previous;
  } installed_{this};

public:
  VSettingTop root;
  VConfigByteArray image;
};

// A clock that moves only when told; the tick counter wraps during a run.
class StepClock : public platform::ClockSource {
public:
  uint32_t Tick() override { return tick; }
  platform::TDateTime LocalNow() override { return 46000.5; }
  platform::TDateTime UtcNow() override { return 46000.5; }
  uint32_t tick = 0xFFFF0000u;
};

// Saving stamps the device clock fields with the PC clock, so two saves a second apart differ; the
// targets that compare saves hold the date still while ticks keep running.
class StillDate : public platform::ClockSource {
public:
  StillDate() { platform::SetClockSource(this); }
  ~StillDate() override { platform::SetClockSource(nullptr); }
  StillDate(const StillDate&) = delete;
  StillDate& operator=(const StillDate&) = delete;
  uint32_t Tick() override { return tick_ += 10; }
  platform::TDateTime LocalNow() override { return 46000.5; }
  platform::TDateTime UtcNow() override { return 46000.5; }

private:
  uint32_t tick_ = 0;
};

// A fake line under a distributor, its clock stepped by the rig.
class LineRig {
public:
  explicit LineRig(bool open = true)
  {
    platform::SetClockSource(&clock_);
    if (open) line.Open();
    else line.SetSendWhileClosed(true);
    root.SetComHandler(&line);
  }
  ~LineRig()
  {
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    platform::SetClockSource(nullptr);
  }
  LineRig(const LineRig&) = delete;
  LineRig& operator=(const LineRig&) = delete;

  void Tick(uint32_t ms)
  {
    clock_.tick += ms;
    root.TimerTick();
  }
  // Chunks end at each 0xFF byte; with timed, the byte after it says how long the line then stays
  // quiet (in steps of 20 ms), else one tick passes.
  void Feed(std::string_view bytes, bool timed)
  {
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
      if (i < bytes.size() && uint8_t(bytes[i]) != 0xFF) continue;
      line.Receive(bytes.substr(start, i - start));
      const uint32_t quiet = timed && i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) * 20u : 10u;
      for (uint32_t t = 0; t < quiet; t += 10) Tick(10);
      start = i + 1;
    }
  }

  FakeCommChannel line;
  VZelTopDistributor root;

private:
  StepClock clock_;
};

} // namespace fuzz
