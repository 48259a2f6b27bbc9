#pragma once
#include "modem/VZelAwaitingPerif.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the operation peripheral awaits: the answer to the read, set or test form of its command;
// once a single answer is in, only the final result.
enum class VZelModemPerifOperation_Awaited : uint8_t {
  Nothing,
  CFUNRead,
  CFUNSet,
  CFUNTest,
  SMSO,
  SMSOTest,
  CCLKRead,
  CCLKSet,
  CCLKTest,
  CALARead,
  CALASet,
  CALATest,
  CALDSet,
  CALDTest,
  CBC,
  CBCTest,
  SBCRead,
  SBCTest,
  EBCARead,
  EBCASet,
  EBCATest,
  CMEERead,
  CMEESet,
  CMEETest,
  FinalResult,
};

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

// One alarm of the modem's list.
struct VZelModemPerif_Operation_Alarm {
  int Kind = 0; // 0 not known, 1 single with text, 2 recurring on week days
  bool Known = false;
  platform::TDateTime Time = -10000; // -10000 no alarm
  std::string Text;
  std::array<uint8_t, 7> Days{}; // days 1 to 7: 0 not known, 1 on, 2 off
  int TextMin = 0, TextMax = 0;  // text length range from the test answer
  bool Seen = false;             // in the last list reading
};

// The battery: status 0 not known, 1 on battery, 2 external power, 3 no battery; level -1 not
// known; maximum from the test answer (0 not known, -1 none); report -1 never reported, 0 reported.
struct VZelModemPerif_Operation_Battery {
  int Status = 0, Level = -1, Maximum = 0, Report = -1;
  void Clear() { Status = 0, Level = -1, Maximum = 0, Report = -1; }
};

// Wanted and actual error-reporting mode, functionality level, clock, alarms and battery.
class VZelModemPerifRecord_Operation : public VZelGroupedRecord {
public:
  static constexpr double kNoClock = -10000;
  enum Group { GroupCFUN, GroupCCLK, GroupCALA, GroupBatt, GroupCMEE, GroupCount };
  static_assert(GroupCount <= kMaxGroups);
  using VZelGroupedRecord::VZelGroupedRecord;

  // Options: tell a fixed-line modem by its refusal of "+CMEE=?"; the groups worked on.
  bool detectFixed = false;
  bool workCCLK = true, workCALA = true, workCFUN = true, workBatt = true;
  VZelModemPerifOperation_CFUNState WantedCFUNState = vzmpOperation_CFUNState_Unknown;
  VZelModemPerifOperation_CMEEValue WantedCMEEValue = vzmpOperation_CMEEValue_Auto;
  // Days from the computer's local time; kNoClock leaves the clock. A restart drops it.
  double WantedCCLKofs = kNoClock;
  // Periods in ms, used as at least 5000.
  uint32_t RepeatCCLK = 300000, RepeatCBC = 120000, RepeatEBCA = 120000;

  // 0 not known, 1 fixed-line, 2 GSM.
  int ModemKind = 0;
  VZelModemPerifOperation_CFUNState CFUN = vzmpOperation_CFUNState_Unknown;
  VZelModemPerifOperation_CMEEValue CMEE = vzmpOperation_CMEEValue_Unknown;
  // Days; kNoClock when an answer could not be read.
  double CCLKofs = 0;
  std::vector<VZelModemPerif_Operation_Alarm> Alarms; // by the modem's alarm number
  VZelModemPerif_Operation_Battery Battery;
  int BatteryReport = -1; // the battery report: -1 not known, 0 off, 1 on

  void Assign(const VZelModemPerifRecord_Operation& other);

  std::function<void()> OnCFUN, OnCCLK, OnCALA, OnBatt;
  std::function<void(int32_t mode)> OnCMEE;

protected:
  void Tell(size_t group) override;
};

// Keeps "+CMEE" and "+CFUN" (or the "^SMSO" switch-off) as wanted, setting only what the modem
// confirmed, tells GSM modems from fixed-line ones, and follows the clock, the alarms and the
// battery when asked to.
class VZelModemPerif_Operation
    : public VZelAwaitingPerif<VZelModemPerifOperation_Awaited, VZelModemPerifRecord_Operation> {
public:
  static constexpr uint32_t kMinRepeat = 5000;

  VZelModemPerif_Operation(VZelDECTModem* owner, VZelModemPerifRecord_Operation& record);

  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  void ActivePoll(uint32_t Now) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  void CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict) override;
  std::string GetHint() override;
  bool IsReady() override;

  // Recomputes what is set: only what the modem confirmed.
  void Recompute();
  bool FixedLine() const { return record_.ModemKind == 1; }
  // Support of a command: 0 not known, 1 works, 2 fails.
  enum Command { CCLK, CALA, CALD, CBC, SBC, EBCA, CommandCount };
  uint8_t Support(Command c) const { return support_[c]; }
  // The clock text "yy/mm/dd,hh:mm:ss" of a local time.
  static std::string ClockText(platform::TDateTime Time);

private:
  using Awaited = VZelModemPerifOperation_Awaited;
  void AnswerLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled) override;
  void FinalResult(uint32_t Now, int32_t Code, bool& Handled) override;
  bool AwaitsNoLine() const override;
  // An answer line without its CR LF.
  void AnswerText(uint32_t Now, const std::string& Text, bool& Final, bool& Handled);
  // Each reads an answer line without its CR LF; true when it was the awaited answer.
  bool FunctionLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool ErrorModeLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool ClockLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool AlarmLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool AlarmDeleteLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool BatteryLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool BatteryReportLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  void ResultOk(uint32_t Now, const std::vector<std::string>& Args);
  void ResultError(uint32_t Now, const std::vector<std::string>& Args, bool& Handled);
  void SetCFUN(VZelModemPerifOperation_CFUNState s);
  void SetCMEE(VZelModemPerifOperation_CMEEValue m);
  void SetClock(double Offset);
  void KindGsm(uint32_t Now);
  void PollClock(uint32_t Now);
  void PollBattery(uint32_t Now);
  VZelModemPerif_Operation_Alarm& AlarmAt(size_t Number);
  void ReadAlarm(const std::vector<std::string>& Items);
  void ReadBattery(const std::vector<std::string>& Items, bool Siemens);
  uint8_t& CfunSupport(VZelModemPerifOperation_CFUNState s) { return cfun_[size_t(s - 1)]; }
  // Index 0: the test (1 done, 2 failed); 1 to 3: modes 0 to 2.
  uint8_t& CmeeSupport(int mode) { return cmee_[size_t(mode + 1)]; }

  std::array<uint8_t, 3> cfun_{};
  std::array<uint8_t, 4> cmee_{};
  std::array<uint8_t, CommandCount> support_{};
  uint8_t smso_ = 0;
  VZelModemPerifOperation_CFUNState effCFUN_ = vzmpOperation_CFUNState_Unknown, sentCFUN_ = vzmpOperation_CFUNState_Unknown;
  VZelModemPerifOperation_CMEEValue effCMEE_ = vzmpOperation_CMEEValue_Unknown, sentCMEE_ = vzmpOperation_CMEEValue_Unknown;
  bool answerLine_ = false;
  std::string sentArgs_;   // of the last "+CCLK=", "+CALA=", "+CALD=", "+CBC=", "^SBC=" or "*EBCA="
  std::string timeZone_;   // of the last clock answer
  uint32_t clockTick_ = 0, batteryTick_ = 0, reportTick_ = 0;
};
