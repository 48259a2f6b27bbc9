#include "protocol/Kx6v2.h"

#include "foundation/ZelLanguage.h"
#include "platform/MessageBox.h"
#include "protocol/KxCheckedFrame.h"

#include <algorithm>

using namespace kxframe;

namespace kxframe {

FrameClaim ClaimKx2(std::string_view pending)
{
  const size_t cr = pending.size() > 2 ? pending.find(kFrameEnd, 2) : std::string_view::npos;
  if (cr == std::string_view::npos) return {};
  return {int(cr + 1), !CheckOk(pending.substr(0, cr + 1), 2)};
}

std::string Kx2ResetFrame()
{
  const std::string text{char(CmdReset), char(kResetGuard[0]), char(kResetGuard[1])};
  return SealFrame(text);
}

} // namespace kxframe

namespace {

bool IsReply(std::string_view frame, uint8_t cmd, size_t atLeast)
{
  return frame.size() >= atLeast && uint8_t(frame[0]) == cmd;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKX6v2

TKX6v2::TKX6v2(QObject* Owner, VZelCommunicationComponent* channel) : TKXImageEngine(Owner, channel)
{
  SetStateMachine(std::make_unique<TKX6v2Internal>(*this));
}

TKX6v2::~TKX6v2() = default;

std::string TKX6v2::TranslateA(const std::string& Key, const std::u16string& Default) const
{
  if (!Language || LanguageSection.empty()) return VZelLanguage::WideToStr(Default, -1);
  return VZelLanguage::WideToStr(Language->GetTextW(LanguageSection + ".KX6v2", Key, Default), -1);
}

// ---------------------------------------------------------------------------------------------
// TKX6v2Internal

TKX6v2Internal::TKX6v2Internal(TKX6v2& engine) : TKXInternal(engine, Awaiting::Request, Awaiting::Idle) {}

void TKX6v2Internal::SendCommand(uint8_t cmd, const std::vector<uint8_t>& data) { E().SendComData(BuildFrame(cmd, data)); }

void TKX6v2Internal::ReceiveFrame(VZelGeneralDistributor*, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, bool& processed)
{
  if (TakesFrame(Channel, Data, processed, 2, "KX6v2")) RunSteps(TheTime, Data);
}

FrameClaim TKX6v2Internal::ClaimNext(std::string_view pending, int) const { return ClaimKx2(pending); }

void TKX6v2Internal::SetError(const char* key, const std::u16string& text)
{
  if (ErrorText.empty()) ErrorText = E().TranslateA(key, text);
}

bool TKX6v2Internal::ConnectReplyMissing(uint32_t now, const char* key, const std::u16string& text, bool& again)
{
  if (!Elapsed(ReplyTimeout(), now)) return false;
  // The whole attempt is bounded too: a device that answers only the first request must not keep
  // the engine connecting for ever.
  if (--Retries < 0 || --ConnectBudget <= 0) {
    SetError(key, text);
    SetState(Awaiting::Restart);
    E().ConnectRequest = false;
  } else {
    SetState(Awaiting::ConnectStart);
    Retries = 10;
    again = true;
  }
  return true;
}

void TKX6v2Internal::Step(uint32_t now, std::string_view frame, bool& again)
{
  switch (Current()) {
  case Awaiting::Restart:
    Retries = 4;
    ResetHeard = false;
    SetState(Awaiting::ResetSend);
    again = true;
    break;
  case Awaiting::ResetSend:
    E().SendComData(Kx2ResetFrame());
    SetState(Awaiting::ResetReply);
    LastTime = now;
    break;
  case Awaiting::ResetReply: StepResetReply(now, frame, again); break;
  case Awaiting::Request: StepDisconnected(); break;
  case Awaiting::ConnectStart:
    SetState(Awaiting::FirstSend);
    Retries = 10;
    again = true;
    break;
  case Awaiting::FirstSend: SendConnectRequest(0x01, Awaiting::FirstReply, Awaiting::Request, now); break;
  case Awaiting::FirstReply: StepFirstReply(now, frame, again); break;
  case Awaiting::VersionSend: SendConnectRequest(0x02, Awaiting::VersionReply, Awaiting::Restart, now); break;
  case Awaiting::VersionReply: StepVersionReply(now, frame, again); break;
  case Awaiting::ParametersSend: SendConnectRequest(0x03, Awaiting::ParametersReply, Awaiting::Restart, now); break;
  case Awaiting::ParametersReply: StepParametersReply(now, frame, again); break;
  case Awaiting::Connected:
    EnterIdle();
    LastTime = now;
    break;
  case Awaiting::Idle: StepIdle(again); break;
  case Awaiting::WriteStart: StepTransferStart(true, again); break;
  case Awaiting::WriteBlocks: StepTransfer(now, frame, true); break;
  case Awaiting::WriteEnd: StepTransferEnd(true); break;
  case Awaiting::ReadStart: StepTransferStart(false, again); break;
  case Awaiting::ReadBlocks: StepTransfer(now, frame, false); break;
  case Awaiting::ReadEnd: StepTransferEnd(false); break;
  default: SetState(Awaiting::Request); break;
  }
}

void TKX6v2Internal::StepResetReply(uint32_t now, std::string_view frame, bool& again)
{
  if (IsReply(frame, 0x86, 3)) {
    E().ClearMonitoringGroups();
    E().DoChangeMonitoring(true, nullptr);
    SetState(Awaiting::Request);
  } else if (!frame.empty()) {
    ResetHeard = true;
  } else if (Elapsed(ReplyTimeout(), now)) {
    if (--Retries < 0) {
      // A device that said nothing at all is gone, which is what the user needs to hear.
      if (ResetHeard) SetError("KX6v2_CannotReset", u"Zarizeni nelze vyresetovat.");
      else SetError("KX6v2_NoAnswer", u"Zarizeni prestalo odpovidat.");
      SetState(Awaiting::Request);
    } else {
      SetState(Awaiting::ResetSend);
      again = true;
    }
  }
}

void TKX6v2Internal::ReportError(const std::string& keyOrText)
{
  TKX6v2& e = E();
  int severity = platform::MB_ICONERROR;
  e.DoError(severity, keyOrText, {});
  if (severity != 0) e.ShowUntakenError(keyOrText, e.TranslateA("ErrorCaption", u"Chyba"), platform::MB_OK | severity);
}

void TKX6v2Internal::StepDisconnected()
{
  TKX6v2& e = E();
  if (!ErrorText.empty()) {
    // A ready text: the controller's lookup gives it back unchanged.
    const std::string text = ErrorText;
    ErrorText.clear();
    ReportError(text);
  } else if (AnyRequest()) {
    ConnectBudget = kConnectBudget;
    SetState(Awaiting::ConnectStart);
    e.DoScriptNotifyConnect(ConnStateConnecting);
  }
}

void TKX6v2Internal::SendConnectRequest(uint8_t cmd, Awaiting next, Awaiting without, uint32_t now)
{
  if (!AnyRequest()) {
    SetState(without);
    return;
  }
  SendCommand(cmd);
  SetState(next);
  LastTime = now;
}

void TKX6v2Internal::StepFirstReply(uint32_t now, std::string_view frame, bool& again)
{
  TKX6v2& e = E();
  if (IsReply(frame, 0x81, 3)) {
    SetState(Awaiting::VersionSend);
    Retries = 4;
    again = true;
  } else if (Elapsed(ReplyTimeout(), now)) {
    if (--Retries < 0) {
      // The device was found, so it answered this request once: one that stays silent through all
      // the repeats has stopped answering, and the attempt ends.
      e.DoScriptNotifyConnect(ConnStateDisconnected);
      SetError("KX6v2_NoAnswer", u"Zarizeni prestalo odpovidat.");
      SetState(Awaiting::Restart);
      e.ConnectRequest = false;
    } else {
      SetState(Awaiting::FirstSend);
    }
    again = true;
  }
}

void TKX6v2Internal::StepVersionReply(uint32_t now, std::string_view frame, bool& again)
{
  TKX6v2& e = E();
  if (!IsReply(frame, 0x82, 13)) {
    ConnectReplyMissing(now, "KX6v2_NoVersion", u"Zarizeni neodpovida na prikaz pro zjisteni verze.", again);
    return;
  }
  const std::vector<uint8_t> d = DecodeHex(frame);
  e.DoDeviceChanged(uint32_t(d[0] | d[1] << 8 | d[2] << 16), std::string(1, '\0'), uint16_t(d[3] | d[4] << 8));
  if (AnyRequest()) {
    SetState(Awaiting::ParametersSend);
    Retries = 4;
    again = true;
  } else {
    SetState(Awaiting::Restart);
  }
}

void TKX6v2Internal::StepParametersReply(uint32_t now, std::string_view frame, bool& again)
{
  if (IsReply(frame, 0x83, 3)) {
    SetState(Awaiting::Connected);
    Retries = 4;
    again = true;
  } else {
    ConnectReplyMissing(now, "KX6v2_NoParameters", u"Zarizeni neodpovida na prikaz pro zjisteni parametru.", again);
  }
}

void TKX6v2Internal::StepIdle(bool& again)
{
  TKX6v2& e = E();
  if (e.WriteRequest) {
    SetState(Awaiting::WriteStart);
    e.DoScriptNotifyWrite(ScriptStateWorking);
    again = true;
  } else if (e.ReadRequest) {
    SetState(Awaiting::ReadStart);
    e.DoScriptNotifyRead(ScriptStateWorking);
    again = true;
  } else if (!e.ConnectRequest) {
    SetState(Awaiting::Restart);
    again = true;
  }
}

void TKX6v2Internal::StepTransferStart(bool writing, bool& again)
{
  TKX6v2& e = E();
  again = true;
  if (writing ? e.WriteRequest : e.ReadRequest) {
    SetState(writing ? Awaiting::WriteBlocks : Awaiting::ReadBlocks);
    e.TransferPosition = 0;
    RequestState = Request::None;
    Unanswered = 0;
    AwaitedReply = 0;
    SlowestAnswer = 0;
    AnyAsked = false;
    ReadBackDue = ConfirmDue = false;
    LastRead.clear();
    LastReadAddress = -1;
    if (writing) RewriteBlock = -1;
  } else if (writing) {
    e.DoScriptNotifyWrite(ScriptStateCancelled);
    SetState(Awaiting::WriteEnd);
  } else {
    e.DoScriptNotifyRead(ScriptStateCancelled);
    SetState(Awaiting::ReadEnd);
  }
}

void TKX6v2Internal::StepTransferEnd(bool writing)
{
  TKX6v2& e = E();
  if (writing) {
    e.WriteRequest = false;
    e.lengthWriting = 0;
  } else {
    e.ReadRequest = false;
    e.SetTransferLength(0);
  }
  SetState(Awaiting::Idle);
  if (writing) e.DoScriptNotifyWrite(ScriptStateIdle);
  else e.DoScriptNotifyRead(ScriptStateIdle);
}

void TKX6v2Internal::SendBlock(bool write)
{
  TKX6v2& e = E();
  std::vector<uint8_t> req;
  PutLe(req, uint32_t(BlockAddress), 2);
  AwaitedReply = write ? 0x85 : 0x84;
  AnyAsked = true;
  if (write) {
    for (int i = 0; i < BlockLength; ++i) req.push_back(e.GetShowingByte(BlockAddress + i));
    e.MemoryTouched = true;
    SendCommand(0x05, req);
  } else {
    SendCommand(0x04, req);
  }
}

uint32_t TKX6v2Internal::AnswerWait() const
{
  return std::min(BlockTimeout(), std::max(kLeastAnswerWait, 3 * SlowestAnswer));
}

bool TKX6v2Internal::SortAnswer(std::string_view& frame)
{
  if (!IsReply(frame, 0x84, 3) && !IsReply(frame, 0x85, 3)) return true;
  if (uint8_t(frame[0]) != AwaitedReply) {
    // An answer of the other kind answers nothing asked (a late one of the block before): dropped.
    frame = {};
    return true;
  }
  // The answers carry no address: one of the awaited kind that no request still waits for tells
  // that the line brings answers twice, and one of them may have been taken for a block it did
  // not answer.
  if (Unanswered <= 0) return false;
  --Unanswered;
  // An answer while none is awaited answers a block that was asked again: it is dropped.
  if (RequestState != Request::InFlight) frame = {};
  return true;
}

void TKX6v2Internal::TakeAnswer(uint32_t now, std::string_view frame, bool writing, bool& failed)
{
  TKX6v2& e = E();
  if (RequestState != Request::InFlight || frame.empty()) return;
  const bool asked = Attempts == 0;
  if (IsReply(frame, 0x85, 3)) {
    for (int i = 0; i < BlockLength; ++i)
      e.SetMirrorByte(BlockAddress + i, e.GetShowingByte(BlockAddress + i), kxMirrorWritten);
    RequestState = Request::None;
    ReadBackDue = writing;
    // The request before the next one is a write: its answer brought twice is of the other kind.
    LastRead.clear();
  } else if (IsReply(frame, 0x84, 3) && DecodeHex(frame).size() < size_t(BlockLength)) {
    // A short answer leaves bytes unread: the block is asked again, and counts as unanswered so
    // that a device that cannot deliver it ends the transfer.
    RequestState = Request::SendAgain;
    failed = ++Attempts > 3;
    return;
  } else if (IsReply(frame, 0x84, 3)) {
    // The device answers with a whole block: every byte of it is kept, also those past the end
    // known so far, which is often short of the layout's true end.
    const std::vector<uint8_t> d = DecodeHex(frame);
    const int stored = std::min(int(d.size()), kBlockBytes);
    for (int i = 0; i < stored; ++i) e.SetMirrorByte(BlockAddress + i, d[size_t(i)], kxMirrorRead);
    ReadBackDue = false;
    // An answer like the block before's may be that answer brought twice while this block's request
    // was lost: unless the image asks for the block again anyway (and then compares the two), it is
    // asked once more and keeps the later answer. A block's own answer before says nothing here.
    if (ConfirmDue) ConfirmDue = false;
    else
      ConfirmDue = LastReadAddress != BlockAddress && d == LastRead &&
                   !(e.GetActionMask(BlockAddress) & kxMaskNeedsRead);
    LastRead = d;
    LastReadAddress = BlockAddress;
    const int end = writing ? e.lengthWriting : e.lengthReading;
    const int done = std::min(stored + (writing ? e.TransferPosition : BlockAddress), end);
    e.DoChangeProgress(end > 0 ? int(int64_t(done) * 100 / end) : 50);
    RequestState = Request::None;
  } else {
    return;
  }
  if (asked) SlowestAnswer = std::max(SlowestAnswer, now - RequestTime);
}

bool TKX6v2Internal::NextBlock(bool writing)
{
  TKX6v2& e = E();
  // A written block is read back before the write goes on, whatever the image asks: a confirmation
  // carries no address, and only the device's memory tells that the block arrived.
  if (ReadBackDue || ConfirmDue) return true;
  const int pos = e.GetTransferPosition();
  BlockLength = std::max(0, std::min(kBlockBytes, (writing ? e.lengthWriting : e.lengthReading) - pos));
  if (BlockLength <= 0) return true;
  BlockAddress = pos;
  if (!writing) return true;
  // The device writes whole 8-byte blocks: a short last block grows backwards over bytes whose
  // showing values are valid.
  while (BlockLength < kBlockBytes && BlockAddress > 0 && (e.GetActionMask(BlockAddress - 1) & kxMaskShowingValid)) {
    --BlockAddress;
    ++BlockLength;
  }
  return BlockLength >= kBlockBytes;
}

bool TKX6v2Internal::SendCurrentBlock(uint32_t now, bool writing)
{
  TKX6v2& e = E();
  const bool fresh = RequestState == Request::None;
  if (fresh) Attempts = 0;
  RequestState = Request::InFlight;
  RequestTime = now;
  ++Unanswered;
  bool write = false;
  if (writing && !ReadBackDue && !ConfirmDue) {
    bool allValid = true;
    for (int i = 0; i < BlockLength; ++i) {
      const uint8_t mask = e.GetActionMask(BlockAddress + i);
      if (mask & kxMaskShowingValid) {
        write = write || (mask & kxMaskNeedsWrite);
        continue;
      }
      if ((mask & kxMaskReadStateMask) == kxMaskMirrorConfirmed) return false;
      allValid = false;
    }
    write = write && allValid;
    if (write && fresh && BlockAddress == RewriteBlock) {
      if (++Rewrites >= kBlockWrites) return false;
    } else if (write && fresh) {
      RewriteBlock = BlockAddress;
      Rewrites = 0;
    }
  }
  // A read never writes, whatever the byte status says.
  SendBlock(write);
  return true;
}

void TKX6v2Internal::StepTransfer(uint32_t now, std::string_view frame, bool writing)
{
  TKX6v2& e = E();
  const bool requested = writing ? e.WriteRequest : e.ReadRequest;
  const auto finish = [&](TScriptState result) {
    if (writing) {
      e.DoScriptNotifyWrite(result);
      SetState(Awaiting::WriteEnd);
    } else {
      e.DoScriptNotifyRead(result);
      SetState(Awaiting::ReadEnd);
    }
  };
  if (!SortAnswer(frame)) {
    // The words sit with the engine's own texts; the controller's lookup gives a ready text back unchanged.
    ReportError(e.TranslateA("KX6v2_StrayAnswer", u"Po lince přišla odpověď, na kterou se program neptal (linka "
                                                   u"opakuje odpovědi). Přenos byl ukončen, aby se žádná odpověď "
                                                   u"nepřipsala jinému bloku."));
    finish(ScriptStateFailed);
    return;
  }
  // The answer to the request in flight.
  bool failed = false;
  if (requested) TakeAnswer(now, frame, writing, failed);
  if (failed) {
    finish(ScriptStateFailed);
    return;
  }
  // A block unanswered in time is asked again, at most three times more; then the device is gone,
  // which the user hears before the transfer's result.
  if (RequestState == Request::InFlight && TimeoutElapsed(RequestTime, BlockTimeout(), now)) {
    RequestState = Request::SendAgain;
    if (++Attempts > 3) {
      ReportError("KXuni_DeviceDead");
      finish(ScriptStateFailed);
      return;
    }
  }
  // A block asked more than once is done once its other answers came or the time for them passed;
  // asking the next one sooner would take them for its own.
  if (RequestState == Request::None && Unanswered > 0) {
    if (!TimeoutElapsed(RequestTime, BlockTimeout(), now)) return;
    Unanswered = 0;
  }
  // The next block, once the last one is done (the end of the range may have moved: the controller
  // grows a read to what the layout of the bytes read needs).
  if (requested && RequestState == Request::None && !NextBlock(writing)) {
    finish(ScriptStateFailed);
    return;
  }
  // Send the block (again).
  if (RequestState != Request::InFlight && BlockLength >= 1 && requested) {
    if (!SendCurrentBlock(now, writing)) finish(ScriptStateFailed);
    return;
  }
  if (RequestState == Request::InFlight) return;
  // Nothing left to ask. An answer that came twice would come within the time of an answer: the
  // transfer is done once that time has passed without one.
  if (requested && AnyAsked && !TimeoutElapsed(RequestTime, AnswerWait(), now)) return;
  finish(requested ? ScriptStateOk : ScriptStateCancelled);
}

#include "moc_Kx6v2.cpp"
