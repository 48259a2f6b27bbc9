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

TKX6v2Internal::TKX6v2Internal(TKX6v2& engine) : TKXInternal(engine) {}

TConnState TKX6v2Internal::GetConnState() const
{
  if (State <= 2) return ConnStateDisconnecting;
  if (State == 3) return ConnStateDisconnected;
  if (State <= 13) return ConnStateConnecting;
  if (State == 14) return ConnStateIdle;
  return ConnStateWorking;
}

void TKX6v2Internal::ForceDisconnected() { SetState(3); }

void TKX6v2Internal::SendCommand(uint8_t cmd, const std::vector<uint8_t>& data) { E().SendComData(BuildFrame(cmd, data)); }

void TKX6v2Internal::Tick(VZelGeneralDistributor*, uint32_t& TheTime) { RunSteps(TheTime, {}); }

void TKX6v2Internal::ReceiveFrame(VZelGeneralDistributor*, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, bool& processed)
{
  if (processed || !Channel.IsNil()) return;
  // A frame with a wrong check byte counts as no reply.
  if (Data.size() >= 3 && !CheckOk(Data, 2)) {
    E().DoDebug(1, "KX6v2: chybny kontrolni soucet, ramec zahozen");
    return;
  }
  RunSteps(TheTime, Data);
}

void TKX6v2Internal::MarkReceivedFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t&)
{
  const FrameClaim claim = ClaimKx2(E().PendingText(Distributor, Channel, 0));
  if (claim.length > 0) E().ClaimFrame(Distributor, Channel, 0, claim.length, claim.bad);
}

void TKX6v2Internal::MarkSentFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t&)
{
  const FrameClaim claim = ClaimKx2(E().PendingText(Distributor, Channel, 1));
  if (claim.length > 0) E().ClaimFrame(Distributor, Channel, 1, claim.length, claim.bad);
}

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
    SetState(0);
    E().ConnectRequest = false;
  } else {
    SetState(4);
    Retries = 10;
    again = true;
  }
  return true;
}

