#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"
#include "platform/Event.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class VZelModemPerifRecord_Identity;

enum VZelModemPerifCPINState {
  vzmpCPIN_Unknown,
  vzmpCPINNoCard,
  vzmpCPINBLOCKED,
  vzmpCPINWantPIN,
  vzmpCPINWantPIN2,
  vzmpCPINWantPUK,
  vzmpCPINWantPUK2,
  vzmpCPINWantPHPIN,
  vzmpCPINReady,
};

using TNotifyPINEvent = platform::Event<void(void* Sender, VZelModemPerifCPINState Value)>;

// The SIM codes to enter, and a database of codes by ICCID ("pin,pin2,puk,puk2") or IMEI (ph-pin).
class VZelModemPerifRecord_CPIN : public VZelDECTModemPerifRecord {
public:
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  std::string PIN, PIN2, PUK, PUK2, PHPIN;
  const std::vector<std::string>& Database() const { return database_; }
  // Stores the lines and puts the two format comments on top unless comments are there.
  void SetDatabase(std::vector<std::string> lines);
  void Assign(const VZelModemPerifRecord_CPIN& other);

  VZelModemPerifCPINState State() const { return state_; }
  void SetState(VZelModemPerifCPINState value);
  // Without the change announcement (restart).
  void ResetState() { state_ = vzmpCPIN_Unknown; }
  std::function<void()> OnChange;

private:
  std::vector<std::string> database_{"; Line format 1: ICCID=pin,pin2,puk,puk2", "; Line format 2: IMEI=ph-pin"};
  VZelModemPerifCPINState state_ = vzmpCPIN_Unknown;
};

// Follows the SIM lock state and enters stored codes. A code the SIM refused is never sent again
// while it stays the same: the refusals are kept per SIM (by ICCID) across modem restarts, so a
// wrong stored PIN cannot use up the card's attempts.
class VZelModemPerif_CPIN : public VZelDECTModemPerif {
public:
  static constexpr uint32_t kNoCardRepeat = 5000;
  static constexpr uint32_t kWaitingRepeat = 10000;
  enum Kind { kPIN, kPIN2, kPUK, kPUK2, kPHPIN, KindCount };

  VZelModemPerif_CPIN(VZelDECTModem* owner, VZelModemPerifRecord_CPIN& record, TNotifyPINEvent& changed,
                      const VZelModemPerifRecord_Identity& identity);

  void ModemKindKnown(uint32_t Now, bool IsGsm) override;
  void Detach() override { detached_ = true; }
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override;
  bool IsReady() override { return record_.State() == vzmpCPINReady; }
  // What the peripheral awaits: the answer to "+CPIN" or "+CPIN2" in read, code or test form; once
  // the answer line is in, only the final result.
  enum class Awaited : uint8_t { Nothing, StateRead, State2Read, CodeResult, Code2Result, Test, Test2, FinalResult };
  bool IsBusy() override { return GetBusy() || waiting_ != Awaited::Nothing; }

  // The code for a kind: the record's own, else the database's for the SIM (or the modem).
  std::string CodeFor(Kind kind) const;
  // Whether the SIM now in the modem refused this code.
  bool Refused(Kind kind, const std::string& code) const;
  Awaited Waiting() const { return waiting_; }
  // The SIM takes no call and nothing here will change that: no card, a blocked card, or a code
  // asked that is not stored or that the SIM refused.
  bool Stuck() const;

private:
  void SetWaiting(Awaited state);
  void Refuse(Kind kind, const std::string& code);
  void Forget(Kind kind, const std::string& code);
  void AdoptUnkeyedRefusals();
  const std::string& SimKey() const;
  bool QueueCode(Kind kind, const std::string& command, const std::string& second, bool alone);

  VZelModemPerifRecord_CPIN& record_;
  TNotifyPINEvent& changed_;
  const VZelModemPerifRecord_Identity& identity_;
  bool detached_ = false;
  Awaited waiting_ = Awaited::Nothing;
  std::string code1_, code2_;
  uint32_t stateTick_ = 0;
  // Refused codes per ICCID ("" while the SIM's number is not known).
  std::map<std::string, std::array<std::string, KindCount>> refused_;
};
