// The handlers the controller gives the protocol engine: identity, memory bytes, progress,
// transfer results, errors, debug lines and the login password.
#include "controller/VUniModule.h"

#include "model/LoadChanges.h"
#include "model/VConfigByteArray.h"
#include "foundation/Utf8Text.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DebugNote.h"
#include "platform/MessageBox.h"
#include "platform/QuotedCharacters.h"
#include "platform/Questions.h"
#include "platform/UiText.h"
#include "protocol/Kx6v2.h"
#include "protocol/Kx7v4.h"

#include <QPointer>
#include <QString>

#include <algorithm>
#include <utility>

void VUniModule::ShowMessage(const std::string& key, int severity, const KxErrorParams& params)
{
  ShowText(FormatArgs(Text(key, key.c_str()), params), severity);
}

void VUniModule::ShowText(const std::string& text, int severity)
{
  if (Services.messages)
    Services.messages->AddMessage(text, Services.window ? Services.window->ApplicationName() : std::string(), severity);
}

void VUniModule::EngineError(int& severity, const std::string& msgKey, const KxErrorParams& params)
{
  // An unattended run tells why its transfer failed on the transfer's own line; one its bound ended
  // has that line already.
  if (!HeldRunLine.empty())
    Log(FormatArgs(Text(msgKey, msgKey.c_str()), params));
  else if (severity == 16 && TransferUnderWay && TransferError.empty() && Services.window && Services.window->Unattended())
    TransferError = FormatArgs(Text(msgKey, msgKey.c_str()), params);
  else if (severity == 16 && !TransferUnderWay)
    ShowFailure(TransferFailureHead(msgKey) + FormatArgs(Text(msgKey, msgKey.c_str()), params), severity);  // says, unattended, what was written
  else
    ShowMessage(msgKey, severity, params);
  severity = 0;
}

std::string VUniModule::TransferFailureHead(const std::string& msgKey)
{
  // A device that stops answering or restarts while an unattended transfer connects fails that
  // transfer: its line says so as a failure met during the transfer does.
  const bool deviceFault =
      msgKey == "KXuni_DeviceDead" || msgKey == "KXuni_DeviceRestarted" || msgKey == "KXuni_DeviceRestartedRead";
  if (!deviceFault || !Services.window || !Services.window->Unattended() || !(RequestedRead || RequestedWrite)) return {};
  const char* key = RequestedRead ? "EepReadFail" : "EepWriteFail";
  return Text(key, key) + ": ";
}

void VUniModule::EngineDebug(int sev, const std::string& str)
{
  if (sev > 0 && Services.window) Services.window->TerminalLine(TerminalLineKind::Extra, str);
}

void VUniModule::EndUnattended(int exitCode)
{
  if (ExitGiven || !Services.window) return;
  if (!TransferError.empty()) ShowText(std::exchange(TransferError, {}), 16);
  ExitGiven = true;
  GivenExitCode = exitCode;
  Services.window->SetExitCode(exitCode);
  Services.window->CloseMainWindow();
}

void VUniModule::ResultMessage(int exitCode, const std::string& key, int severity, const std::string& after)
{
  RunWatched = false;  // the run has its result
  TransferUnderWay = false;
  // A run its bound ended has its line already, told once the call is hung up.
  if (!HeldRunLine.empty()) return;
  const bool unattended = Services.window && Services.window->Unattended();
  // A call whose carrier went is reported by the modem only after its disconnect delay (S10): a
  // transfer that failed over the call meanwhile waits that long for the loss it would name.
  IModemLink* modem = Services.modem;
  if (unattended && exitCode == ExitFailure && LostLineReason.empty() && !Deferred.armed && Engine &&
      Engine->GetActivity() == kxuniOverModem && modem && modem->CallCount() > 0) {
    Log("Transfer failed over the call, waiting for the call's end");
    Deferred = {true, exitCode, key, severity, after, platform::TickCount()};
    return;
  }
  ResultMessageNow(exitCode, key, severity, after);
}

void VUniModule::FlushDeferredResult(const std::string& callLost)
{
  if (!Deferred.armed) return;
  DeferredResult result = std::exchange(Deferred, {});
  if (!callLost.empty()) {
    // The engine's own reason (no answer) followed from the loss.
    LostLineReason = callLost;
    TransferError.clear();
  }
  ResultMessageNow(result.exitCode, result.key, result.severity, result.after);
}

void VUniModule::CheckDeferredResult()
{
  if (Deferred.armed && TimeoutElapsed(Deferred.since, kCallEndGrace, platform::TickCount())) FlushDeferredResult({});
}

