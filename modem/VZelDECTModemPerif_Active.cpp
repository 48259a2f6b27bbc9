/*
 * Tracks whether the modem answers, as a state machine driven by the engine's broadcasts. A
 * command going out starts a wait, an answer moves it to Answered, and Tick leads to Idle after
 * the response pause or when the answer is overdue. SetState keeps the present record, the 'A'
 * marker and the owner in line with the step. Overdue answers use up countdown_; at zero Tick only
 * sets lost_, and the next ActivePoll restarts the peripherals or asks the user first.
 */
#include "modem/VZelDECTModemPerif_Active.h"

#include "comm/VZelCommunicationComponent.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "platform/Clock.h"

#include <cctype>

namespace {

// "S" + number + "?" at the head of the pending commands.
bool IsSRegisterQuery(const std::string& commands)
{
  if (commands.size() < 3 || std::toupper(static_cast<unsigned char>(commands[0])) != 'S') return false;
  size_t i = 1;
  while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i]))) ++i;
  // For "S12?" i stops at 3, on the "?". "S12=1" stops there on "=", and "S=?" stops at 1 without
  // a digit, so both are refused.
  return i > 1 && i < commands.size() && commands[i] == '?';
}

// A bare number and CR LF: the value of an S-register query.
bool IsNumberLine(const std::string& line)
{
  // Demands at least one character before the CR LF, and keeps size() - 2 from wrapping on a
  // shorter line.
  if (line.size() < 3 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
  for (size_t i = 0; i + 2 < line.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  return true;
}

} // namespace

VZelDECTModemPerif_Active::VZelDECTModemPerif_Active(VZelDECTModem* owner, VZelDECTModemPerif_RecordPresent& record,
                                                     TNotifyTristateEvent& changed)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed)
{
  record_.OnChange = [this](VZelRecordB*, Tristate value) {
    if (!detached_) changed_(this, value);
  };
}

void VZelDECTModemPerif_Active::SetState(Step state)
{
  if (state == state_) return;
  // Cleared only on a real change of step, so a new wait begins with no answer under way.
  answering_ = false;
  state_ = state;
  if (state == Step::Stopped) record_.ClearActual();
  else record_.SetActual(state >= Step::Command);
  record_.Ready = state == Step::SQuery || state == Step::Idle;
  const bool checking = state != Step::Stopped && state != Step::Idle;
  if (checking != record_.Checking) {
    record_.Checking = checking;
    if (checking) Owner()->AddMarker('A');
    else Owner()->RemoveMarker('A');
  }
  if (state == Step::Stopped || state == Step::Idle) Owner()->Timeouts().ExtraResponseTime = 0;
  Owner()->IsReadyToGo();
}

void VZelDECTModemPerif_Active::Restart(uint32_t Now)
{
  // The base calls the virtual Stop, so the step is Stopped and lost_ is cleared before the count
  // is refilled.
  VZelDECTModemPerif::Restart(Now);
  record_.ClearActual();
  countdown_ = kNoAnswerCount;
}

void VZelDECTModemPerif_Active::Stop(uint32_t Now)
{
  SetState(Step::Stopped);
  // Makes the next ActivePoll treat an open channel as newly opened, which starts the probe delay
  // again.
  channelOpen_ = false;
  lost_ = false;
  stamp_ = Now;
}

void VZelDECTModemPerif_Active::ModemAnswered(uint32_t Now)
{
  stamp_ = Now;
  SetState(Step::Answered);
}

void VZelDECTModemPerif_Active::TakeCommand(uint32_t Now, std::string& Commands)
{
  switch (state_) {
  case Step::Stopped: SetState(Step::AwaitFirst); break;
  // A further command during the wait restarts its time.
  case Step::Command: stamp_ = Now; break;
  case Step::Answered:
  case Step::Idle:
    if (IsSRegisterQuery(Commands)) {
      // Tick has no timeout for this step, unlike Command.
      SetState(Step::SQuery);
    } else {
      SetState(Step::Command);
      stamp_ = Now;
    }
    break;
  default: break;
  }
}

