#pragma once
#include "foundation/ZelUtils.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"

#include <functional>
#include <string>

// The facility locks: no values of its own, only the status of each query handed on.
class VZelModemPerifRecord_Locks : public VZelDECTModemPerifRecord {
public:
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;
  void Clear() {}
  std::function<void(const std::string& status)> OnChange;
};

// Follows "+CLCK" commands that others send (the terminal, for one) and reports the status a query
// returns; sends nothing itself. Busy while a "+CLCK" answer is awaited, so others hold back.
class VZelModemPerif_Locks : public VZelDECTModemPerif {
public:
  // What the peripheral awaits after a "+CLCK" command: the final result of a test or read, the
  // status line of a set (a query) and its result, or only the result once that line is in.
  enum class Awaited : uint8_t { Nothing, TestResult, SetAnswer, ReadResult, FinalResult };
  static constexpr uint32_t kFixedDiallingTime = 2000;
  static constexpr uint32_t kFacilityTime = 10000;

  VZelModemPerif_Locks(VZelDECTModem* owner, TNotifyStringEvent* changed, VZelModemPerifRecord_Locks& record);

  void Detach() override { changed_ = nullptr; }
  void Restart(uint32_t Now) override;
  void AddResponseTime(uint32_t& Budget, std::string& Commands) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override { return "Locks"; }
  bool IsReady() override { return true; }
  bool IsBusy() override { return waitState_ != Awaited::Nothing || GetBusy(); }

  Awaited WaitState() const { return waitState_; }
  // Facility and mode of the last set command; the password is not kept.
  const std::string& Parameters() const { return parameters_; }

private:
  void StatusLine(const std::string& Line, bool& Final, bool& Handled);

  VZelModemPerifRecord_Locks& record_;
  TNotifyStringEvent* changed_;
  Awaited waitState_ = Awaited::Nothing;
  std::string parameters_;
};