void VUniModule::ResultMessageNow(int exitCode, const std::string& key, int severity, const std::string& after)
{
  const bool unattended = Services.window && Services.window->Unattended();
  // What follows ends a sentence of its own.
  const auto withTail = [&after](std::string text) {
    if (after.empty()) return text;
    if (!text.empty() && text.back() != '.') text += '.';
    return text + " " + after;
  };
  // The engine's error is the failure's reason, unless the line's loss is; else it is told alone.
  std::string engineError = std::exchange(TransferError, {});
  if (exitCode == ExitFailure && LostLineReason.empty()) LostLineReason = std::exchange(engineError, {});
  if (!engineError.empty()) ShowText(engineError, 16);
  // An unattended run says why it failed or stopped; its success needs no words. A failure
  // caused by a lost line says so on the same line.
  if (exitCode == ExitFailure && !LostLineReason.empty())
    ShowText(withTail(Text(key, key.c_str()) + ": " + std::exchange(LostLineReason, {})), severity);
  else if (!unattended || exitCode != ExitSuccess)
    ShowText(withTail(FormatArgs(Text(key, key.c_str()), {})), severity);
  if (unattended) EndUnattended(exitCode);
}

void VUniModule::DeviceChanged(uint32_t device, const std::string& lineOptions, uint16_t version)
{
  ReportedType = device;
  ReportedMinor = uint8_t(version);
  ReportedMajor = uint8_t(version >> 8);
  const bool unattended = Services.window && Services.window->Unattended();
  int source = CreateeepConnect;
  if (Engine->WriteRequest) source = unattended ? CreateeepUnattendedWrite : CreateeepWrite;
  else if (Engine->ReadRequest) source = CreateeepRead;
  const int major = ReportedMajor, minor = ReportedMinor;
  LineOptions = lineOptions;
  std::string refusal;
  const std::string devOptions = ToldOptions(device, lineOptions, major, minor, source, refusal);
  if (!refusal.empty()) {
    // Never a configuration of one variant laid out for a device of another.
    ShowText(refusal, 16);
    ApplyDeviceSelection(CreateeepCancel, device, devOptions, major, minor, unattended);
    return;
  }
  if (!SelectionAsks(device, devOptions, major, minor, source)) {
    ApplyDeviceSelection(Createeep(device, devOptions, major, minor, source, nullptr), device, devOptions, major, minor,
                         unattended);
    return;
  }
  // The selection asks the user: not inside the engine's step. The engine waits, held, until the
  // answer has been applied; a connection that ended meanwhile drops it.
  Engine->HoldSteps(true);
  QPointer<TKXUniversal> asking(Engine);
  QPointer<QObject> alive(AskContext.get());
  platform::AskLater(AskContext.get(), [this, asking, alive, device, devOptions, major, minor, source, unattended] {
    struct Release {
      QPointer<TKXUniversal> engine;
      ~Release()
      {
        if (engine) engine->HoldSteps(false);
      }
    } release{asking};
    // The engine may have been told to disconnect (which ends its hold) or freed meanwhile.
    const auto stillWanted = [&] { return alive && asking && asking.data() == Engine && asking->StepsHeld(); };
    if (!stillWanted()) return;
    const int result = CreateeepChecked(device, devOptions, major, minor, source, nullptr, stillWanted);
    if (!stillWanted()) return;
    asking->HoldSteps(false);
    release.engine = nullptr;
    ApplyDeviceSelection(result, device, devOptions, major, minor, unattended);
  });
}

void VUniModule::ApplyDeviceSelection(int result, uint32_t device, const std::string& devOptions, int major, int minor,
                                      bool unattended)
{
  if (result == CreateeepGoOn || result == CreateeepTransfer) {
    Image->SetDeviceIdentity(device, devOptions, major, minor);
    return;
  }
  Engine->Disconnect(true);
  // A refused device ends an unattended run as a failure, without waiting for anything.
  if (unattended) EndUnattended(ExitFailure);
}

void VUniModule::DeviceTypeKnown(TKXUniversal* sender, int eepromSize)
{
  // The size is the device's own word: what lies beyond the module's layout is never read or written.
  if (sender && eepromSize > Image->DefaultMemorySize) eepromSize = Image->DefaultMemorySize;
  ApplyMemorySize(sender != nullptr, eepromSize);
}

uint8_t VUniModule::GetMirrorByte(int adr) { return Image->GetMirrorByte(adr); }

