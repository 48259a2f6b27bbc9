#pragma once
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKXUniversal;

// A device text (8-bit, in the code page of the user-interface language) as wide text; -1 is the
// current language.
std::u16string DeviceTextToWide(const std::string& text, int languageId = -1);

// One live value as the device encodes it. The user's change requests set PendingSet; the engine
// sends them and clears the flag once the device confirms.
class TKxUniversal_Monitoring_Value {
public:
  virtual ~TKxUniversal_Monitoring_Value() = default;
  virtual std::string GetText() const = 0;
  virtual std::string GetAuxText() const { return {}; }
  virtual int GetRaw() const { return 0; }

  bool PendingSet = false;
};

class TKxUniversal_Monitoring_Value_Kx3 : public TKxUniversal_Monitoring_Value {
public:
  // Reads the value from Data at Pos (bytes already consumed), advances Pos; true when it changed.
  virtual bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) = 0;
  // What a set request carries after kind and index.
  virtual std::vector<uint8_t> GetSetData() const = 0;

  bool HasPendingSet() const { return PendingSet; }
  bool TakePendingSet()
  {
    const bool was = PendingSet;
    PendingSet = false;
    return was;
  }
};

class TKxUniversal_Monitoring_DIn : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  explicit TKxUniversal_Monitoring_DIn(uint8_t second = 0) : Second(second) {}
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override { return {0}; }
  std::string GetText() const override { return State ? "1" : "0"; }
  std::string GetAuxText() const override;

  bool State = false;
  uint8_t Second = 0; // 0 not tracked, 1 on, 2 off
};

class TKxUniversal_Monitoring_DOut : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override;
  std::string GetText() const override;
  std::string GetAuxText() const override { return State ? "1" : "0"; }
  void SetOutput(bool V);
  void Pulse();

  bool State = false;
  bool Requested = false;
  bool PulseRequested = false;
  bool Pulsing = false;
};

// A 16-bit reading shown through a format text with offset, scale and base from the description.
class TKxUniversal_Monitoring_Word : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  explicit TKxUniversal_Monitoring_Word(const std::string& description);
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override;
  std::string GetText() const override;
  virtual double ToReal(uint16_t R) const;

  uint16_t Raw = 0;
  std::string Format;
  int Offset = 0;
  double Scale = 1.0;
  double Base = 1.0;
  int Decimals = 0;
};

class TKxUniversal_Monitoring_AInState : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override { return {Level}; }
  std::string GetText() const override;

  uint8_t Level = 0;
};

class TKxUniversal_Monitoring_StringZ : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override;
  std::string GetText() const override { return Text; }

  std::string Text;
};

class TKxUniversal_Monitoring_PString : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override;
  std::string GetText() const override { return Text; }

  std::string Text;
};

class TKxUniversal_Monitoring_DWORD : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  static constexpr uint32_t kMissing = 0x075BCD15;
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override;
  std::string GetText() const override { return std::to_string(Number); }

  uint32_t Number = 0;
};

class TKxUniversal_Monitoring_ROByte : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  static constexpr uint8_t kMissing = 123;
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override { return {Number}; }
  std::string GetText() const override;

  uint8_t Number = 0;
};

// Analog input of protocols 4 and 5: a reading with the device's own two texts.
class TKxUniversal_Monitoring_AIn : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override { return {}; }
  std::string GetText() const override { return Text; }
  std::string GetAuxText() const override { return AuxText; }
  int GetRaw() const override { return Raw; }

  uint16_t Raw = 0;
  std::string AuxText;
  std::string Text;
};

// Analog output of protocols 4 and 5; 4096 is full scale.
class TKxUniversal_Monitoring_AOut : public TKxUniversal_Monitoring_Value_Kx3 {
public:
  bool Decode(size_t& Pos, const std::vector<uint8_t>& Data) override;
  std::vector<uint8_t> GetSetData() const override;
  std::string GetText() const override;
  std::string GetAuxText() const override;
  int GetRaw() const override { return Raw; }
  void SetOutput(int16_t V);

  uint16_t Raw = 0;
  int16_t Requested = 0;
};

// One live-value group of an engine; owns its value object.
class TKxUniversal_Monitoring {
public:
  explicit TKxUniversal_Monitoring(TKXUniversal* engine);
  virtual ~TKxUniversal_Monitoring();
  TKxUniversal_Monitoring(const TKxUniversal_Monitoring&) = delete;
  TKxUniversal_Monitoring& operator=(const TKxUniversal_Monitoring&) = delete;

  TKXUniversal* Engine() const { return engine_; }

  int Age = 0;
  std::string Name;
  std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3> Value;
  platform::TDateTime Stamp = 0;
  uint16_t Code = 0;
  std::vector<TKxUniversal_Monitoring*> Dependencies;

private:
  TKXUniversal* engine_;
};

class TKX6v3_Monitoring : public TKxUniversal_Monitoring {
public:
  using TKxUniversal_Monitoring::TKxUniversal_Monitoring;

  uint8_t Kind = 0;
  int Index = 0;
};

using KxMonitoringList = std::vector<std::unique_ptr<TKxUniversal_Monitoring>>;

// One request of a live-value poll cycle in flight or about to be sent.
// A request slot of a transfer or a poll cycle.
enum class KxSlotState : uint8_t { Free, InFlight, SendAgain };

struct KxMonitorSlot {
  KxSlotState state = KxSlotState::Free;
  uint32_t time = 0;
  uint8_t tag = 0;
  std::vector<uint8_t> setData; // empty for a read request
  uint8_t kind = 255;           // 255: none
  int first = 0;
  int count = 0;
};

// Takes a read reply's values (d: tag, kind, first index, then the values) into the read request in
// flight it answers; decode reads the value of a kind and index at pos and moves pos past it. A
// request answered in part is sent again for the rest.
void TakeMonitorValues(std::vector<KxMonitorSlot>& requests, const std::vector<uint8_t>& d,
                       const std::function<bool(uint8_t kind, int index, size_t& pos)>& decode);
// Requests in flight longer than timeout are sent again.
void ResendOverdueSlots(std::vector<KxMonitorSlot>& requests, uint32_t timeout, uint32_t now);

// Fills the free requests of one poll step: pending sets first, then runs of consecutive values of
// one kind read least recently in this cycle, at most perRequest(kind) values a request. Gives the
// lowest age left: 1 or more once every group has been read in this cycle.
int ScheduleMonitorSlots(KxMonitoringList& groups, std::vector<KxMonitorSlot>& requests,
                         const std::function<int(uint8_t kind)>& perRequest);

// The groups of the system values 0xFF00 to 0xFF0A, none when the description has no such value.
constexpr int kKx3SystemValueCount = 11;
using KxSystemValueRefs = std::array<TKX6v3_Monitoring*, kKx3SystemValueCount>;

// The value object for a protocol 3 type code (none, with a developer note, for unknown codes).
std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3> CreateKx3Value(uint16_t code, const std::string& text);

// Builds the groups of a protocol 3 monitoring description into `groups` (emptied first; numbers
// in the description are big-endian) and records the system value groups.
void ParseKx3Description(TKXUniversal* engine, const std::vector<uint8_t>& description, KxMonitoringList& groups,
                         KxSystemValueRefs& systemValues);

// 16-bit sum of the description as four hexadecimal digits; "XXXX" for an unusable length.
std::string Kx3DescriptionId(const std::vector<uint8_t>& description);
