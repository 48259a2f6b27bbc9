#pragma once
#include "modem/VZelModem.h"
#include "modem/VZelModemCalls.h"

#include <cstdint>
#include <string>

// Makes the modem's calls follow the call records: learns the call commands the modem supports,
// keeps its call settings, reads its call list, dials after a short check of the command line,
// answers, hangs up, and asks why an outgoing call failed before it finishes the record.
class VZelModemPerif_Calls : public VZelModemPerif {
public:
  // What the peripheral awaits: the answer lines and the final result of its own command, then
  // after a failed dial the cause queries "+CEER" -> "S86?" -> "I11", each first to be asked, then
  // its answer line, then its result.
  enum class Expect : uint8_t {
    Nothing,
    CPASRead,
    CPASTest,
    AnswerResult,
    DialResult,
    HangupResult,
    HangupH1Result,
    CHUPResult,
    CHLDSetResult,
    CHLDTest,
    CLCCList,
    CLCCTest,
    SCNIList,
    SCNITest,
    ECAMTest,
    ECAMRead,
    ECAMSet,
    CRCTest,
    CRCRead,
    CRCSet,
    CLIPTest,
    CLIPRead,
    CLIPSet,
    TestResult, // the test answer is in; only the final result is left
    CEERToAsk,
    CEERAnswer,
    CEERResult,
    S86ToAsk,
    S86Answer,
    S86Result,
    I11ToAsk,
    I11Answer,
    I11Result,
    CausesDone,
  };
  // The check of the command line before a dial: "AT", the "&V" listing, a closing "AT".
  enum class Sweep : uint8_t { Idle, CheckSent, Listing, ReadyToDial };

  VZelModemPerif_Calls(VZelModem* owner, TNotifyCallEvent& changedCall, VZelModemPerifRecord_Calls& calls);

  void Detach() override;
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ModemIdentified(const std::string& Maker, const std::string& Model) override;
  void AddResponseTime(uint32_t& Budget, std::string& Commands) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  void CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict) override;
  void ActivePoll(uint32_t Now) override;
  void Tick(uint32_t& Now) override;
  void RawLineSent(uint32_t Now, const std::string& Line) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  std::string GetHint() override;
  bool IsReady() override;
  bool IsBusy() override { return SweepStep == Sweep::ReadyToDial || ExpectState != Expect::Nothing; }
  void CollectDataModeVotes(bool& Unready, bool& WantData) override;

  void SetExpectState(Expect Value);
  void NameDialAnswer(const std::string& Answer);
  void FinishDialling(VZelModem_CallFinishReason Reason);
  VZelModemPerifRecord_Call* EnsureCall(int32_t Id, int32_t Direction, VZelModem_CallState State,
                                        VZelModem_CallType CallType, const std::string* Phone);
  VZelModemPerifRecord_Call* FindCurrentCall() const;
  void SetSweepStep(Sweep Value) { SweepStep = Value; }

  Expect ExpectState = Expect::Nothing;
  uint8_t CPASSupport = 0, CLCCSupport = 0, SCNISupport = 0, ECAMSupport = 0, CRCSupport = 0, CLIPSupport = 0,
          CHLDSupport = 0, H1Support = 0;
  uint8_t CRCValueSupport[2] = {0, 0}, CLIPValueSupport[2] = {0, 0};
  std::string CHLDList;
  bool HangupJoinable = false;
  bool ListReadOnce = false;
  uint32_t LastListRead = 0;
  // A hang-up the modem refused: the call list is read before the next attempt, which comes no
  // sooner than kHangupRetry after the refusal (the call may have ended meanwhile, a caller given up).
  bool HangupRefused = false, HangupRefusedOnce = false;
  // A hang-up answered NO CARRIER, which the next list read confirms or refutes.
  bool HangupNoCarrier = false;
  uint32_t HangupRefusedTick = 0;
  std::string LastParam;
  Sweep SweepStep = Sweep::Idle;
  uint32_t StepTick = 0;
  bool PagerPrompt = false;
  // The seconds the modem waits for a dialled call to connect (its S7), as its profile listing told
  // them; a dial is given up a little after them.
  uint32_t ConnectWait = kDefaultConnectWait;
  static constexpr uint32_t kDefaultConnectWait = 60; // what GSM modems keep unless set otherwise
  // With the base time of a command and the engine's quiet wait after a time-out, about five seconds.
  static constexpr uint32_t kConnectMargin = 2500;
  uint32_t DialWait() const { return ConnectWait * 1000 + kConnectMargin; }
  // S7 in a line of the profile listing, in upper case ("S07:060", "S7=50"); 0 when it holds none.
  static uint32_t ConnectWaitIn(const std::string& up);
  VZelModem_CallFinishReason PendingFinishReason = vzmcf_None;

  // Every connected call ends with this reason.
  void FinishConnected(VZelModem_CallFinishReason Reason);

private:
  VZelModem& Modem() const { return *static_cast<VZelModem*>(Owner()); }
  void FinishAll(VZelModem_CallFinishReason Reason, bool OutgoingOnly);
  void ConfirmListRead(uint32_t Now);
  void MarkUnconfirmed();
  void ResultReceived(uint32_t Now, int32_t Code, bool& Handled);
  void InfoLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  // The kinds of answer InfoLine takes; true when the line was of the kind.
  bool InfoRing(const std::string& Line, const std::string& up);
  bool InfoCallList(const std::string& Line, bool& Final, bool& Handled);
  bool InfoSiemensCallList(const std::string& Line, bool& Final, bool& Handled);
  bool InfoHoldModes(const std::string& Line, bool& Final, bool& Handled);
  bool InfoActivity(uint32_t Now, const std::string& Line, bool& Final, bool& Handled);
  bool InfoEricssonMode(const std::string& Line, const std::string& up, bool& Final, bool& Handled);
  bool InfoEricssonCall(const std::string& Line, bool& Final, bool& Handled);
  bool InfoSetting(const std::string& Line, const std::string& up, bool& Final, bool& Handled);
  void ResultOk(uint32_t Now);
  void ResultError(bool& Handled);
  void NoteHangupRefused();
  void PollCauseQuery(uint32_t Now);
  bool TakeCauseQuery(const std::string& UpperCommands, std::string& Commands);
  void CauseLine(const std::string& Line, const std::string& Upper, bool& Handled);
  void ProbeSetting(const char* Name, uint8_t Support, const uint8_t ValueSupport[2], int32_t Wanted, int32_t Actual);

  TNotifyCallEvent* changedCall_;
  VZelModemPerifRecord_Calls& calls_;
};

// Whether a number may go into a dial command (DialNumber's rule: not empty, dial characters and
// separators only), so that nothing from a station, the settings or the command line can add a
// command of its own.
bool IsSafeDialString(const std::string& Number);
