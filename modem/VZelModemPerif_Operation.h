#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum VZelModemPerifOperation_CFUNState {
  vzmpOperation_CFUNState_Unknown,
  vzmpOperation_CFUNStateOff,
  vzmpOperation_CFUNStateOn,
  vzmpOperation_CFUNStateSleep,
};
enum VZelModemPerifOperation_CMEEValue {
  vzmpOperation_CMEEValue_Auto = -2,
  vzmpOperation_CMEEValue_Unknown = -1,
  vzmpOperation_CMEEValue0 = 0,
  vzmpOperation_CMEEValue1 = 1,
  vzmpOperation_CMEEValue2 = 2,
};

// Wanted and actual error-reporting mode and functionality level.
class VZelModemPerifRecord_Operation : public VZelDECTModemPerifRecord {
public:
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  // Options: tell a fixed-line modem by its refusal of "+CMEE=?"; work on the functionality level.
  bool detectFixed = true;
  bool workCFUN = true;
  VZelModemPerifOperation_CFUNState WantedCFUNState = vzmpOperation_CFUNState_Unknown;
  VZelModemPerifOperation_CMEEValue WantedCMEEValue = vzmpOperation_CMEEValue_Auto;

  // 0 not known, 1 fixed-line, 2 GSM.
  int ModemKind = 0;
  VZelModemPerifOperation_CFUNState CFUN = vzmpOperation_CFUNState_Unknown;
  VZelModemPerifOperation_CMEEValue CMEE = vzmpOperation_CMEEValue_Unknown;

  void Assign(const VZelModemPerifRecord_Operation& other);
  std::function<void()> OnCFUN;
  std::function<void(int32_t mode)> OnCMEE;
};

// Keeps "+CMEE" and "+CFUN" (or the "^SMSO" switch-off) as wanted, setting only what the modem
// confirmed, and tells GSM modems from fixed-line ones.
class VZelModemPerif_Operation : public VZelDECTModemPerif {
public:
  static constexpr uint32_t kCFUNTime = 3000;

  VZelModemPerif_Operation(VZelDECTModem* owner, VZelModemPerifRecord_Operation& record);

  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void Detach() override { detached_ = true; }
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  void AddResponseTime(uint32_t& Budget, std::string& Commands) override;
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override;
  bool IsReady() override;
  bool IsBusy() override { return GetBusy() || waiting_ != 0; }

  // Recomputes what is set: only what the modem confirmed.
  void Recompute();
  VZelModemPerifOperation_CFUNState EffectiveCFUN() const { return effCFUN_; }
  VZelModemPerifOperation_CMEEValue EffectiveCMEE() const { return effCMEE_; }
  bool FixedLine() const { return record_.ModemKind == 1; }

private:
  void SetWaiting(uint8_t state);
  void SetCFUN(VZelModemPerifOperation_CFUNState s);
  void SetCMEE(VZelModemPerifOperation_CMEEValue m);
  void KindGsm(uint32_t Now);
  uint8_t& CfunSupport(VZelModemPerifOperation_CFUNState s) { return cfun_[size_t(s - 1)]; }
  // Index 0: the test (1 done, 2 failed); 1 to 3: modes 0 to 2.
  uint8_t& CmeeSupport(int mode) { return cmee_[size_t(mode + 1)]; }

  VZelModemPerifRecord_Operation& record_;
  bool detached_ = false;
  uint8_t waiting_ = 0;
  std::array<uint8_t, 3> cfun_{};
  std::array<uint8_t, 4> cmee_{};
  uint8_t smso_ = 0;
  VZelModemPerifOperation_CFUNState effCFUN_ = vzmpOperation_CFUNState_Unknown, sentCFUN_ = vzmpOperation_CFUNState_Unknown;
  VZelModemPerifOperation_CMEEValue effCMEE_ = vzmpOperation_CMEEValue_Unknown, sentCMEE_ = vzmpOperation_CMEEValue_Unknown;
  bool answerLine_ = false;
};
