// The main window's handlers of its GSM modem component. Apart from TFormMain.cpp: the modem and
// the terminal name their line kinds alike, so no file includes both.
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TMainModemLink.h"
#include "foundation/ZelFormat.h"
#include "modem/VZelModem.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"

namespace {

// "Active" for vzmcsActive.
std::string StateName(VZelModem_CallState state)
{
  // substr(5) drops the five letters of "vzmcs"; a name without that prefix comes back whole.
  std::string name = CallStateName(state);
  return name.starts_with("vzmcs") ? name.substr(5) : name;
}

} // namespace

// Connects the modem's events to this window and to Controller. The handlers test Controller when
// an event arrives, not here, so call lines and traffic still show while there is none.
void TFormMain::WireModem()
{
  VZelModem& modem = VZelModem1->Modem();
  modem.OnComTransferData.Set(this, [this](void*, uint32_t, std::string_view data, bool lineBreak,
                                           VZelTerminal_LineType type) {
    // Text and binary input both count as received. A type that is neither input nor output goes
    // to ModemTraffic as not received and never reaches Controller.
    const bool received = type == VZelTerminal_ltInLine || type == VZelTerminal_ltInBin;
    if (!data.empty() && Controller) {
      if (received) Controller->ModemSpoke(data);
      else if (type == VZelTerminal_ltOutLine || type == VZelTerminal_ltOutBin) Controller->ModemSent(data);
    }
    // Runs for empty data too, so a bare line break still gets through.
    ModemTraffic(data, received, lineBreak);
  });
  modem.OnError.Set(this, [this](VZelDECTModem*, VZelDECTModemError code, const std::string& text) {
    if (code == VZelDECTModemError_GeneralDebugLittle || code == VZelDECTModemError_GeneralDebugMany ||
        code == VZelDECTModemError_GeneralDebugDebug)
      ModemDebugLine(text);
  });
  modem.Changed_DataMode.Set(this, [this](void*, int32_t mode) {
    // Mode 1 is the one value that does not end data mode here.
    if (Controller && mode != 1) Controller->ModemDataModeEnded();
  });
  modem.OnIdle.Set(this, [this](void*, uint32_t) {
    // Readiness is asked anew at each idle event; StepState waits for a later one if the modem is
    // busy.
    if (Controller && VZelModem1->IsReadyToGo()) Controller->StepState();
  });
  modem.Changed_Present.Set(this, [this](void*, Tristate present) {
    if (Controller) Controller->ModemPresenceChanged(present);
  });
  modem.ChangedCall.Set(this, [this](void*, VZelModemPerifRecord_Call* call, const std::string& phone, VZelModem_CallType,
                                     VZelModem_CallState state, int32_t) {
    // Written before the Controller test, so the state is logged either way.
    TerminalLine(TerminalLineKind::ExtraG, "Call to " + phone + ": " + StateName(state));
    if (!Controller) return;
    switch (state) {
    // An incoming call (MobileTerminated) leaves the label alone, even while the controller is
    // connecting.
    case vzmcsDialing:
      // The dial may take the modem's whole connect wait: the window says what it waits for.
      if (Controller->GetMetaState() == StateConnectingModem && !call->MobileTerminated)
        SetConnectionLabel(FormatArgs(VUniModule::Text("CommPortDialling", "Vytáčím číslo %1"),
                                      {platform::QuotedText(platform::UiToQString(phone))}));
      break;
    case vzmcsActive: Controller->ModemCallActive(); break;
    case vzmcsFinished: {
      // An empty text means there is nothing to tell the user.
      const std::string text = Controller->ModemCallFinished(call, phone);
      if (!text.empty()) InformationBox(text);
      break;
    }
    case vzmcsFreed: Controller->ModemCallFreed(call); break;
    default: break;
    }
  });
}