void VZelDECTModemPerif_Active::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  const int32_t result = Owner()->LastResult();
  if (state_ == Step::Command && result == -1 && Line && Line->find_first_not_of("\r\n") != std::string::npos)
    answering_ = true;
  if (state_ <= Step::SQuery) {
    // A bare number here, such as "013\r\n", is the register's value and not the end of the query,
    // so it must not report the modem as answered.
    const bool sValue = state_ == Step::SQuery && Line && IsNumberLine(*Line);
    if (result != -1 && !sValue) Owner()->NotifyModemAnswered(Now);
    if (result == 9) Owner()->IsReadyToGo();
    countdown_ = kNoAnswerCount;
  } else if (state_ == Step::Answered && result == 9) {
    SetState(Step::Command);
    stamp_ = Now;
  }
}

void VZelDECTModemPerif_Active::Tick(uint32_t& Now)
{
  // Once the answer has begun, the wait counts from the modem's last bytes: a modem still sending is
  // alive, and a long answer on a slow line (a phonebook or message list at 1200 Bd) may outlast the
  // command's own time. An echo alone is no answer.
  const uint32_t heard = Owner()->LastByteReceived();
  // With stamp_ 1000, last byte 4000 and Now 5000 the ages are 4000 and 1000, so the wait counts
  // from the byte. Comparing unsigned ages keeps this right when the tick counter wraps.
  const uint32_t since = answering_ && uint32_t(Now - heard) < uint32_t(Now - stamp_) ? heard : stamp_;
  if (state_ == Step::Command && TimeoutElapsed(since, Owner()->Timeouts().GetAfterCommand(), Now)) {
    Owner()->LineTimedOut(Now);
    if (countdown_ > 0) --countdown_;
    // The count stays at zero, so each further timeout raises the error again until a received
    // line or a restart refills it.
    if (countdown_ == 0) {
      lost_ = true;
      Owner()->RaiseError(VZelDECTModemError_Nothing4Times, "");
    }
    SetState(Step::Idle);
  } else if (state_ == Step::Answered && TimeoutElapsed(stamp_, Owner()->Timeouts().AfterResponse, Now)) {
    SetState(Step::Idle);
  }
}

void VZelDECTModemPerif_Active::ActivePoll(uint32_t Now)
{
  VZelCommunicationComponent* channel = Owner()->GetChannel();
  const bool open = channel && channel->IsOpen();
  if (open && !channelOpen_) {
    channelOpen_ = true;
    SetStartTick(Now);
  } else if (!open) {
    channelOpen_ = false;
  }

  if (lost_) {
    lost_ = false;
    if (Owner()->Options().AutoRestartOnDisconnect) {
      Owner()->RestartPerifs(Now);
      countdown_ = kNoAnswerCount;
    } else {
      AskRestart();
    }
  }

  const VZelDECTModemPerif_RecordDataMode& mode = Owner()->DataMode();
  if (state_ == Step::AwaitFirst && channelOpen_ && (mode.Known() || mode.GetBypass()) && Elapsed(kFirstProbeDelay, Now)) {
    SendLine(Now, "AT");
    // Spaces the probes: while the step stays AwaitFirst, the next "AT" waits another
    // kFirstProbeDelay.
    SetStartTick(Now);
  }
}

void VZelDECTModemPerif_Active::AskRestart()
{
  const std::string text =
      Owner()->GetLanguageText("DeviceReseted", u"Zařízení bylo pravděpodobně odpojeno. Začít od začátku?");
  Owner()->AskAfterPoll(text, [this](bool yes) {
    if (!yes) return;
    // The reply arrives through a callback, possibly well after the poll that asked, so the tick
    // is read afresh.
    Owner()->RestartPerifs(platform::TickCount());
    countdown_ = kNoAnswerCount;
  });
}

std::string VZelDECTModemPerif_Active::GetHint() { return Owner()->GetLanguageText("HintAT", u"(Presence test)"); }
