#pragma once
#include "modem/VZelModemPerifResults.h"

#include <cstdint>
#include <string>
#include <string_view>

class VZelDECTModem;

// What a peripheral makes of its own command that the modem left unanswered when asked alone.
enum class VZelUnansweredVerdict {
  AskAgain,    // asked again as before
  GoOnWithout, // left out of every line until a restart; the peripheral does without its answer
  Needed,      // left out as well, but nothing that needs its answer can go on
  AsRefused,   // taken as the modem's ERROR to it, and left out as one refused is
};

// One area of the modem (presence, data mode, identity, network ...): it adds its commands to the
// engine's command line, recognises its own commands and answers, and keeps its value record.
// Every operation below is called by one of the engine's broadcasts; the defaults do nothing.
class VZelDECTModemPerif {
public:
  explicit VZelDECTModemPerif(VZelDECTModem* owner) : owner_(owner) {}
  virtual ~VZelDECTModemPerif() = default;
  VZelDECTModemPerif(const VZelDECTModemPerif&) = delete;
  VZelDECTModemPerif& operator=(const VZelDECTModemPerif&) = delete;

  // The modem kind is decided: a GSM modem or a fixed-line modem.
  virtual void ModemKindKnown(uint32_t Now, bool IsGsm) {}
  // Drop event sinks; the owner is going.
  virtual void Detach() {}
  virtual void Restart(uint32_t Now);
  // Second pass after every peripheral has restarted.
  virtual void RestartDone(uint32_t Now) {}
  // Forget what is known of the modem.
  virtual void Stop(uint32_t Now) {}
  virtual void ModemAnswered(uint32_t Now) {}
  // Poll while the data mode is undetermined.
  virtual void ModeUnknownPoll(uint32_t Now) {}
  virtual void Tick(uint32_t& Now) {}
  virtual void PassivePoll(uint32_t Now) {}
  // Adds the response time of an own command at the head of Commands; may remove it.
  virtual void AddResponseTime(uint32_t& Budget, std::string& Commands) {}
  // Adds commands for the next line.
  virtual void ActivePoll(uint32_t Now) {}
  // Line is a received line, or nullptr for the final result of the claimed command (its code is
  // the engine's LastResult()). Final: the line ends the command without a result code; Handled:
  // the peripheral expected this failure.
  virtual void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) {}
  // A sent line that is no AT command line (escapes, data, a bare CR).
  virtual void RawLineSent(uint32_t Now, const std::string& Line) {}
  // Recognises the own command at the head of Commands and removes it.
  virtual void TakeCommand(uint32_t Now, std::string& Commands) {}
  // The modem did not answer the own command that is out, asked alone on its line.
  virtual void CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict) {}
  virtual void DataPoll(uint32_t Now) {}
  virtual void DataReceived(uint32_t Now, std::string_view Data) {}
  virtual void DataSent(uint32_t Now, std::string_view Data) {}
  // The display name, 8-bit in the user-interface code page.
  virtual std::string GetHint() = 0;
  virtual bool IsReadyForUse() { return IsReady(); }
  // Has reached what is wanted of it.
  virtual bool IsReady() = 0;
  // Holds the line for itself; the others must wait.
  virtual bool IsBusy() = 0;
  virtual void CollectDataModeVotes(bool& Unready, bool& WantData)
  {
    if (!IsReady()) Unready = true;
  }
  virtual void SetStartTick(uint32_t Now) { startTick_ = Now; }
  virtual void AfterLoad() {}

  VZelDECTModem* Owner() const { return owner_; }

protected:
  bool AddCommand(const std::string& Command, bool First, bool Last);
  bool SendLine(uint32_t Now, const std::string& Text);
  bool SendRaw(uint32_t Now, const std::string& Text);
  // False while the owner runs its pause test.
  bool GetBusy() const;
  void SetBusy(bool Value);
  bool Elapsed(uint32_t Ms, uint32_t Now) const;
  // The final result of a command: OK to its handler, an error of an own command to the other, and
  // a busy modem or SIM starts the pause after an error.
  template <class Ok, class Error>
  void TakeFinalResult(uint32_t Now, int32_t Code, bool OwnCommand, Ok&& ok, Error&& error)
  {
    if (Code == 0) {
      ok();
    } else if (IsErrorResult(Code) && OwnCommand) {
      error();
    } else if (IsBusyResult(Code) && OwnCommand) {
      SetBusy(true);
      SetStartTick(Now);
    }
  }

private:
  VZelDECTModem* owner_;
  uint32_t startTick_ = 0;
  bool busy_ = false;
};