uint8_t VUniModule::GetShowingByte(int adr) { return Image->GetShowingByte(adr); }

uint8_t VUniModule::GetActionMask(int adr) { return Image->GetByteStatus(adr); }

void VUniModule::SetMirrorByte(int adr, uint8_t val, uint8_t cmd)
{
  Image->SetMirrorByte(adr, val, cmd);
  TKXUniversal& e = *Engine;
  const uint8_t mask = qobject_cast<TKX6v2*>(Engine) ? eeStMirrorValid : eeStMirrorValid | eeStMirrorReadOnce;
  auto within = [&](int a) { return (Image->GetByteStatus(a) & mask) != 0; };
  int p;
  if (Image->NewLayout) {
    p = adr;
    if (within(0) && within(1)) p = Image->GetMirrorByte(0) | Image->GetMirrorByte(1) << 8;
  } else {
    p = Image->HeaderLength - 2;
  }
  if (e.lengthReading > 0 && !e.LengthKnown && adr >= p + 1 && within(p) && within(p + 1)) {
    int length = Image->NewLayout ? Image->GetMirrorByte(p) | Image->GetMirrorByte(p + 1) << 8
                                  : Image->GetMirrorByte(p) << 8 | Image->GetMirrorByte(p + 1);
    // A used length beyond the memory is not trusted; the layout of what was read decides.
    if (length > Image->GetMemorySize()) length = 1;
    e.LengthKnown = true;
    e.SetTransferLength(length == 0 ? Image->GetLengthToRead() : length);
  }
  if (e.lengthReading > 0 && e.GetTransferPosition() >= e.lengthReading)
    e.SetTransferLength(Image->GetLengthToRead());
  if (e.lengthWriting > 0 && SecondPassPending && e.GetTransferPosition() >= e.lengthWriting) {
    SecondPassPending = false;
    Image->LayoutSettings(false, false);
    e.RewindTransfer(0);
  }
}

void VUniModule::ProgressChanged()
{
  // A transfer that moves on keeps its run alive.
  RunWatchSince = platform::TickCount();
  if (!Services.progress) return;
  const TKXUniversal& e = *Engine;
  if (e.lengthReading > 0 || Image->NewLayout) {
    Services.progress->SetGauge(e.Progress, 100);
    return;
  }
  // The older layout's second pass rewrites the header: it runs on past 100 of the first pass.
  const int extra = e.lengthWriting > 0 ? Image->HeaderLength * 100 / e.lengthWriting : 0;
  Services.progress->SetGauge(SecondPassPending ? e.Progress : e.Progress + 100, 100 + extra);
}

void VUniModule::ReadFinished(TScriptState newst)
{
  IProgressWindow* progress = Services.progress;
  switch (newst) {
  case ScriptStateWorking:
    TransferUnderWay = true;
    Engine->SetTransferLength(Image->GetMemorySize());
    if (progress) {
      progress->SetCaption(Text("ProgressReading", "Průběh načítání"));
      progress->SetGauge(0, 100);
      progress->ShowProgress();
    }
    break;
  case ScriptStateOk:
    if (progress) progress->HideProgress();
    LoadProblems_.clear();
    LoadChanges_.clear();
    {
      // What the device holds that the settings cannot take as it stands is told as a file's is.
      LoadProblemScope problems(LoadProblems_);
      LoadChangeScope changes(LoadChanges_);
      {
        LoadOriginScope origin;
        Image->mirror2Showing();
      }
      SettleReadVariant();
    }
    // The pages hold the device's configuration now: nothing of it is left to save, unless the
    // program changed some of it on its own (told here as a loaded file's changes are).
    if (IMainWindow* w = GetModelServices().mainWindow) w->SetSaved(true);
    if (Services.window) Services.window->ConfigurationRead();
    TellLoadChanges();
    TellReadProblems(Engine ? Engine->PortName() : std::string());
    SetPagesNew(false);
    ChangeMonitoring(true);
    if (Image->GetUsedLength() != 0) ResultMessage(ExitSuccess, "EepReadOK", 64);
    else ResultMessage(ExitFailure, "EepReadFail", 16);
    break;
  case ScriptStateFailed:
    if (progress) progress->HideProgress();
    ResultMessage(ExitFailure, "EepReadFail", 16, WhatReadLeft());
    break;
  case ScriptStateCancelled:
    if (progress) progress->HideProgress();
    ResultMessage(ExitInterrupted, "EepReadBreak", 48);
    break;
  case ScriptStateIdle: break;
  }
}

