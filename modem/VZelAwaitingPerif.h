#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelGroupedChanges.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A peripheral that follows the answers to its own commands and tells the changes of its record
// (a VZelGroupedRecord) by group. Awaited names what it awaits; Nothing, and FinalResult (the
// answer line is in, only the final result is left) free the command line for the others.
template <class Awaited, class Record>
class VZelAwaitingPerif : public VZelDECTModemPerif {
public:
  VZelAwaitingPerif(VZelDECTModem* owner, Record& record) : VZelDECTModemPerif(owner), record_(record) {}
  void Detach() override { detached_ = true; }
  bool IsBusy() override { return GetBusy() || waiting_ != Awaited::Nothing; }
  // Answer lines and the final result go to the peripheral within an update of the record; once
  // detached it only lets go of the command line.
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) final
  {
    const int32_t code = Owner()->LastResult();
    if (Line) {
      if (code == -2) JoinedLineFailed();
      if (code != -1 || detached_) return;
      VZelRecordUpdate u(record_);
      AnswerLine(Now, *Line, Final, Handled);
      // A set command has no answer line: a line nobody takes is the next command's, so this one
      // has ended (else the commands after it on a joined line would lose their answers).
      if (!Final && !Handled && AwaitsNoLine() && Line->find_first_not_of("\r\n") != std::string::npos) Final = true;
      return;
    }
    if (detached_) {
      if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
      return;
    }
    VZelRecordUpdate u(record_);
    FinalResult(Now, code, Handled);
    if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
  }

protected:
  // An information line with its CR LF, as the engine's LineReceived gives it.
  virtual void AnswerLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled) = 0;
  // The final result of the claimed command (Code: the engine's LastResult()).
  virtual void FinalResult(uint32_t Now, int32_t Code, bool& Handled) = 0;
  // The command awaited answers with its final result alone (a set command).
  virtual bool AwaitsNoLine() const { return false; }

  void SetWaiting(Awaited state)
  {
    waiting_ = state;
    if (state == Awaited::Nothing || state == Awaited::FinalResult) Owner()->ClearCommandClaim();
  }
  // A joined line failed: its commands are asked again.
  void JoinedLineFailed()
  {
    if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
  }
  // Told only while the owner listens.
  void Fire(size_t group)
  {
    if (!detached_) record_.Changed(group);
  }

  Record& record_;
  bool detached_ = false;
  Awaited waiting_ = Awaited::Nothing;
};
