#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"

#include <functional>
#include <string>
#include <vector>

// The data mode: -100 undetermined, 0 command mode, 1 data mode (a subclass adds its own). While the
// value is v >= 0 the engine's child node v alone takes the traffic. Bypass sets the whole engine
// aside for a device connected straight to the port; the mode then reads 1.
class VZelDECTModemPerif_RecordDataMode : public VZelRecordI {
public:
  explicit VZelDECTModemPerif_RecordDataMode(VZelDECTModem* owner) : VZelRecordI(owner) { WantedValue = 0; }

  int32_t GetActual() const override { return bypass_ ? 1 : actual_; }
  bool Known() const override { return bypass_ || actual_ != kUndetermined; }
  void SetActual(int32_t value) override;
  // Whether a final result confirms the switch to data mode after "O".
  virtual bool AcceptsResult(int32_t Code) const { return Code == 0; }

  bool GetBypass() const { return bypass_; }
  void SetBypass(bool value);
  std::function<void()> BypassHook;

  // Channel settings (as the channel's configuration string) tried in turn while the modem does
  // not answer; "*" or an empty field matches any value.
  std::vector<std::string> CommConfigs;

private:
  bool bypass_ = false;
};

// Follows the mode the line is in, enables the engine's line node or data node accordingly, brings
// an undetermined modem back to command mode (escape, NUL ESC, probing "AT", other channel
// settings) and returns an established call to data mode with "O".
class VZelDECTModemPerif_DataMode : public VZelDECTModemPerif {
public:
  // Where the return to command mode stands.
  enum class Step : uint8_t {
    Nothing,
    Switching,   // a switcher is in the middle of a sequence
    WantCommand, // command mode wanted; waiting for the escape to become possible
    EscapeMay,
    Plus3Sent,
    Plus3Silent,
    SendNulEsc,
    EscSent,
    Probe,
    NextConfig,
    ProbeOut, // a bare "AT" went out
  };
  static constexpr int kMaxOAttempts = 4;

  VZelDECTModemPerif_DataMode(VZelDECTModem* owner, VZelDECTModemPerif_RecordDataMode& record,
                              TNotifyIntegerEvent& changed);

  void Detach() override { detached_ = true; }
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void Tick(uint32_t& Now) override;
  void ModeUnknownPoll(uint32_t Now) override;
  void ActivePoll(uint32_t Now) override { ModeUnknownPoll(Now); }
  void DataPoll(uint32_t Now) override { ModeUnknownPoll(Now); }
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  std::string GetHint() override;
  bool IsReady() override;
  bool IsBusy() override;
  // The data-mode peripheral does not vote on the data mode.
  void CollectDataModeVotes(bool&, bool&) override {}

  // Waits around a "+++": a modem whose guard time (S12) is longer than AfterPlus3 lets the escape
  // pass as data, so every escape left unanswered doubles the wait, up to the longest guard time
  // S12 can hold (255/50 s).
  static constexpr uint32_t kLongestGuard = 5300;
  static constexpr int kEscapeSteps = 3;
  uint32_t EscapeWait(const VZelDECTModemTimeouts& Timeouts) const;
  uint32_t QuietBeforeEscape(const VZelDECTModemTimeouts& Timeouts) const;
  void EscapeUnanswered() { if (silentEscapes_ < kEscapeSteps) ++silentEscapes_; }

  Step State() const { return state_; }
  void SetState(Step state);
  bool ProbeSent = false; // an "AT" probe went out and no other command since

private:
  void ModeChanged(int32_t value);
  void CycleConfig(uint32_t Now);
  void ResetSwitchers();

  VZelDECTModemPerif_RecordDataMode& record_;
  TNotifyIntegerEvent& changed_;
  Step state_ = Step::Nothing;
  bool oTaken_ = false;
  int configIndex_ = -1;
  int attempts_ = 0;
  int oCount_ = 0;
  int silentEscapes_ = 0;
  bool detached_ = false;
};

// Whether the channel configuration `current` matches the entry, field by field.
bool CommConfigMatches(const std::string& entry, const std::string& current);