void VUniModule::WriteFinished(TScriptState newst)
{
  RunStep(newst == ScriptStateWorking ? "write started" : "write ended");
  IProgressWindow* progress = Services.progress;
  switch (newst) {
  case ScriptStateWorking: {
    if (SecondWrite) {
      // The second write of the older layout: the final header is laid out already.
      Engine->lengthWriting = Image->GetUsedLength();
      break;
    }
    WriteRefused = false;
    Engine->MemoryTouched = false;
    SecondPassPending = !Image->NewLayout;
    // A configuration that cannot be laid out, or does not fit the memory the device reports, is
    // refused before any byte goes out; the write then ends as failed, not as interrupted.
    if (!Image->LayoutSettings(false, SecondPassPending) || !FitsDevice()) {
      SecondPassPending = false;
      WriteRefused = true;
      Engine->CancelTransfer();
      return;
    }
    Engine->lengthWriting = Image->GetUsedLength();
    TransferUnderWay = true;
    if (progress) {
      progress->SetCaption(Text("ProgressWriting", "Průběh zápisu"));
      progress->SetGauge(0, 100);
      progress->ShowProgress();
    }
    break;
  }
  case ScriptStateOk:
    if (!Image->NewLayout && !SecondWrite) {
      // The older layout's header goes to the device last. An engine that ends its write at the
      // used length without taking the rewind gets a second write from the start, which writes
      // only the bytes still differing: the header.
      if (SecondPassPending) {
        SecondPassPending = false;
        Image->LayoutSettings(false, false);
      }
      bool headerPending = false;
      for (int a = 0; a < Image->HeaderLength; ++a) headerPending |= (Image->GetByteStatus(a) & eeStNeedsWrite) != 0;
      if (headerPending) {
        SecondWrite = true;
        Engine->Write();
        return;
      }
    }
    SecondWrite = false;
    Engine->MemoryTouched = false;
    if (progress) progress->HideProgress();
    // The device confirmed every byte: it holds what the pages show, new or transferred.
    SetPagesNew(false);
    ChangeMonitoring(true);
    if (Engine->GetActivity() == kxuniActive) Engine->Reconnect();
    else Engine->Disconnect(true);
    ResultMessage(ExitSuccess, "EepWriteOK", 64);
    break;
  case ScriptStateFailed:
    SecondWrite = SecondPassPending = WriteRefused = false;
    if (progress) progress->HideProgress();
    ResultMessage(ExitFailure, "EepWriteFail", 16, WhatWriteLeft());
    break;
  case ScriptStateCancelled: {
    const bool refused = WriteRefused;
    SecondWrite = SecondPassPending = WriteRefused = false;
    if (progress) progress->HideProgress();
    if (refused) ResultMessage(ExitFailure, "EepWriteFail", 16, WhatWriteLeft());
    else ResultMessage(ExitInterrupted, "EepWriteBreak", 48, WhatWriteLeft());
    break;
  }
  case ScriptStateIdle: break;
  }
}

std::string VUniModule::WhatWriteLeft()
{
  // A write that ended early may have changed part of the memory: the device then holds a mix
  // of the old configuration and the new one.
  const bool touched = std::exchange(Engine->MemoryTouched, false);
  if (!touched) return Text("WriteNothing", "Do zařízení nebylo nic zapsáno.");
  // The device confirmed every byte before the transfer stopped: it holds the whole configuration.
  bool pending = false;
  for (int a = 0; a < Image->GetUsedLength() && !pending; ++a) pending = (Image->GetByteStatus(a) & eeStNeedsWrite) != 0;
  return pending ? Text("WritePartial", "Zařízení nyní může obsahovat jen zčásti zapsanou konfiguraci; zapište ji znovu.")
                 : Text("WriteWhole", "Zařízení však potvrdilo každý bajt konfigurace: obsahuje ji celou.");
}

void VUniModule::ShowFailure(const std::string& text, int severity) { ShowText(FailureLine(text), severity); }

std::string VUniModule::FailureLine(const std::string& text)
{
  if (!Services.window || !Services.window->Unattended() || !Engine) return text;
  std::string line = text;
  if (!line.empty() && line.back() != '.') line += '.';
  return line + " " + (RequestedRead ? WhatReadLeft() : WhatWriteLeft());
}

