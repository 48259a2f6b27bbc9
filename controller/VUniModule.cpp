// The controller's life, its engine and its meta-state machine.
#include "controller/VUniModule.h"

#include "comm/VZelCommunicationComponent.h"
#include "controller/DialRefusal.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/VConfigByteArray.h"
#include "model/VEepSetting.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"
#include "platform/Clock.h"
#include "platform/DebugNote.h"
#include "platform/MessageBox.h"
#include "platform/QuotedCharacters.h"
#include "platform/Questions.h"
#include "platform/UiText.h"
#include "protocol/Kx6v2.h"
#include "protocol/Kx6v3.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxDetect.h"

#include <algorithm>
#include <QPointer>
#include <utility>

int LoadingDepth = 0;

namespace {

constexpr const char* kOptionsProject = "Options\\Project";
constexpr const char* kOptionsDevices = "Options\\Devices";
constexpr const char* kOptionsGeneral = "Options\\General";
constexpr const char* kModulePrefix = "VPluggedMemoryMap";

} // namespace

const char* MetaStateName(TMetaState state)
{
  static const char* const names[] = {"StateNormal",  "StateWork",           "StateDisconnecting_",
                                      "StateDisconnectingModem", "StateConnecting_", "StateConnectingModem",
                                      "StateNo",      "StateDiscon",         "StateDeleting",
                                      "StateDeleted"};
  return state <= StateDeleted ? names[state] : "?";
}

std::string VUniModule::Text(const std::string& key, const char* defaultUtf8)
{
  const std::string def = VZelLanguage::WideToStr(Utf8ToWide(defaultUtf8), -1);
  IMainWindow* w = GetModelServices().mainWindow;
  ITextLookup* lang = w ? w->Language() : nullptr;
  return lang ? lang->GetText("Texts", key, def) : def;
}

VUniModule::VUniModule(VZelCommunicationComponent* comm, const ControllerServices& services,
                       std::vector<ModuleClass> classes)
    : Comm(comm), Services(services), AskContext(std::make_unique<QObject>()), Classes(classes)
{
  ModelServices model = GetModelServices();
  model.controller = this;
  SetModelServices(model);

  MetaState = StateDiscon;
  CurrentIndex = -1;
  for (const ModuleClass& c : classes) {
    std::string name = c.name;
    if (name.rfind(kModulePrefix, 0) == 0) name.erase(0, std::string(kModulePrefix).size());
    const int enabled = Services.window ? Services.window->ReadMachineOrUserInteger(kOptionsDevices, name, 0) : 0;
    Modules.push_back(c.create(*this, enabled, 0));
  }
  if (Services.window) Services.window->FillNewConfigurationMenu(BuildNewConfigurationMenu());

  // A port known to answer at its first speeds need not be searched at all of them twice.
  const int searchSeconds = Services.window ? Services.window->ReadMachineOrUserInteger(kOptionsGeneral, "PortSearchBound", 0) : 0;
  if (searchSeconds > 0) PortSearchBound = uint32_t(std::min(searchSeconds, 86400)) * 1000;

  Image = std::make_unique<VConfigByteArray>();
  Settings = std::make_unique<VSettingTop>();
  Xml = VZelXmlNode::CreateDocument("EEPROMmap");
  Xml->AddChild("information");
  SetEngine(new TKxDetect(nullptr, Comm));

  ReportedType = 0xFFFFFF;
  ReportedMajor = ReportedMinor = 0;

  InternationalPrefix_ = std::make_unique<VSettingVarByteArray>();
  const std::string def = DefaultInternationalPrefix(Services.window ? Services.window->LocaleCountryCode() : "");
  InternationalPrefix_->SetValue(
      Services.window ? Services.window->ReadString(kOptionsProject, "InternationalPrefix", def) : def);
  InternationalPrefix_->RequestAccept();
}

VUniModule::~VUniModule()
{
  AskContext.reset();  // questions not yet asked go with it
  if (!Modules.empty()) FreeModules();
  // The settings and the registered layout nodes leave the image's root group as they go, so they
  // go before the image.
  Settings.reset();
  while (!EepSettings.empty()) EepSettings.pop_back();
  Image.reset();
  Xml.reset();
  InternationalPrefix_.reset();
  SetEngine(nullptr);
  ModelServices model = GetModelServices();
  if (model.controller == this) {
    model.controller = nullptr;
    SetModelServices(model);
  }
}

void VUniModule::SaveSettings()
{
  if (Services.window)
    Services.window->WriteString(kOptionsProject, "InternationalPrefix", InternationalPrefix_->GetBytes());
}

VPluggedMemoryMap* VUniModule::CurrentModule()
{
  return CurrentIndex >= 0 && CurrentIndex < int(Modules.size()) ? Modules[size_t(CurrentIndex)].get() : nullptr;
}

VPluggedMemoryMap* VUniModule::Module(int index) const
{
  return index >= 0 && index < int(Modules.size()) ? Modules[size_t(index)].get() : nullptr;
}

void VUniModule::FreeModules()
{
  if (VPluggedMemoryMap* m = CurrentModule()) m->Teardown();
  CurrentIndex = -1;
  while (!Modules.empty()) Modules.pop_back();
}

bool VUniModule::IsDetector(const TKXUniversal* engine) const { return qobject_cast<const TKxDetect*>(engine); }

bool VUniModule::Busy() const
{
  if (!Engine) return false;
  const TConnState s = Engine->GetConnState();
  return s == ConnStateDisconnecting || s == ConnStateConnecting || s == ConnStateWorking;
}

bool VUniModule::DirectLine() const { return !Services.modem || Services.modem->Bypass(); }

