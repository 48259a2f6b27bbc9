// The main window's handlers of its GSM modem component. Apart from TFormMain.cpp: the modem and
// the terminal name their line kinds alike, so no file includes both.
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TMainModemLink.h"
#include "foundation/ZelFormat.h"
#include "modem/VZelModem.h"

namespace {

// "Active" for vzmcsActive.
std::string StateName(VZelModem_CallState state)
{
  std::string name = CallStateName(state);
  return name.starts_with("vzmcs") ? name.substr(5) : name;
}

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

void TFormMain::WireModem()
{
  VZelModem& modem = VZelModem1->Modem();
  modem.OnComTransferData.Set(this, [this](void*, uint32_t, std::string_view data, bool lineBreak,
                                           VZelTerminal_LineType type) {
    const bool received = type == VZelTerminal_ltInLine || type == VZelTerminal_ltInBin;
    if (received && !data.empty() && Controller) Controller->ModemSpoke(data);
    ModemTraffic(data, received, lineBreak);
  });
  modem.OnError.Set(this, [this](VZelDECTModem*, VZelDECTModemError code, const std::string& text) {
    if (code == VZelDECTModemError_GeneralDebugLittle || code == VZelDECTModemError_GeneralDebugMany ||
        code == VZelDECTModemError_GeneralDebugDebug)
      ModemDebugLine(text);
  });
  modem.Changed_DataMode.Set(this, [this](void*, int32_t mode) {
    if (Controller && mode != 1) Controller->ModemDataModeEnded();
  });
  modem.OnIdle.Set(this, [this](void*, uint32_t) {
    if (Controller && VZelModem1->IsReadyToGo()) Controller->StepState();
  });
  modem.Changed_Present.Set(this, [this](void*, Tristate present) {
    if (!Controller) return;
    if (present == TristateFalse) {
      Controller->ModemAbsent();
      Controller->SetMetaState(StateDisconnectingModem);
      Controller->StepState();
    } else if (present == TristateTrue && !VZelModem1->Bypass()) {
      if (TKXUniversal* engine = Controller->GetEngine()) engine->SetActivity(kxuniOff);
    }
  });
  modem.ChangedCall.Set(this, [this](void*, VZelModemPerifRecord_Call* call, const std::string& phone, VZelModem_CallType,
                                     VZelModem_CallState state, int32_t) {
    TerminalLine(TerminalLineKind::ExtraG, "Call to " + phone + ": " + StateName(state));
    if (!Controller) return;
    TKXUniversal* engine = Controller->GetEngine();
    switch (state) {
    case vzmcsActive:
      // A call found up that the run did not dial is hung up, not used.
      if (Controller->HangsUpFoundCall()) {
        Controller->StepState();
        break;
      }
      if (engine) engine->Connect();
      Controller->SetMetaState(StateConnecting_);
      if (engine) engine->SetActivity(kxuniOverModem);
      Controller->StepState();
      break;
    case vzmcsFinished: {
      if (!call) break;
      // A call that rang in from elsewhere and was refused or given up took nothing with it.
      if (call->MobileTerminated && !call->WasActive()) break;
      const bool noCodes = call->CEER.empty() && call->S86 < 0 && call->I11 < 0;
      std::string text;
      const std::string codes = "+CEER=" + call->CEER + "; S86=" + std::to_string(call->S86) +
                                "; I11=" + std::to_string(call->I11);
      switch (call->FinishReason()) {
      case vzmcfLost: text = VUniModule::Text("CallLost", "Telefonické spojení bylo přerušeno."); break;
      case vzmcfBUSY:
        text = noCodes ? VUniModule::Text("CallBusy", "Volaná stanice má obsazeno.")
                       : FormatArgs(VUniModule::Text("CallBusy2", "Volaná stanice má obsazeno (kódy chyb: %1)."),
                                    {TVarRec(codes)});
        break;
      case vzmcfNOCARRIER:
        text = noCodes ? VUniModule::Text("CallNoCarrier", "Volaná stanice je nedostupná.")
                       : FormatArgs(VUniModule::Text("CallNoCarrier2", "Volaná stanice je nedostupná (kódy chyb: %1)."),
                                    {TVarRec(codes)});
        break;
      default: break;
      }
      // A dial that did not connect: an unattended run ends naming the modem's answer.
      std::string failure;
      if (!call->WasActive() && !call->MobileTerminated && call->FinishReason() != vzmcfHangup &&
          call->FinishReason() != vzmcfAbort) {
        failure = DialFailure(*call, phone, text);
        Controller->CallNotConnected(failure);
      }
      // A call that ends under a running engine takes its transfer with it, for this cause. Both
      // run after this announcement: a step may restart the modem, which frees its calls.
      QMetaObject::invokeMethod(
          this,
          [this, text] {
            if (!Controller) return;
            Controller->CallEnded(text);
            if (!text.empty()) Controller->StepState();
          },
          Qt::QueuedConnection);
      // The window's box names a failed dial that has no text of its own too.
      if (text.empty()) text = failure;
      if (text.empty()) break;
      InformationBox(text);
      break;
    }
    case vzmcsFreed:
      if (engine && engine->GetConnState() == ConnStateDisconnected && VZelModem1->CallCount() == 0) {
        // The call found up is gone as asked, or a call that rang in was refused: the run dials its
        // own. Its own call gone ends the attempt.
        if (Controller->GetMetaState() == StateConnectingModem && !Controller->HangsUpFoundCall() && call &&
            !call->MobileTerminated)
          Controller->SetMetaState(StateDisconnectingModem);
        Controller->StepState();
      }
      break;
    default: break;
    }
  });
}