bool VUniModule::FitsDevice()
{
  const auto* engine = qobject_cast<const TKXImageEngine*>(Engine);
  const long memory = engine ? engine->DeviceMemorySize : -1;
  if (memory < 0 || Image->GetUsedLength() <= memory) return true;
  // Told on the write's result line as its reason, which then says once that nothing was written.
  TransferError = FormatArgs(Text("ConfigLongForDevice", "Nastavení (%1 bajtů) se nevejde do paměti zařízení (%2 bajtů)."),
                            {Image->GetUsedLength(), int(memory)});
  return false;
}

namespace {

// The login sends the password's characters in the interface's code page. One it lacks cannot be
// sent as given: nothing is sent then, and lacking names each such character.
std::string LoginBytes(const std::u16string& given, std::u16string& lacking)
{
  lacking.clear();
  const std::u16string text = ComposedText(given);
  std::string bytes;
  // By whole characters: a letter outside the Basic Multilingual Plane is named once, not by halves.
  for (const char32_t c : QString::fromStdU16String(text).toUcs4()) {
    const std::u16string one = QString::fromUcs4(&c, 1).toStdU16String();
    bool lost = false;
    bytes += WideToCodePage(one, platform::UiCodePage(), lost);
    if (lost && lacking.find(one) == std::u16string::npos) lacking += one;
  }
  if (lacking.empty()) return bytes;
  return {};
}

} // namespace

bool VUniModule::TakePassword(const std::u16string& given, std::string& password)
{
  std::u16string lacking;
  password = LoginBytes(given, lacking);
  if (lacking.empty()) return true;
  const std::string letters = platform::QuotedCharacters(lacking);
  ShowFailure(FormatArgs(Text("PasswordLacksCodePage", "Heslo obsahuje znaky, které přihlášení nemůže odeslat ve znakové sadě "
                                                       "zvoleného jazyka: %1. K zařízení se program nepřihlásil."),
                         {letters}),
              16);
  return false;
}

void VUniModule::GetPassword(TKX7v4* engine, std::string& password, Tristate& prevWasGood)
{
  password.clear();
  std::string value;
  if (Services.window && Services.window->CommandLineValue("/PASSWORD=", value)) {
    LastPassword = PasswordSource::CommandLine;
    TakePassword(Utf8ToWide(value), password);
    return;
  }
  const std::string stored = Services.options ? Services.options->Password() : std::string();
  if (!stored.empty() && prevWasGood != TristateFalse) {
    // A station the user gave no password of their own has the program's built-in one.
    LastPassword = Services.options->PasswordIsDefault() ? PasswordSource::Default : PasswordSource::Stored;
    TakePassword(Utf8ToWide(stored), password);
    return;
  }
  // An unattended run does not ask and gives up, saying which password the device refused; the
  // question never shows the stored password.
  if (Services.window && Services.window->Unattended()) {
    if (prevWasGood == TristateFalse && LastPassword == PasswordSource::Stored)
      ShowFailure(Text("StoredPassRefused", "StoredPassRefused"), 16);
    else if (prevWasGood == TristateFalse && LastPassword == PasswordSource::Default)
      ShowFailure(Text("DefaultPassRefused", "DefaultPassRefused"), 16);
    return;
  }
  if (!engine) return;
  engine->DeferPassword();
  QPointer<TKX7v4> asking(engine);
  QPointer<QObject> alive(AskContext.get());
  const Tristate prev = prevWasGood;
  platform::AskLater(AskContext.get(), [this, asking, alive, prev] {
    // The connection may have ended before the question came up, or while it was open.
    auto stillWaiting = [&] { return alive && asking && asking.data() == Engine && asking->PasswordWaiting(); };
    if (!stillWaiting()) return;
    std::string typed = AskPassword(prev);
    if (stillWaiting()) asking->AnswerPassword(typed, prev);
  });
}

std::string VUniModule::AskPassword(Tristate prevWasGood)
{
  // A refused password is never offered again: the dialog says which one the device refused.
  std::string reason;
  if (prevWasGood == TristateFalse) {
    if (LastPassword == PasswordSource::Stored)
      reason = Text("StoredPassRefused", "Zařízení odmítlo heslo uložené v nastavení.");
    else if (LastPassword == PasswordSource::Default)
      reason = Text("DefaultPassRefused", "Zařízení odmítlo výchozí heslo programu (žádné vlastní heslo nebylo zadáno).");
    else if (LastPassword == PasswordSource::Typed)
      reason = Text("TypedPassRefused", "Zařízení odmítlo zadané heslo.");
  }
  std::string typed;
  if (!Services.options || !Services.options->EditPassword(typed, reason)) return {};
  LastPassword = PasswordSource::Typed;
  std::string password;
  TakePassword(Utf8ToWide(typed), password);
  return password;
}