void VUniModule::Log(const std::string& line)
{
  if (Services.window) Services.window->TerminalLine(TerminalLineKind::ExtraG, line);
}

void VUniModule::StopModem()
{
  if (!Services.modem) return;
  Services.modem->SetActivity(IModemLink::Activity::Passive);
  Services.modem->Restart();
}

void VUniModule::HangUpCalls()
{
  if (!Services.modem) return;
  for (int i = 0; i < Services.modem->CallCount(); ++i) Services.modem->RequestCallHangup(i);
}

void VUniModule::ChangeMonitoring(bool structure)
{
  if (Services.window) Services.window->ChangeMonitoring(Engine, structure, nullptr);
}

void VUniModule::Start()
{
  StepState();
  ApplyMemorySize(false, -1);
}

void VUniModule::ApplyMemorySize(bool withEngine, int eepromSize)
{
  int size = eepromSize;
  if (size < 0) size = withEngine ? Image->GetMemorySize() : 2048;
  if (size != Image->GetMemorySize()) Image->SetMemorySize(size);
}

// ---------------------------------------------------------------------------------------------
// Engine change

void VUniModule::SetEngine(TKXUniversal* engine)
{
  if (Services.window) Services.window->MonitoringEngine(nullptr);
  TKXUniversal* old = Engine;
  if (old && engine) engine->Assign(old);
  if (auto* detector = qobject_cast<TKxDetect*>(engine)) detector->SearchBound = PortSearchBound;
  if (old) {
    UnwireEngine(old);
    TKXUniversal::Release(old);
  }
  Engine = engine;
  DisconnectedAtLastTick = nullptr;
  if (!engine) return;
  RunStep(engine->metaObject()->className());
  if (Services.window) {
    Services.window->MonitoringEngine(engine);
    engine->SetDistributor(Services.window->RootDistributor());
    engine->Language = Services.window->EngineLanguage();
  }
  engine->Channel = Comm;
  engine->LanguageSection = "KXProtocol";
  WireEngine(engine);
  ChangeMonitoring(true);
}

void VUniModule::WireEngine(TKXUniversal* e)
{
  e->OnConnStateChanged.Set(this, [this](TKXUniversal*, TConnState) { StepState(); });
  e->OnScriptNotifyConnect.Set(this, [this](TKXUniversal* sender, TConnState s) {
    if (s == ConnStateConnecting) StepState();
    else if (s == ConnStateDisconnected && IsDetector(sender)) SearchFailed();
  });
  e->OnDeviceChanged.Set(this, [this](TKXUniversal*, uint32_t d, const std::string& o, uint16_t v) {
    DeviceChanged(d, o, v);
  });
  e->OnDeviceTypeKnown.Set(this, [this](TKXUniversal* s, int size) { DeviceTypeKnown(s, size); });
  e->OnChangeProgress.Set(this, [this](TKXUniversal*) { ProgressChanged(); });
  e->OnDebug.Set(this, [this](TKXUniversal*, int sev, const std::string& s) { EngineDebug(sev, s); });
  e->OnChangeMonitoring.Set(this, [this](TKXUniversal* s, bool structure, TKxUniversal_Monitoring* g) {
    if (Services.window) Services.window->ChangeMonitoring(s, structure, g);
  });
  e->OnError.Set(this, [this](TKXUniversal*, int& sev, const std::string& key, const KxErrorParams& p) {
    EngineError(sev, key, p);
  });
  if (IsDetector(e)) return;
  e->OnScriptNotifyRead.Set(this, [this](TKXUniversal*, TScriptState s) { ReadFinished(s); });
  e->OnScriptNotifyWrite.Set(this, [this](TKXUniversal*, TScriptState s) { WriteFinished(s); });
  if (auto* image = qobject_cast<TKXImageEngine*>(e)) {
    image->OnGetMirrorByte = [this](int a) { return GetMirrorByte(a); };
    image->OnSetMirrorByte = [this](int a, uint8_t v, uint8_t c) { SetMirrorByte(a, v, c); };
    image->OnGetShowingByte = [this](int a) { return GetShowingByte(a); };
    image->OnGetActionMask = [this](int a) { return GetActionMask(a); };
  }
  if (auto* v4 = qobject_cast<TKX7v4*>(e))
    v4->OnGetPassword.Set(this, [this, v4](TKXUniversal*, int, std::string& pw, Tristate& prev) { GetPassword(v4, pw, prev); });
}

void VUniModule::UnwireEngine(TKXUniversal* e)
{
  // A released engine may still be inside a handler; it must not reach this controller any more.
  e->OnConnStateChanged.Clear();
  e->OnScriptNotifyConnect.Clear();
  e->OnDeviceChanged.Clear();
  e->OnDeviceTypeKnown.Clear();
  e->OnChangeProgress.Clear();
  e->OnDebug.Clear();
  e->OnChangeMonitoring.Clear();
  e->OnScriptNotifyRead.Clear();
  e->OnScriptNotifyWrite.Clear();
  e->OnError.Clear();
  if (auto* image = qobject_cast<TKXImageEngine*>(e)) {
    image->OnGetMirrorByte = nullptr;
    image->OnSetMirrorByte = nullptr;
    image->OnGetShowingByte = nullptr;
    image->OnGetActionMask = nullptr;
  }
  if (auto* v4 = qobject_cast<TKX7v4*>(e)) v4->OnGetPassword.Clear();
}

// ---------------------------------------------------------------------------------------------
// Meta-state