void TKX6v2Internal::Step(uint32_t now, std::string_view frame, bool& again)
{
  TKX6v2& e = E();
  switch (State) {
  case 0:
    Retries = 4;
    SetState(1);
    again = true;
    break;

  case 1:
    e.SendComData(Kx2ResetFrame());
    SetState(2);
    LastTime = now;
    break;

  case 2:
    if (IsReply(frame, 0x86, 3)) {
      e.ClearMonitoringGroups();
      e.DoChangeMonitoring(true, nullptr);
      SetState(3);
    } else if (Elapsed(ReplyTimeout(), now)) {
      if (--Retries < 0) {
        SetError("KX6v2_CannotReset", u"Zarizeni nelze vyresetovat.");
        SetState(3);
      } else {
        SetState(1);
        again = true;
      }
    }
    break;

  case 3:
    if (!ErrorText.empty()) {
      // A ready text: the controller's lookup gives it back unchanged.
      const std::string text = ErrorText;
      ErrorText.clear();
      int severity = platform::MB_ICONERROR;
      e.DoError(severity, text, {});
      if (severity != 0) e.ShowUntakenError(text, e.TranslateA("ErrorCaption", u"Chyba"), platform::MB_OK | severity);
    } else if (AnyRequest()) {
      ConnectBudget = kConnectBudget;
      SetState(4);
      e.DoScriptNotifyConnect(ConnStateConnecting);
    }
    break;

  case 4:
    SetState(5);
    Retries = 10;
    again = true;
    break;

  case 5:
    if (AnyRequest()) {
      SendCommand(0x01);
      SetState(6);
      LastTime = now;
    } else {
      SetState(3);
    }
    break;

  case 6:
    if (IsReply(frame, 0x81, 3)) {
      SetState(9);
      Retries = 4;
      again = true;
    } else if (Elapsed(ReplyTimeout(), now)) {
      if (--Retries < 0) {
        // The device was found, so it answered this request once: one that stays silent through all
        // the repeats has stopped answering, and the attempt ends.
        e.DoScriptNotifyConnect(ConnStateDisconnected);
        SetError("KX6v2_NoAnswer", u"Zarizeni prestalo odpovidat.");
        SetState(0);
        e.ConnectRequest = false;
      } else {
        SetState(5);
      }
      again = true;
    }
    break;

  case 9:
    if (AnyRequest()) {
      SendCommand(0x02);
      SetState(10);
      LastTime = now;
    } else {
      SetState(0);
    }
    break;

  case 10:
    if (IsReply(frame, 0x82, 13)) {
      const std::vector<uint8_t> d = DecodeHex(frame);
      e.DoDeviceChanged(uint32_t(d[0] | d[1] << 8 | d[2] << 16), std::string(1, '\0'), uint16_t(d[3] | d[4] << 8));
      if (AnyRequest()) {
        SetState(11);
        Retries = 4;
        again = true;
      } else {
        SetState(0);
      }
    } else {
      ConnectReplyMissing(now, "KX6v2_NoVersion", u"Zarizeni neodpovida na prikaz pro zjisteni verze.", again);
    }
    break;

  case 11:
    if (AnyRequest()) {
      SendCommand(0x03);
      SetState(12);
      LastTime = now;
    } else {
      SetState(0);
    }
    break;

  case 12:
    if (IsReply(frame, 0x83, 3)) {
      SetState(13);
      Retries = 4;
      again = true;
    } else {
      ConnectReplyMissing(now, "KX6v2_NoParameters", u"Zarizeni neodpovida na prikaz pro zjisteni parametru.", again);
    }
    break;

  case 13:
    SetState(14);
    e.DoScriptNotifyConnect(ConnStateIdle);
    LastTime = now;
    break;

  case 14:
    if (e.WriteRequest) {
      SetState(15);
      e.DoScriptNotifyWrite(ScriptStateWorking);
      again = true;
    } else if (e.ReadRequest) {
      SetState(18);
      e.DoScriptNotifyRead(ScriptStateWorking);
      again = true;
    } else if (!e.ConnectRequest) {
      SetState(0);
      again = true;
    }
    break;

  case 15:
    if (e.WriteRequest) {
      SetState(16);
      e.TransferPosition = 0;
      RequestState = 0;
      RewriteBlock = -1;
    } else {
      e.DoScriptNotifyWrite(ScriptStateCancelled);
      SetState(17);
    }
    again = true;
    break;

  case 16: StepTransfer(now, frame, true); break;

  case 17:
    e.WriteRequest = false;
    e.lengthWriting = 0;
    SetState(14);
    e.DoScriptNotifyWrite(ScriptStateIdle);
    break;

  case 18:
    if (e.ReadRequest) {
      SetState(19);
      e.TransferPosition = 0;
      RequestState = 0;
    } else {
      e.DoScriptNotifyRead(ScriptStateCancelled);
      SetState(21);
    }
    again = true;
    break;

  case 19: StepTransfer(now, frame, false); break;

  case 21:
    e.ReadRequest = false;
    e.SetTransferLength(0);
    SetState(14);
    e.DoScriptNotifyRead(ScriptStateIdle);
    break;

  default: SetState(3); break;
  }
}

void TKX6v2Internal::SendBlock(bool write)
{
  TKX6v2& e = E();
  std::vector<uint8_t> req;
  PutLe(req, uint32_t(BlockAddress), 2);
  if (write) {
    for (int i = 0; i < BlockLength; ++i) req.push_back(e.GetShowingByte(BlockAddress + i));
    SendCommand(0x05, req);
  } else {
    SendCommand(0x04, req);
  }
}

