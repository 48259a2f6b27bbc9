// The controller's part of the modem's reports: a call up, ended or freed, the modem found or lost.
#include "controller/VUniModule.h"
#include "modem/VZelModemCalls.h"

#include "platform/Clock.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace {

// The line of a dial that did not connect: the number, the modem's answer by name and what the
// window tells of it.
std::string DialFailure(const VZelModemPerifRecord_Call& call, const std::string& phone, const std::string& told)
{
  const std::string number = phone.empty() ? call.WantedPhone : phone;
  std::string text =
      call.DialAnswer.empty()
          ? FormatArgs(VUniModule::Text("CallNotConnected", "Hovor na číslo %1 se nespojil."), {TVarRec(number)})
          : FormatArgs(VUniModule::Text("CallNotConnectedAnswer", "Hovor na číslo %1 se nespojil, modem odpověděl %2."),
                       {TVarRec(number), TVarRec(call.DialAnswer)});
  if (!told.empty()) text += " " + told;
  return text;
}

} // namespace

void VUniModule::ModemPresenceChanged(Tristate present)
{
  if (present == TristateFalse) {
    ModemAbsent();
    SetMetaState(StateDisconnectingModem);
    StepState();
  } else if (present == TristateTrue && Services.modem && !Services.modem->Bypass()) {
    if (TKXUniversal* engine = GetEngine()) engine->SetActivity(kxuniOff);
  }
}

void VUniModule::ModemCallActive()
{
  TKXUniversal* engine = GetEngine();
  // A call found up that the run did not dial is hung up, not used.
  if (HangsUpFoundCall()) {
    StepState();
    return;
  }
  if (engine) engine->Connect();
  SetMetaState(StateConnecting_);
  if (engine) engine->SetActivity(kxuniOverModem);
  StepState();
}

std::string VUniModule::ModemCallFinished(const VZelModemPerifRecord_Call* call, const std::string& phone)
{
  if (!call) return {};
  // A call that rang in from elsewhere and was refused or given up took nothing with it.
  if (call->MobileTerminated && !call->WasActive()) return {};
  // A call asked to hang up that went only with the modem's restart: the modem never said it
  // ended, so it may still be up. The hang-up's own notice tells that, once.
  if (call->LostToRestart && call->WantedState == vzmcsFinished) {
    if (GetMetaState() == StateDisconnectingModem) HangUpUnanswered = true;
    return {};
  }
  const bool noCodes = call->CEER.empty() && call->S86 < 0 && call->I11 < 0;
  // A call of the run's own that never connected was not interrupted: it did not connect.
  const bool neverUp = !call->WasActive() && !call->MobileTerminated;
  std::string text;
  const std::string codes = "+CEER=" + call->CEER + "; S86=" + std::to_string(call->S86) +
                            "; I11=" + std::to_string(call->I11);
  switch (call->FinishReason()) {
  case vzmcfLost:
    if (!neverUp) text = Text("CallLost", "Telefonické spojení bylo přerušeno.");
    break;
  case vzmcfBUSY:
    text = noCodes ? Text("CallBusy", "Volaná stanice má obsazeno.")
                   : FormatArgs(Text("CallBusy2", "Volaná stanice má obsazeno (kódy chyb: %1)."), {TVarRec(codes)});
    break;
  case vzmcfNOCARRIER:
    text = noCodes ? Text("CallNoCarrier", "Volaná stanice je nedostupná.")
                   : FormatArgs(Text("CallNoCarrier2", "Volaná stanice je nedostupná (kódy chyb: %1)."),
                                {TVarRec(codes)});
    break;
  default: break;
  }
  // A dial that did not connect: an unattended run ends naming the modem's answer.
  std::string failure;
  if (neverUp && call->FinishReason() != vzmcfHangup && call->FinishReason() != vzmcfAbort) {
    failure = DialFailure(*call, phone, text);
    CallNotConnected(failure);
  }
  // A call that ends under a running engine takes its transfer with it, for this cause. Both
  // run after this announcement: a step may restart the modem, which frees its calls.
  const bool lost = call->FinishReason() == vzmcfLost;
  const bool step = !text.empty() || lost;
  QMetaObject::invokeMethod(
      AskContext.get(),
      [this, text, lost, step] {
        if (lost) FlushDeferredResult(text);
        CallEnded(text);
        if (step) StepState();
      },
      Qt::QueuedConnection);
  // The window's box names a failed dial that has no text of its own too.
  if (text.empty()) text = failure;
  return text;
}

void VUniModule::ModemCallFreed(const VZelModemPerifRecord_Call* call)
{
  TKXUniversal* engine = GetEngine();
  if (engine && engine->GetConnState() == ConnStateDisconnected && Services.modem && Services.modem->CallCount() == 0) {
    // The call found up is gone as asked, or a call that rang in was refused: the run dials its
    // own. Its own call gone ends the attempt.
    if (GetMetaState() == StateConnectingModem && !HangsUpFoundCall() && call && !call->MobileTerminated)
      SetMetaState(StateDisconnectingModem);
    StepState();
  }
}

void VUniModule::CheckModemHangUp()
{
  IModemLink* modem = Services.modem;
  if (GetMetaState() != StateDisconnectingModem || !modem || modem->CallCount() == 0) {
    HangUpArmed = false;
    return;
  }
  const uint32_t now = platform::TickCount();
  if (!HangUpArmed) {
    HangUpArmed = true;
    HangUpSince = now;
  }
  const bool unattended = Services.window && Services.window->Unattended();
  uint32_t bound = ModemHangUpBound;
  if (unattended && RunStarted && RunWatchBound > 0) {
    // What is left of the run's own bound, counted from the hang-up's start; past it, room still for
    // the escape and the hang-up at the modem's own waits.
    const int64_t left = int64_t(RunWatchBound) - int64_t(uint32_t(HangUpSince - RunStart));
    const uint32_t room = std::max(kModemHangUpShortBound, modem->HangUpTime());
    bound = uint32_t(std::clamp<int64_t>(left, std::min(room, ModemHangUpBound), ModemHangUpBound));
  }
  if (!TimeoutElapsed(HangUpSince, bound, now)) return;
  HangUpNotConfirmed();
  StepState();
}

void VUniModule::HangUpNotConfirmed()
{
  Log("Modem did not hang up, dropping the line");
  HangUpArmed = HangUpUnanswered = false;
  // A run that had its result is told apart: the device holds what it was given, the call may not
  // have ended. A failed run has said why already.
  const bool unattended = Services.window && Services.window->Unattended();
  const std::string notice =
      Text("ModemNotHungUp", "Modem hovor nezavěsil; program shodil signál DTR a zavřel port: ověřte, že hovor skončil.");
  if (!unattended) {
    ShowText(notice, 16);
  } else if (!HeldRunLine.empty()) {
    ShowText(std::exchange(HeldRunLine, {}) + " " + notice, 16);
    EndUnattended(ExitFailure);
  } else if (ExitGiven && GivenExitCode == ExitSuccess) {
    std::string line = notice;
    if (RequestedWrite) line.append(1, ' ').append(Text("WriteWhole", "Zařízení potvrdilo každý bajt konfigurace: drží ji celou."));
    ShowText(line, 16);
    GivenExitCode = ExitFailure;
    Services.window->SetExitCode(ExitFailure);
  }
  // DTR goes before any other close of the port can take the line without it.
  if (Services.window) Services.window->DropModemLine();
  // The calls the modem's restart takes are lost to the program, not news of this hang-up.
  SetMetaState(StateDiscon);
  StopModem();
  if (TKXUniversal* engine = GetEngine()) engine->Disconnect(true);
}