void VUniModule::StepState()
{
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  } guard(StepDepth);
  if (!Engine) return;

  // 2
  if (MetaState == StateWork && !Busy() && Engine->GetConnState() == ConnStateDisconnected && !ConnectAgain())
    MetaState = DirectLine() ? StateDisconnecting_ : StateDisconnectingModem;
  // 3
  if (MetaState == StateNormal && Engine->GetConnState() == ConnStateConnecting) MetaState = StateConnecting_;
  StepConnectEnded();   // 4
  StepDisconnecting();  // 5
  StepModemHangUp();    // 6
  StepConnectingLine(); // 7
  // 8; a dial prompt that ended the call has run the step again.
  if (!StepDialling()) return;
  StepWorkState();        // 9
  StepChannelAndResult(); // 10
  ShowStepState();        // 11-14
}

void VUniModule::StepConnectEnded()
{
  IModemLink* modem = Services.modem;
  if (MetaState == StateConnecting_) {
    if (Engine->GetConnState() == ConnStateDisconnecting) {
      Log("Cancel direct connect");
      if (!IsDetector(Engine)) {
        Engine->Disconnect(true);
        MetaState = StateDisconnecting_;
      } else if (!DirectLine()) {
        Engine->Disconnect(true);
        MetaState = StateDisconnecting_;
        ShowFailure(Text("CallNoRemoteResponse", "CallNoRemoteResponse"), 16);
      }
    } else if (Engine->GetConnState() == ConnStateDisconnected) {
      Log("Direct connect failed");
      if (modem) modem->SetActivity(IModemLink::Activity::Passive);
      // A modem that is not known as a GSM modem cannot carry the call an unattended run needs.
      std::string phone;
      if (IsDetector(Engine) && static_cast<TKxDetect*>(Engine)->UnknownModemSeen && Services.window &&
          Services.window->Unattended() && Services.window->CommandLineValue("/PHONE=", phone)) {
        ShowFailure(Text("ModemUnknown", "ModemUnknown"), 16);
        Engine->Disconnect(true);
        MetaState = StateDiscon;
      }
    }
  }
}

void VUniModule::StepDisconnecting()
{
  // The press remembered while the last connection wound down: an engine that carried on by itself
  // (a reconnection) holds it; one that is down connects again, and so does the controller.
  const TConnState conn = Engine->GetConnState();
  if (MetaState != StateDisconnecting_ && conn != ConnStateDisconnecting && conn != ConnStateDisconnected)
    PressWhileWindingDown = false;
  if (MetaState == StateDisconnecting_ && conn == ConnStateDisconnected) ConnectAgain();
  if (MetaState == StateDisconnecting_ || MetaState == StateDiscon || MetaState == StateDeleting) {
    if (Engine->GetConnState() == ConnStateDisconnected) {
      Engine->SetActivity(kxuniOff);
      if (IsDetector(Engine)) Engine->Disconnect(false);
      if (DirectLine()) {
        Log("Direct disconnect");
        MetaState = StateDiscon;
        StopModem();
      } else if (MetaState != StateDiscon) {
        MetaState = StateDisconnectingModem;
      }
    } else if (Engine->GetConnState() == ConnStateIdle) {
      Engine->Disconnect(true);
    }
  }
}

void VUniModule::StepModemHangUp()
{
  IModemLink* modem = Services.modem;
  if (MetaState == StateDisconnectingModem) {
    Log("Indirect disconnecting");
    if (modem) {
      modem->SetBypass(false);
      modem->SetActivity(IModemLink::Activity::Active);
      HangUpCalls();
    }
    if (modem && modem->CallCount() == 0 && HangUpUnanswered) {
      // The modem was restarted without ever answering the hang-up.
      HangUpNotConfirmed();
      return;
    }
    if (!modem || modem->CallCount() == 0) {
      // The call is gone while the engine still ran over it: its transfer fails with the reason.
      // One that failed already was hung up by the program, not lost.
      if (Engine->GetActivity() == kxuniOverModem)
        LoseLine(Deferred.armed ? std::string() : Text("CallLost", "Telefonické spojení bylo přerušeno."));
      Log("Indirect connect failed, stopped modem");
      MetaState = StateDiscon;
      StopModem();
      Engine->Disconnect(true);
    }
  }
}

void VUniModule::StepConnectingLine()
{
  IModemLink* modem = Services.modem;
  if (MetaState == StateConnecting_) {
    if (Engine->GetConnState() == ConnStateIdle) {
      Log("Connected");
      if (!IsDetector(Engine)) MetaState = StateNormal;
    } else if (Engine->GetActivity() == kxuniOverModem) {
      Log("Starting AutoDetect over modem");
    } else if (Engine->GetConnState() == ConnStateDisconnected) {
      Engine->SetActivity(kxuniActive);
      Log("Starting AutoDetect: port=" + (Comm ? Comm->GetConfigAsString() : std::string()));
      StopModem();
      if (modem) modem->SetBypass(true);
    }
  }
}

bool VUniModule::StepDialling()
{
  IModemLink* modem = Services.modem;
  if (MetaState == StateConnectingModem && modem) {
    modem->SetActivity(IModemLink::Activity::Active);
    modem->SetBypass(false);
    Engine->SetActivity(kxuniOff);
    Engine->Abort();
    if (modem->IsReadyToGo()) {
      if (modem->CallCount() > 0) {
        if (HangUpFoundCall) {
          HangUpCalls();
        } else {
          RefuseCallsIn();
          if (modem->CallActive(0) && !modem->CallIncoming(0)) Engine->Connect();
        }
      } else if (DialPromptDepth == 0) {
        HangUpFoundCall = false;
        DialPrompt();
        if (MetaState == StateDisconnectingModem) {
          StepState();
          return false;
        }
      }
    }
  }
  return true;
}

