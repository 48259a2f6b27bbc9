#include "controller/ui/TMainModemLink.h"

#include "foundation/ZelLanguage.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModemPerif_CPIN.h"
#include "modem/VZelModem.h"

#include <algorithm>

TMainModemLink::TMainModemLink(QObject* owner, VZelTopDistributor* root, VZelLanguage* language)
    : modem_(std::make_unique<VZelModem>(owner))
{
  modem_->setObjectName("VZelModem1");
  modem_->Language = language;
  modem_->UseMainWindowSettings();
  modem_->SetDistributor(root);
  modem_->Loaded();
}

TMainModemLink::~TMainModemLink() { Detach(); }

void TMainModemLink::Detach()
{
  if (modem_) modem_->SetDistributor(nullptr);
}

bool TMainModemLink::Bypass() { return modem_->DataMode().GetBypass(); }
void TMainModemLink::SetBypass(bool on) { modem_->DataMode().SetBypass(on); }

IModemLink::Activity TMainModemLink::GetActivity()
{
  switch (modem_->GetActivity()) {
  case VZelDECTModemActivity_Off: return Activity::Off;
  case VZelDECTModemActivity_Passive: return Activity::Passive;
  case VZelDECTModemActivity_Active: break;
  }
  return Activity::Active;
}

void TMainModemLink::SetActivity(Activity activity)
{
  modem_->SetActivity(activity == Activity::Off       ? VZelDECTModemActivity_Off
                      : activity == Activity::Passive ? VZelDECTModemActivity_Passive
                                                      : VZelDECTModemActivity_Active);
}

void TMainModemLink::Restart() { modem_->Restart(); }
bool TMainModemLink::IsReadyToGo() { return modem_->IsReadyToGo(); }
void TMainModemLink::SetEscapeGuard(int ms)
{
  if (ms <= 0) return;
  // Twice the guard of quiet before the escape, the guard and half a second for the modem's answer:
  // for 1 s, the waits the engine has by default.
  const uint32_t guard = uint32_t(std::min(ms, 60000));
  modem_->Timeouts().AfterBoot = 2 * guard;
  modem_->Timeouts().AfterPlus3 = guard + 500;
}

void TMainModemLink::SetPreCallTimeout(int ms) { modem_->ModemTimeouts().PreCall = uint32_t(std::max(ms, 0)); }
int TMainModemLink::CallCount() { return modem_->Calls().CallCount(); }

bool TMainModemLink::CallActive(int index)
{
  const VZelModemPerifRecord_Call* call = modem_->Calls().CallByIndex(index);
  return call && call->State() == vzmcsActive;
}

bool TMainModemLink::CallIncoming(int index)
{
  const VZelModemPerifRecord_Call* call = modem_->Calls().CallByIndex(index);
  return call && call->MobileTerminated;
}

bool TMainModemLink::CallWaitsToDial(int index)
{
  const VZelModemPerifRecord_Call* call = modem_->Calls().CallByIndex(index);
  return call && !call->MobileTerminated && call->State() == vzmcsIdle;
}

void TMainModemLink::RequestCallHangup(int index)
{
  if (VZelModemPerifRecord_Call* call = modem_->Calls().CallByIndex(index)) call->RequestCallHangup();
}

void TMainModemLink::DialData(const std::string& number)
{
  VZelModemPerifRecord_Call* call = modem_->Calls().AddCall();
  call->WantedPhone = number;
  call->WantedType = vzmctData;
  call->RequestCallConnect();
}

bool TMainModemLink::SimStopsCalls()
{
  // A command the call needs that the modem left unanswered is not asked again: waiting brings nothing.
  const auto* cpin = modem_->SlotAs<VZelModemPerif_CPIN>(VZelModem::SlotCPIN);
  return (cpin && cpin->Stuck()) || !modem_->NeededUnanswered().empty();
}

uint32_t TMainModemLink::HangUpTime()
{
  // The quiet before "+++", its answer, then "H" (or "+CHUP" after it) with a second for the modem
  // to clear the call.
  const VZelDECTModemTimeouts& t = modem_->Timeouts();
  return t.AfterBoot + t.AfterPlus3 + 2 * t.RawAfterCommand() + 1000;
}

std::string TMainModemLink::NotReadyReason()
{
  // The SIM's state, once known, is the reason whatever else is not ready yet.
  switch (modem_->CommandCPIN().State()) {
  case vzmpCPINNoCard: return "ModemNoSim";
  case vzmpCPINWantPUK:
  case vzmpCPINWantPUK2:
  case vzmpCPINBLOCKED: return "ModemSimPuk";
  case vzmpCPINWantPIN:
  case vzmpCPINWantPIN2:
  case vzmpCPINWantPHPIN: return "ModemSimLocked";
  case vzmpCPIN_Unknown:
  case vzmpCPINReady: break;
  }
  if (modem_->GivesNumericResults()) return "ModemNumericResults";
  // What was not read is not taken for a state: the command that went unanswered is named.
  if (!modem_->NeededUnanswered().empty()) return "ModemCommandUnanswered";
  // A modem that answers is present whatever command is out at the moment (the signal's poll).
  if (modem_->Present().GetActual() != TristateTrue) return "ModemNotReady";
  const std::string unanswered = modem_->UnansweredCommand().empty() ? "ModemNotReady" : "ModemCommandUnanswered";
  if (!modem_->IsPerifReady<VZelModemPerif_Network>()) {
    // The registration the modem reported names the network's state; one never read names nothing.
    switch (modem_->Network().Value) {
    case vzmpNetwork_CREGValueWorking: return "ModemNetworkSearching";
    case vzmpNetwork_CREGValueDenied: return "ModemNetworkDenied";
    case vzmpNetwork_CREGValueNotSearch:
    case vzmpNetwork_CREGValueUnknown: return "ModemNoNetwork";
    case vzmpNetwork_CREGValue_Unknown:
    case vzmpNetwork_CREGValueRegist:
    case vzmpNetwork_CREGValueRoaming: break;
    }
  }
  return unanswered;
}

std::string TMainModemLink::UnansweredCommand()
{
  const std::string& command = modem_->NeededUnanswered().empty() ? modem_->UnansweredCommand() : modem_->NeededUnanswered();
  return command.empty() ? command : "AT" + command;
}
