#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"

// Whether the modem answers: not known, True or False. Wanted True from the start.
class VZelDECTModemPerif_RecordPresent : public VZelRecordB {
public:
  explicit VZelDECTModemPerif_RecordPresent(VZelDECTModem* owner) : VZelRecordB(owner) { SetWantedValue(true); }

  bool Ready = false;    // the modem is established and other peripherals may send
  bool Checking = false; // a presence check is under way
};

// The presence test: follows every command line to its answer. A line without an answer in its
// time stops every peripheral; four in a row mean the modem is lost, and all restart.
class VZelDECTModemPerif_Active : public VZelDECTModemPerif {
public:
  // Where the presence test stands.
  enum class Step : uint8_t {
    AwaitFirst, // a command went out while nothing was known; no answer yet
    Stopped,    // stopped or restarted; nothing known
    Command,    // a command is out, waiting for its final result
    SQuery,     // the command out is an S-register query
    Answered,   // a final result came; waiting AfterResponse
    Idle,       // idle and usable
  };
  static constexpr int kNoAnswerCount = 4;
  static constexpr uint32_t kFirstProbeDelay = 1000;

  VZelDECTModemPerif_Active(VZelDECTModem* owner, VZelDECTModemPerif_RecordPresent& record,
                            TNotifyTristateEvent& changed);

  void Detach() override { detached_ = true; }
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ModemAnswered(uint32_t Now) override;
  void Tick(uint32_t& Now) override;
  // The commands of a line that timed out are given up after the engine's wait: the modem counts
  // as there and usable, as right after the time-out.
  void LineGivenUp() { SetState(Step::Idle); }
  // A command line is out and its final result not yet in, nor its time over.
  bool AwaitingResult() const { return state_ == Step::Command; }
  // Bytes of an earlier command's late answer are coming: the line out is timed from the modem's
  // last byte, since its own answer can only follow them.
  void AnswerArriving()
  {
    if (state_ == Step::Command) answering_ = true;
  }
  void ActivePoll(uint32_t Now) override;
  void DataPoll(uint32_t Now) override { ActivePoll(Now); }
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override;
  bool IsReady() override { return state_ >= Step::SQuery; }
  bool IsBusy() override { return state_ != Step::SQuery && state_ != Step::Idle; }

  Step State() const { return state_; }
  int Countdown() const { return countdown_; }
  bool Lost() const { return lost_; }

private:
  void SetState(Step state);
  void AskRestart();

  VZelDECTModemPerif_RecordPresent& record_;
  TNotifyTristateEvent& changed_;
  Step state_ = Step::Stopped;
  bool channelOpen_ = false;
  uint32_t stamp_ = 0;
  bool answering_ = false; // an information line came for the command out
  int countdown_ = kNoAnswerCount;
  bool lost_ = false;
  bool detached_ = false;
};