void VUniModule::StepWorkState()
{
  const bool busy = Busy();
  if (MetaState == StateNormal && busy) {
    if (Services.window) Services.window->SetCancelEnabled(true);
    MetaState = StateWork;
  } else if (MetaState == StateWork && !busy) {
    if (Services.window) Services.window->SetCancelEnabled(false);
    MetaState = StateNormal;
  } else if (MetaState == StateDiscon) {
    if (Comm && Comm->IsOpen()) {
      if (Services.window) Services.window->SetCancelEnabled(busy);
      if (Engine->GetConnState() == ConnStateIdle) {
        if (IsDetector(Engine)) Engine->Disconnect(false);
        else MetaState = StateNormal;
      }
    } else if (IsDetector(Engine)) {
      Engine->Disconnect(false);
    }
  } else if (MetaState == StateConnecting_) {
    if (Comm && !Comm->IsOpen()) Comm->Open();
  }
}

void VUniModule::StepChannelAndResult()
{
  if (Comm) {
    if (MetaState == StateDiscon || MetaState == StateDeleted) Comm->Close();
    if (Services.window) Services.window->ShowChannelState();
  }
  // An unattended run whose connection ended without a transfer result has failed, for the reason
  // known.
  // A result held for the call's end comes first.
  if (MetaState == StateDiscon && ConnectionAttempted && Services.window && Services.window->Unattended() &&
      !ExitGiven && !Deferred.armed) {
    const bool pressed = std::exchange(EndedByPress, false);
    if (!LostLineReason.empty()) {
      ShowFailure(std::exchange(LostLineReason, {}), 16);
    } else if (ShutdownAsked) {
      return;
    } else if (pressed) {
      // Told as a transfer cancelled with the button, whatever the attempt had reached.
      if (RequestedRead) ResultMessageNow(ExitInterrupted, "EepReadBreak", 48, WhatReadLeft());
      else ResultMessageNow(ExitInterrupted, "EepWriteBreak", 48, WhatWriteLeft());
      return;
    }
    EndUnattended(ExitFailure);
  }
}

void VUniModule::ShowStepState()
{
  IModemLink* modem = Services.modem;
  if (MetaState != StepShownState) {
    StepShownState = MetaState;
    RunStep(MetaStateName(MetaState));
  }
  if (Services.window) Services.window->EnableReadWrite();
  ShowConnectionTexts();
  UpdateStatusIcon();
  std::string line = std::string("meta=") + MetaStateName(MetaState) + ", modem=(";
  line += modem && modem->GetActivity() == IModemLink::Activity::Passive ? "P" : "A";
  line += "," + std::to_string(modem ? modem->CallCount() : 0) + "), uni=" + Engine->metaObject()->className();
  Log(line);
}

void VUniModule::ShowConnectionTexts()
{
  std::string button, label;
  bool clearMirror = false;
  switch (MetaState) {
  case StateDisconnecting_:
    button = Text("ConnectBreak", "Rozpojit");
    label = Text("CommPortDiscDev", "Odpojuji zařízení");
    break;
  case StateDisconnectingModem:
    button = Text("ConnectBreak", "Rozpojit");
    label = Text("CommPortDiscMod", "Odpojuji modem");
    break;
  case StateConnecting_:
    button = Text("ConnectCancel", "Přerušit");
    label = Text("CommPortSearch", "Hledám zařízení");
    clearMirror = true;
    break;
  case StateConnectingModem:
    button = Text("ConnectCancel", "Přerušit");
    label = Text("CommPortInitModem", "Inicializuji modem");
    clearMirror = true;
    break;
  case StateDiscon:
    button = Text("ConnectDo", "Připojit");
    clearMirror = true;
    break;
  default:
    button = Text("ConnectDis", "Odpojit");
    break;
  }
  if (clearMirror) Image->ClearMirrorTags();
  if (!Services.window) return;
  Services.window->SetConnectButton(button);
  if (!label.empty()) Services.window->SetConnectionLabel(label);
}

void VUniModule::UpdateStatusIcon()
{
  const int t = int(platform::TickCount() / 100);
  int index = 17;
  switch (MetaState) {
  case StateNormal: index = 0; break;
  case StateWork: index = 18 + t % 8; break;
  case StateDisconnectingModem:
  case StateConnectingModem: index = 8 + t % 8; break;
  case StateNo:
  case StateDeleting: index = 16; break;
  case StateDiscon:
  case StateDeleted: index = 17; break;
  case StateDisconnecting_:
  case StateConnecting_: index = t % 8; break;
  }
  if (index == LastStatusImage) return;
  LastStatusImage = index;
  if (Services.window) Services.window->SetStatusImage(index);
}

void VUniModule::DialPrompt()
{
  std::string number;
  if (Services.window && Services.window->CommandLineValue("/PHONE=", number)) {
    DialOrRefuse(platform::Utf8ToUi(number), true);
    return;
  }
  if (Services.window && Services.window->Unattended()) {
    // An unattended run never waits on a question, nor dials a number the settings kept from another
    // session: without a number of its own it does not call, and says so.
    ShowFailure(Text("ModemNoPhone", "Na portu odpovídá modem, ale nebylo zadáno volané číslo: zadejte je jako /PHONE=číslo."), 16);
    EndUnattended(ExitFailure);
    MetaState = StateDisconnectingModem;
    return;
  }
  // Asked from the event loop, never inside the step (which runs in engine and modem handlers);
  // the controller waits in StateConnectingModem meanwhile and no second prompt opens.
  ++DialPromptDepth;
  QPointer<QObject> alive(AskContext.get());
  platform::AskLater(AskContext.get(), [this, alive] {
    struct Lower {
      VUniModule* m;
      QPointer<QObject> alive;
      ~Lower()
      {
        if (alive) --m->DialPromptDepth;
      }
    } lower{this, alive};
    if (!DialStillWanted()) return;
    std::string number;
    const bool dial = AskDialNumber(number);
    // The modem, the call list or the state may have changed while the question was open.
    if (!alive || !DialStillWanted()) return;
    if (dial) {
      DialOrRefuse(number, false);
    } else {
      MetaState = StateDisconnectingModem;
      StepState();
    }
  });
}