void TKX6v2Internal::StepTransfer(uint32_t now, std::string_view frame, bool writing)
{
  TKX6v2& e = E();
  const bool requested = writing ? e.WriteRequest : e.ReadRequest;
  const int length = writing ? e.lengthWriting : e.lengthReading;
  const auto finish = [&](TScriptState result) {
    if (writing) {
      e.DoScriptNotifyWrite(result);
      SetState(17);
    } else {
      e.DoScriptNotifyRead(result);
      SetState(21);
    }
  };
  // The answer to the request in flight.
  if (requested && RequestState == 1 && IsReply(frame, 0x85, 3)) {
    for (int i = 0; i < BlockLength; ++i)
      e.SetMirrorByte(BlockAddress + i, e.GetShowingByte(BlockAddress + i), kxMirrorWritten);
    RequestState = 0;
  } else if (requested && RequestState == 1 && IsReply(frame, 0x84, 3) && DecodeHex(frame).size() < size_t(BlockLength)) {
    // A short answer leaves bytes unread: the block is asked again, and counts as unanswered so
    // that a device that cannot deliver it ends the transfer.
    RequestState = 2;
    if (++Attempts > 3) {
      finish(ScriptStateFailed);
      return;
    }
  } else if (requested && RequestState == 1 && IsReply(frame, 0x84, 3)) {
    const std::vector<uint8_t> d = DecodeHex(frame);
    const int stored = std::min(int(d.size()), BlockLength);
    for (int i = 0; i < stored; ++i) e.SetMirrorByte(BlockAddress + i, d[size_t(i)], kxMirrorRead);
    const int base = writing ? e.TransferPosition : BlockAddress;
    e.DoChangeProgress(length > 0 ? int(int64_t(stored + base) * 100 / length) : 50);
    RequestState = 0;
  }
  // A block unanswered in time is asked again, at most three times more.
  if (RequestState == 1 && TimeoutElapsed(RequestTime, BlockTimeout(), now)) {
    RequestState = 2;
    if (++Attempts > 3) {
      finish(ScriptStateFailed);
      return;
    }
  }
  // The next block, once the last one is done.
  if (requested && RequestState == 0) {
    const int pos = e.GetTransferPosition();
    BlockLength = std::max(0, std::min(8, length - pos));
    if (BlockLength > 0) {
      BlockAddress = pos;
      if (writing) {
        // The device writes whole 8-byte blocks: a short last block grows backwards over bytes
        // whose showing values are valid.
        while (BlockLength < 8 && BlockAddress > 0 && (e.GetActionMask(BlockAddress - 1) & kxMaskShowingValid)) {
          --BlockAddress;
          ++BlockLength;
        }
        if (BlockLength < 8) {
          finish(ScriptStateFailed);
          return;
        }
      }
    }
  }
  // Send the block (again).
  if (RequestState != 1 && BlockLength >= 1 && requested) {
    const bool fresh = RequestState == 0;
    if (fresh) Attempts = 0;
    RequestState = 1;
    RequestTime = now;
    bool write = false;
    if (writing) {
      bool allValid = true;
      for (int i = 0; i < BlockLength; ++i) {
        const uint8_t mask = e.GetActionMask(BlockAddress + i);
        if (mask & kxMaskShowingValid) {
          write = write || (mask & kxMaskNeedsWrite);
          continue;
        }
        if ((mask & kxMaskReadStateMask) == kxMaskMirrorConfirmed) {
          finish(ScriptStateFailed);
          return;
        }
        allValid = false;
      }
      write = write && allValid;
      if (write && fresh && BlockAddress == RewriteBlock) {
        if (++Rewrites >= kBlockWrites) {
          finish(ScriptStateFailed);
          return;
        }
      } else if (write && fresh) {
        RewriteBlock = BlockAddress;
        Rewrites = 0;
      }
    }
    // A read never writes, whatever the byte status says.
    SendBlock(write);
    return;
  }
  // Nothing left in flight: the transfer is over.
  if (RequestState != 1) finish(requested ? ScriptStateOk : ScriptStateCancelled);
}