void VUniModule::DialOrRefuse(const std::string& given, bool commandLine)
{
  std::string dial;
  const std::string refusal = DialRefusal(given, commandLine, dial);
  if (refusal.empty()) {
    Services.modem->DialData(dial);
    return;
  }
  // Never dialled: the attempt ends here with the one line that says why.
  Log("Number refused, no dial");
  ShowFailure(refusal, 16);
  if (Services.window && Services.window->Unattended()) EndUnattended(ExitFailure);
  MetaState = StateDisconnectingModem;
  StepState();
}

bool VUniModule::DialStillWanted() const
{
  IModemLink* modem = Services.modem;
  return MetaState == StateConnectingModem && modem && modem->IsReadyToGo() && modem->CallCount() == 0;
}

bool VUniModule::AskDialNumber(std::string& number)
{
  int answer = platform::IDNO;
  // The station keeps it in UTF-8; the question and the dial take the interface's text.
  const std::string stored = Services.options ? platform::Utf8ToUi(Services.options->PhoneNumber()) : std::string();
  // A stored number of separators only is no number: nothing to ask about.
  if (std::string dial, refused; CheckDialNumber(stored, dial, refused) != PhoneFault::Empty) {
    // Quoted as the dial's refusal quotes it, so where the number ends is seen.
    const std::string q = FormatArgs(Text("DoYouWantCall", "Přejete si vytočit číslo %1?"),
                                     {platform::QuotedText(platform::UiToQString(stored))});
    answer = platform::MessageBox(q, Services.window ? Services.window->ApplicationName() : std::string(),
                                  platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
  }
  if (answer == platform::IDYES) {
    number = stored;
    return true;
  }
  // A number typed and left empty is refused at the dial, with its line.
  if (answer != platform::IDNO || !Services.options || !Services.options->EditPhoneNumber(number)) return false;
  number = platform::Utf8ToUi(number);
  return true;
}

void VUniModule::SearchFailed()
{
  // The detection tried every setting without an answer and dropped its requests: the attempt
  // ends with its reason instead of searching for ever.
  if (MetaState != StateConnecting_ || !DirectLine()) return;
  if (TryModemInCall()) return;
  Log("Direct connect failed, no device");
  ShowFailure(Text("CommPortNoDevice", "CommPortNoDevice"), 16);
  MetaState = StateDisconnecting_;
  StepState();
}

bool VUniModule::TryModemInCall()
{
  // A modem left inside a data call passes the search's probes to a far end that says nothing. A
  // run told to call a number hands the port to the modem, which leaves the call's data mode; the
  // call it holds is not the one asked for, so it is hung up and the number dialled.
  std::string number;
  if (ModemInCallTried || !Services.modem || !Services.window || !Services.window->CommandLineValue("/PHONE=", number))
    return false;
  ModemInCallTried = true;
  HangUpFoundCall = true;
  Log("Direct connect failed, trying a modem in a call");
  // The search dropped its request on giving up: the run's own is given back.
  if (RequestedWrite) Engine->WriteRequest = true;
  else if (RequestedRead) Engine->ReadRequest = true;
  else Engine->ConnectRequest = true;
  Services.modem->SetPreCallTimeout(500);
  MetaState = StateConnectingModem;
  StepState();
  return true;
}

void VUniModule::WatchRun(uint32_t boundMs)
{
  RunWatchBound = boundMs;
  RunWatchSince = platform::TickCount();
  RunWatched = boundMs > 0;
  RunStart = RunWatchSince;
  RunStarted = true;
}

void VUniModule::CheckRunWatch()
{
  if (!RunWatched) return;
  if (ExitGiven) {
    RunWatched = false;
    return;
  }
  if (!TimeoutElapsed(RunWatchSince, RunWatchBound, platform::TickCount())) return;
  RunWatched = false;
  // Nothing came of the run's transfer for too long: whatever holds it, it ends here.
  Log("No transfer result in time");
  // A modem still not ready to call is the reason, not the transfer that never began.
  // So is a call still waiting to connect.
  IModemLink* modem = Services.modem;
  std::string number, reason;
  const auto said = [this](const std::string& key, const KxErrorParams& params) {
    return FormatArgs(Text(key, key.c_str()), params);
  };
  if (!LostLineReason.empty())
    reason = std::exchange(LostLineReason, {});  // known already, with the modem's own answer
  else if (MetaState == StateConnectingModem && modem && !OwnCallWentOut())
    reason = said(ModemNotDiallingReason(), {TVarRec(modem->UnansweredCommand())});
  else if (MetaState == StateConnectingModem && modem && !modem->CallActive(0) && Services.window &&
           Services.window->CommandLineValue("/PHONE=", number))
    reason = said("CallNotConnected", {TVarRec(platform::Utf8ToUi(number))});
  else
    reason = said("RunNoResult", {int(RunWatchBound / 1000)});
  const bool unattended = Services.window && Services.window->Unattended();
  // A call still up is hung up first: the run's line then says whether it was, and the run ends.
  bool callUp = false;
  for (int i = 0; unattended && !DirectLine() && i < modem->CallCount(); ++i) callUp = callUp || modem->CallActive(i);
  if (callUp) {
    HeldRunLine = FailureLine(reason);
    Services.window->SetExitCode(ExitFailure);
  } else {
    ShowFailure(reason, 16);
  }
  if (Engine) Engine->Disconnect(true);
  // The call goes now: the device's own farewell over it would wait out the protocol's long waits.
  if (Engine && !HeldRunLine.empty()) Engine->Abort();
  if (MetaState != StateDiscon && MetaState != StateDeleting && MetaState != StateDeleted)
    MetaState = StateDisconnecting_;
  if (unattended && HeldRunLine.empty()) EndUnattended(ExitFailure);
  StepState();
}

void VUniModule::CheckHeldRunLine()
{
  if (HeldRunLine.empty() || MetaState == StateDisconnecting_ || MetaState == StateDisconnectingModem) return;
  if (Services.modem && Services.modem->CallCount() > 0) return;
  ShowText(std::exchange(HeldRunLine, {}) + " " + Text("CallHungUp", "Hovor byl zavěšen."), 16);
  EndUnattended(ExitFailure);
}

void VUniModule::Tick()
{
  if (!Engine) return;
  CheckRunWatch();
  CheckDeferredResult();
  CheckModemHangUp();
  CheckHeldRunLine();
  const bool disconnected = Engine->GetConnState() == ConnStateDisconnected;
  // An engine reports an error of its last connection on its first step after disconnecting, so
  // it is replaced only once it has stayed disconnected for a whole tick.
  const bool settled = disconnected && DisconnectedAtLastTick == Engine;
  DisconnectedAtLastTick = disconnected ? Engine : nullptr;
  if (disconnected) {
    if (!IsDetector(Engine) && settled) SetEngine(new TKxDetect(nullptr, Comm));
    if (MetaState == StateDeleting && (!Services.modem || Services.modem->CallCount() == 0)) {
      MetaState = StateDeleted;
      StepState();
    }
  } else if (Engine->GetConnState() == ConnStateIdle && MetaState == StateConnecting_ && IsDetector(Engine)) {
    const int result = static_cast<TKxDetect*>(Engine)->DetectResult;
    const int major = result & 0xFF;
    const int modemMark = (result >> 8) & 0xFF;
    if (major == 2) {
      SetEngine(new TKX6v2(nullptr, Comm));
    } else if (major == 3) {
      auto* v3 = new TKX6v3(nullptr, Comm);
      // A device that answered without ever handing out a token sits behind a call already up.
      v3->TokenFree = !static_cast<TKxDetect*>(Engine)->TokenHeard;
      SetEngine(v3);
    } else if (major == 4 || major == 5) {
      SetEngine(new TKX7v4(nullptr, Comm, major));
    } else if (modemMark == 1) {
      if (Services.modem) Services.modem->SetPreCallTimeout(500);
      MetaState = StateConnectingModem;
      StepState();
    } else {
      MetaState = StateDisconnecting_;
      // An unattended run's one line also says what the device was left with.
      ShowFailure(Text("UnsupportedProtocol", "UnsupportedProtocol"), 48);
      StepState();
    }
  }
  CheckModemReady();
  Image->UpdateSizeLabels();
  Settings->Refresh();
  UpdateStatusIcon();
}

void VUniModule::CheckModemReady()
{
  IModemLink* modem = Services.modem;
  const uint32_t now = platform::TickCount();
  if (MetaState != StateConnectingModem) {
    ModemWaitArmed = ModemGarbled = false;
    CheckModemInSearch(now);
    return;
  }
  if (!ModemWaitArmed) {
    ModemWaitArmed = true;
    ModemWaitStart = now;
  }
  if (!modem || !Services.window || OwnCallWentOut()) return;
  // The window's dial question waits on the user, not on the modem: the wait starts after it.
  if (DialPromptDepth > 0) {
    ModemWaitStart = now;
    return;
  }
  // A SIM that waits for a code nobody gives is told at once; anything else gets its time, counted
  // from the run's start (in the window from the modem's): a modem whose answers keep the call from
  // going out is named as one that never got ready.
  const bool unattended = Services.window->Unattended();
  if (!modem->SimStopsCalls() && !TimeoutElapsed(unattended && RunStarted ? RunStart : ModemWaitStart, ModemReadyBound, now))
    return;
  Log("Modem not ready, giving up");
  const std::string reason = ModemNotDiallingReason();
  ShowFailure(FormatArgs(Text(reason, reason.c_str()), {TVarRec(modem->UnansweredCommand())}), 16);
  // The run has its result: its end does not wait for the modem to let a call go.
  if (unattended) EndUnattended(ExitFailure);
  MetaState = StateDisconnectingModem;
  StepState();
}

void VUniModule::CheckModemInSearch(uint32_t now)
{
  // A modem that answers "AT" and nothing more keeps the search going: a run that is to call
  // names it once the readiness bound has passed.
  std::string number;
  if (MetaState != StateConnecting_ || !RunStarted || !IsDetector(Engine) ||
      !static_cast<TKxDetect*>(Engine)->ModemSeen || !Services.window || !Services.window->Unattended() ||
      !Services.window->CommandLineValue("/PHONE=", number) || !TimeoutElapsed(RunStart, ModemReadyBound, now))
    return;
  Log("Modem not identified, giving up");
  ShowFailure(Text("ModemUnknown", "ModemUnknown"), 16);
  Engine->Disconnect(true);
  MetaState = StateDiscon;
  StepState();
}

bool VUniModule::OwnCallWentOut() const
{
  IModemLink* modem = Services.modem;
  if (!modem) return false;
  for (int i = 0; i < modem->CallCount(); ++i)
    if (!modem->CallIncoming(i) && !modem->CallWaitsToDial(i)) return true;
  return false;
}

void VUniModule::RefuseCallsIn()
{
  IModemLink* modem = Services.modem;
  // From the end: a hang-up may free its record at once.
  for (int i = modem->CallCount() - 1; i >= 0; --i)
    if (modem->CallIncoming(i)) modem->RequestCallHangup(i);
}

std::string VUniModule::ModemNotDiallingReason() const
{
  IModemLink* modem = Services.modem;
  if (!modem) return "ModemNotReady";
  if (modem->SimStopsCalls()) return modem->NotReadyReason();
  for (int i = 0; i < modem->CallCount(); ++i)
    if (modem->CallIncoming(i)) return "ModemCallInStays";
  // A state the modem reported is the reason; unreadable answers only where it told none.
  const std::string reason = modem->NotReadyReason();
  if (reason == "ModemNotReady" && ModemGarbled) return "ModemGarbled";
  return reason;
}

void VUniModule::ModemDataModeEnded()
{
  if (!Engine || Engine->GetActivity() != kxuniOverModem) return;
  Log("Modem left data mode");
  LoseLine(Text("CallLost", "Telefonické spojení bylo přerušeno."));
}

void VUniModule::CallEnded(const std::string& cause)
{
  if (!Engine || Engine->GetActivity() != kxuniOverModem) return;
  Log("Call ended under the engine");
  LoseLine(cause.empty() ? Text("CallLost", "Telefonické spojení bylo přerušeno.") : cause);
}

void VUniModule::CallNotConnected(const std::string& reason)
{
  // The window tells it in a box; an unattended run ends with it as its reason.
  if (!Services.window || !Services.window->Unattended() || (Engine && Engine->GetActivity() == kxuniOverModem)) return;
  if (LostLineReason.empty()) LostLineReason = reason;
}

namespace {

// Command answers are plain text; anything else is a line at another speed or noise.
bool NotModemText(char c) { return (uint8_t(c) < 0x20 && c != '\r' && c != '\n') || uint8_t(c) >= 0x7F; }

} // namespace

void VUniModule::ModemSent(std::string_view bytes)
{
  // A modem with echo on gives back the program's own wake-up bytes (NUL, ESC): they are no noise.
  const uint32_t now = platform::TickCount();
  for (const char c : bytes) {
    if (!NotModemText(c)) continue;
    const uint8_t b = uint8_t(c);
    if (EchoPending[b] < 255) ++EchoPending[b];
    EchoSentAt[b] = now;
  }
}

void VUniModule::ModemSpoke(std::string_view bytes)
{
  const uint32_t now = platform::TickCount();
  for (const char c : bytes) {
    if (!NotModemText(c)) continue;
    const uint8_t b = uint8_t(c);
    if (EchoPending[b] > 0 && !TimeoutElapsed(EchoSentAt[b], kEchoWindow, now)) {
      --EchoPending[b];
      continue;
    }
    EchoPending[b] = 0;
    if (MetaState == StateConnectingModem) ModemGarbled = true;
  }
}

void VUniModule::ModemAbsent()
{
  if (MetaState != StateConnectingModem) return;
  const std::string key = std::exchange(ModemGarbled, false) ? "ModemGarbled" : "CommPortCannotModem";
  ShowFailure(Text(key, key.c_str()), 16);
}

void VUniModule::LoseLine(const std::string& reason)
{
  if (LostLineReason.empty() && !reason.empty()) LostLineReason = reason;
  // A connection over a call ends with the call: it neither goes on to search the port nor stays
  // shown as connected.
  if (!DirectLine() && (MetaState == StateConnecting_ || MetaState == StateNormal)) MetaState = StateDisconnectingModem;
  // The engine's node must stop taking the modem's lines, and a transfer fails now rather than
  // after its own time-outs.
  Engine->SetActivity(kxuniOff);
  Engine->LineLost();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void VUniModule::Read()
{
  // What the device holds replaces the configuration held.
  if (Services.window && !Services.window->ConfirmDiscard()) return;
  Image->ClearMirrorTags();
  Image->ClearShowingTags();
  // Known first: a port that does not open fails the press with the words of what it asked for.
  RequestedRead = true;
  RequestedWrite = false;
  if (PressStartsConnection()) Engine->Read();
}

void VUniModule::Write()
{
  Image->ClearMirrorTags();
  RequestedWrite = true;
  RequestedRead = false;
  if (PressStartsConnection()) Engine->Write();
}

bool VUniModule::PressStartsConnection()
{
  if (MetaState == StateDiscon) {
    StartConnecting(true);
    StepState();
    // A port that did not open has ended the attempt with why. The engine is not sent to open it
    // again: a second failure would say the same twice, and a port freed meanwhile would start a
    // transfer for a run that has already failed.
    return !(MetaState == StateDiscon && Comm && !Comm->IsOpen());
  }
  if (WindingDown()) {
    // The engine takes the request and connects again once it is down, but the wind-down would
    // end in StateDiscon and close the port under it, or hang the call up: the new connection is
    // taken up there.
    PressWhileWindingDown = true;
  }
  return true;
}

void VUniModule::StartConnecting(bool serialSignals)
{
  ConnectionAttempted = true;
  OpenFailureTold = false;
  ModemInCallTried = HangUpFoundCall = EndedByPress = false;
  LostLineReason.clear();
  MetaState = StateConnecting_;
  if (serialSignals && Services.window) Services.window->SetSerialSignals();
}

bool VUniModule::ConnectAgain()
{
  if (!std::exchange(PressWhileWindingDown, false) ||
      !(Engine->ConnectRequest || Engine->ReadRequest || Engine->WriteRequest))
    return false;
  if (DirectLine()) {
    Log("Connect again");
    StartConnecting(true);
    return true;
  }
  // A call that went meanwhile has failed the press with its reason: nothing is dialled for it.
  if (!CallStillUp()) return false;
  // Over the call as when it came up, without touching the serial signals (a dropped DTR hangs a
  // modem up); the connection stays after a read, as on any call.
  Log("Connect again over the call");
  StartConnecting(false);
  Engine->Connect();
  return true;
}

bool VUniModule::CallStillUp() const
{
  IModemLink* modem = Services.modem;
  return Engine->GetActivity() == kxuniOverModem && modem && !modem->Bypass() && modem->CallCount() > 0 &&
         modem->CallActive(0);
}

bool VUniModule::WindingDown() const
{
  if (MetaState == StateDeleting || MetaState == StateDeleted || MetaState == StateDisconnectingModem) return false;
  if (!DirectLine() && !CallStillUp()) return false;
  return MetaState == StateDisconnecting_ || Engine->GetConnState() == ConnStateDisconnecting;
}

void VUniModule::CancelTransfer() { Engine->CancelTransfer(); }

void VUniModule::PortClosed()
{
  const bool wasOpen = std::exchange(PortWasOpen, false);
  switch (MetaState) {
  case StateDisconnectingModem: DebugNote("vo co go 4?"); return;
  case StateConnectingModem: DebugNote("vo co go 3?"); return;
  case StateDiscon:
  case StateDeleted: return;
  default:
    if (Engine) {
      // The port went under a connection: a port that failed was taken away (a USB adapter
      // pulled), one that closed was released; over a call, the call went with it.
      std::string reason;
      if (!wasOpen) {
        // The port did not open. An engine that opened it has said why; one that the controller
        // opened is said here, where the attempt ends, or a run would end without its reason.
        const std::string key = Engine->OpenFailureKey(false);
        if (!std::exchange(OpenFailureTold, false)) ShowFailure(FormatArgs(Text(key, key.c_str()), {Engine->PortName()}), 16);
      } else if (Comm && Comm->GetState() == CommStateFailed) {
        reason = FormatArgs(Text("CommPortLost", "Port %1 nebo zařízení na něm již není dostupné."),
                            {Engine->PortName()});
      } else {
        reason = Text("CommPortFreed", "Port uvolněn");
      }
      if (wasOpen && Engine->GetActivity() == kxuniOverModem)
        reason = Text("CallLost", "Telefonické spojení bylo přerušeno.") + " " + reason;
      if (!IsDetector(Engine)) LoseLine(reason);
      else if (LostLineReason.empty()) LostLineReason = reason;
    }
    MetaState = StateDiscon;
    StepState();
  }
}

bool VUniModule::ConnectionPending() const
{
  return MetaState != StateNormal && MetaState != StateWork && MetaState != StateDeleting;
}

bool VUniModule::Shutdown()
{
  ShutdownAsked = true;
  switch (MetaState) {
  case StateNormal:
  case StateWork:
  case StateConnecting_:
    MetaState = StateDeleting;
    Engine->Disconnect(true);
    break;
  case StateDisconnecting_: MetaState = StateDeleting; break;
  case StateConnectingModem:
    MetaState = StateDisconnectingModem;
    StepState();
    break;
  case StateNo:
  case StateDiscon: MetaState = StateDeleted; break;
  default: break;
  }
  return StepDepth == 0 && MetaState == StateDeleted;
}

void VUniModule::ConnectButton()
{
  IModemLink* modem = Services.modem;
  PressWhileWindingDown = false;  // the later press rules
  switch (MetaState) {
  case StateDisconnecting_:
  case StateDisconnectingModem: {
    if (modem) {
      modem->SetBypass(false);
      HangUpCalls();
    }
    const bool callsLeft = modem && modem->CallCount() > 0;
    if (MetaState == StateDisconnectingModem && callsLeft) {
      // Pressed again before the modem confirmed the hang-up: the line is dropped now.
      HangUpNotConfirmed();
      StepState();
      break;
    }
    if (!callsLeft || MetaState == StateDisconnectingModem) {
      Log("Hanged up, stopping modem");
      StopModem();
    }
    break;
  }
  case StateConnectingModem:
    EndedByPress = true;
    Engine->SetActivity(kxuniOff);
    MetaState = StateDisconnectingModem;
    StepState();
    break;
  case StateNo:
  case StateDeleting:
  case StateDeleted: StepState(); break;
  case StateDiscon:
    ConnectionAttempted = true;
    ModemInCallTried = HangUpFoundCall = HangUpUnanswered = RequestedRead = RequestedWrite = EndedByPress = false;
    LostLineReason.clear();
    Engine->Connect();
    OpenFailureTold = Comm && !Comm->IsOpen();  // the engine has said why
    MetaState = StateConnecting_;
    if (Services.window) Services.window->SetSerialSignals();
    StepState();
    break;
  case StateNormal:
  case StateWork:
  case StateConnecting_:
    EndedByPress = true;
    MetaState = StateDisconnecting_;
    Engine->Disconnect(true);
    StepState();
    break;
  }
}

bool VUniModule::SendTerminalText(const std::string& data)
{
  if (Comm) Comm->Send(data);
  if (Services.window) Services.window->TerminalLine(TerminalLineKind::OutText, data);
  return true;
}

void TKXADCdect::FixLoadedIdentity(VConfigByteArray_EEPROMid_& header)
{
  uint32_t type = header.TypeCode();
  if (type == 0xFFFFFF) {
    type = 0x01DA01;
    header.SetTypeCode(type);
  }
  // The type bytes are read high byte first in the name: 01-DA-0x.
  if ((type == 0x01DA01 || type == 0x01DA02 || type == 0x01DA03) && header.MajorVersion == 0 &&
      header.MinorVersion == 0) {
    header.MajorVersion = 1;
    header.MinorVersion = 8;
  }
}
