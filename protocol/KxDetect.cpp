#include "protocol/KxDetect.h"

#include "comm/TVZSComm32.h"
#include "comm/TZelCleverComm.h"
#include "foundation/HexText.h"
#include "protocol/KxCheckedFrame.h"

#include <algorithm>
#include <cctype>

using namespace kxframe;

namespace {

const char kProbeFirst[] = "\x01\x02\r";
const char kProbeParameters[] = "\x03\x04\r";
const char kProbeProtocol[] = "\x07\x08\r";

enum class Lines { Handshake, Plain };
struct Setting {
  unsigned baud;
  Lines lines;
  uint8_t probes; // bit 0 devices, bit 1 modem
};
constexpr Setting kSettings[12] = {
    {19200, Lines::Handshake, 3}, {19200, Lines::Handshake, 3}, {19200, Lines::Handshake, 3},
    {115200, Lines::Handshake, 3}, {115200, Lines::Handshake, 3}, {115200, Lines::Handshake, 3},
    {19200, Lines::Plain, 1},      {19200, Lines::Plain, 1},      {9600, Lines::Handshake, 2},
    {9600, Lines::Handshake, 2},   {57600, Lines::Handshake, 2},  {57600, Lines::Handshake, 2},
};

TBaudRate RateOf(unsigned baud)
{
  switch (baud) {
  case 9600: return TBaudRate::___9600;
  case 57600: return TBaudRate::__57600;
  case 115200: return TBaudRate::_115200;
  default: return TBaudRate::__19200;
  }
}

const char* DtrName(VZelSignalControl_DTR c)
{
  return c == VZelSignalControl_DTROff ? "Off" : c == VZelSignalControl_DTREnable ? "Enable" : "Handshake";
}

const char* RtsName(VZelSignalControl_RTS c)
{
  switch (c) {
  case VZelSignalControl_RTSOff: return "Off";
  case VZelSignalControl_RTSEnable: return "Enable";
  case VZelSignalControl_RTSHandshake: return "Handshake";
  default: return "Toggle";
  }
}

std::string Upper(std::string_view s)
{
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsToken(std::string_view frame) { return frame.size() > 2 && uint8_t(frame[0]) == Reply(CmdToken); }

// Which check the device used is not known yet: either counts, anything else is no reply.
bool CheckedReply(std::string_view frame, uint8_t cmd, size_t moreThan)
{
  return frame.size() > moreThan && uint8_t(frame[0]) == cmd && (CheckOk(frame, 3) || CheckOk(frame, 5));
}

} // namespace

TKxDetect::TKxDetect(QObject* Owner, VZelCommunicationComponent* channel) : TKXUniversal(Owner, channel)
{
  SetStateMachine(std::make_unique<TKxDetectInternal>(*this));
}

TKxDetect::~TKxDetect() = default;

TKxDetectInternal::TKxDetectInternal(TKxDetect& engine) : TKXInternal(engine) {}

TConnState TKxDetectInternal::GetConnState() const
{
  if (State <= 2) return ConnStateDisconnecting;
  if (State == 3) return ConnStateDisconnected;
  if (State <= 15) return ConnStateConnecting;
  if (State == 16) return ConnStateIdle;
  return ConnStateWorking;
}

void TKxDetectInternal::Tick(VZelGeneralDistributor*, uint32_t& TheTime) { RunSteps(TheTime, {}); }

void TKxDetectInternal::ReceiveFrame(VZelGeneralDistributor*, TChannelKey Channel, uint32_t& TheTime,
                                     std::string_view Data, bool& processed)
{
  if (processed || !Channel.IsNil()) return;
  RunSteps(TheTime, Data);
}

void TKxDetectInternal::MarkReceivedFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t&)
{
  const std::string_view pending = E().PendingText(Distributor, Channel, 0);
  const size_t end = pending.find_first_of(std::string_view("\0\n\r", 3));
  if (end != std::string_view::npos) E().ClaimFrame(Distributor, Channel, 0, int(end + 1), false);
}

void TKxDetectInternal::MarkSentFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t&)
{
  const std::string_view pending = E().PendingText(Distributor, Channel, 1);
  const size_t end = pending.find(kFrameEnd);
  if (end != std::string_view::npos) E().ClaimFrame(Distributor, Channel, 1, int(end + 1), false);
}

void TKxDetectInternal::SendFrame(std::string_view text)
{
  SendRaw(SealFrameOf(text, E().DetectResult == 5 ? 5 : 3));
}

void TKxDetectInternal::SendCommand(uint8_t cmd) { SendFrame(std::string(1, char(cmd))); }

void TKxDetectInternal::Found(int result, uint32_t now)
{
  Passes = 0;
  E().DetectResult = result;
  SetState(8);
  LastTime = now;
}

void TKxDetectInternal::Step(uint32_t now, std::string_view frame, bool& again)
{
  TKxDetect& e = E();
  switch (State) {
  case 0:
    SetState(3);
    break;

  case 3:
    if (e.Activity != kxuniOff && AnyRequest()) {
      SetState(4);
      LastTime = now;
      ProbePhase = 0;
      SettingIndex = -1;
      again = true;
    }
    break;

  case 4:
    e.DetectResult = 0;
    if (AnyRequest()) {
      e.DoScriptNotifyConnect(ConnStateConnecting);
      SetState(6);
      LastTime = now;
    } else {
      SetState(3);
    }
    again = true;
    break;

  case 5:
    if (Elapsed(300, now)) SetState(6);
    break;

  case 6:
    if (ProbePhase != 1 && ProbePhase != 2) {
      ChooseSetting(now);
      if (State != 6) {
        again = true;
        return;
      }
    }
    if (IsToken(frame)) {
      SendRaw("\r");
      SendCommand(CmdGetProtocol);
      ProbePhase = 10;
      SetState(7);
      LastTime = now;
    } else {
      if (ProbePhase == 1 && Elapsed(1000, now)) ProbePhase = 2;
      if (ProbePhase == 2) {
        SetState(7);
        LastTime = now;
        again = true;
      }
    }
    break;

  case 7: StepProbing(now, frame, again); break;

  case 8:
    if (!Direct()) {
      SetState(10);
      again = true;
    } else {
      SendCommand(CmdEndTurn);
      SetState(9);
      LastTime = now;
    }
    break;

  case 9:
    if (CheckedReply(frame, Reply(CmdEndTurn), 2)) {
      SetState(10);
      again = true;
    } else if (Elapsed(ReplyTimeout(), now)) {
      SetState(10);
      again = true;
    }
    break;

  case 10:
    SetState(16);
    e.DoScriptNotifyConnect(ConnStateIdle);
    again = true;
    break;

  case 11:
  case 12:
  case 13:
  case 14:
  case 15: StepModem(now, frame, again); break;

  case 16:
    if (!AnyRequest()) {
      SetState(0);
      again = true;
      break;
    }
    if (Direct()) {
      if (!Elapsed(100, now) || !IsToken(frame)) break;
    } else if (e.ReadRequest || e.WriteRequest || !Elapsed(2000, now)) {
      break;
    }
    LastTime = now;
    if (e.Activity == kxuniActive) SendCommand(CmdEndTurn);
    break;

  default: SetState(3); break;
  }
}

void TKxDetectInternal::ChooseSetting(uint32_t now)
{
  TKxDetect& e = E();
  if (!RetrySame) ++SettingIndex;
  IsRetry = RetrySame;
  RetrySame = false;
  ProtocolTwoPending = false;
  if (SettingIndex >= 12) {
    EndPass();
    return;
  }
  const Setting& s = kSettings[SettingIndex];
  ProbePhase = 2;
  // The program's channel is the switching one; a bare serial port serves as well.
  auto* serial = dynamic_cast<TVZSComm32*>(e.Channel);
  auto* clever = dynamic_cast<TZelCleverComm*>(e.Channel);
  if (!Direct() || (!serial && !clever)) {
    if (SettingIndex > 10) {
      EndPass();
      return;
    }
    ProbeFlags = 1;
    return;
  }
  ProbeFlags = s.probes;
  bool changed = SettingIndex == 0;
  VZelSignalControl_RTS rts = VZelSignalControl_RTSHandshake;
  bool dtr = true, rtsOn = true, cts = true;
  if (IsRetry) {
    rts = VZelSignalControl_RTSOff;
    rtsOn = false;
    cts = false;
  } else if (s.lines == Lines::Plain) {
    rts = VZelSignalControl_RTSEnable;
    dtr = false;
    cts = false;
  }
  const auto setLine = [&](auto& port, VZSComm32Signals& sig) {
    if (port.BaudRate() != RateOf(s.baud) || port.DataBits() != TDataBits::_8 || port.Parity() != TParity::None ||
        port.StopBits() != TStopBits::_1) {
      port.SetBaudRate(RateOf(s.baud));
      port.SetDataBits(TDataBits::_8);
      port.SetParity(TParity::None);
      port.SetStopBits(TStopBits::_1);
      ProbePhase = 1;
      changed = true;
    }
    if (sig.DTRControl() != VZelSignalControl_DTREnable || sig.DTR() != dtr || sig.RTSControl() != rts ||
        sig.RTS() != rtsOn || sig.CTSHandshake() != cts) {
      sig.SetDTRControl(VZelSignalControl_DTREnable);
      sig.SetDTR(dtr);
      sig.SetRTSControl(rts);
      sig.SetRTS(rtsOn);
      sig.SetCTSHandshake(cts);
      changed = true;
    }
  };
  if (clever) setLine(*clever, clever->GetSignals());
  else setLine(*serial, serial->Signals());
  if (changed)
    e.DoDebug(5, "BaudRate=" + std::to_string(s.baud) + ", databits=8, parity=None, stopbits=1, CTShand=" +
                     (cts ? "True" : "False") + ", RTS=" + RtsName(rts) + "/" + (rtsOn ? "1" : "0") +
                     ", DTR=" + DtrName(VZelSignalControl_DTREnable) + "/" + (dtr ? "1" : "0"));
  LastTime = now;
}

void TKxDetectInternal::EndPass()
{
  TKxDetect& e = E();
  SetState(0);
  // The search is bounded: after its last pass the requests go, and the owner hears that nothing
  // answered. Otherwise a new pass starts from the first setting.
  if (++Passes < kDetectPasses) return;
  Passes = 0;
  e.ConnectRequest = e.ReadRequest = e.WriteRequest = false;
  e.DoScriptNotifyConnect(ConnStateDisconnected);
}

void TKxDetectInternal::StepProbing(uint32_t now, std::string_view frame, bool& again)
{
  if (!AnyRequest()) {
    Passes = 0; // a search called off: the next one gets its passes again
    SetState(3);
    again = true;
    return;
  }
  if (IsToken(frame)) {
    SendRaw("\r");
    SendCommand(CmdGetProtocol);
    LastTime = now;
    return;
  }
  if (CheckedReply(frame, Reply(CmdGetProtocol), 4)) {
    Found(int(HexDigitValue(frame[2], 0) * 16 + HexDigitValue(frame[1], 0)), now);
    return;
  }
  if (CheckedReply(frame, Reply(CmdGetParameters), 5) && frame[1] == '4' && frame[2] == '0' && frame[3] >= '1' &&
      frame[3] <= '4' && frame[4] == '0') {
    // A protocol 3 device with 260, 516, 772 or 1028 bytes gives the same first bytes.
    if (frame.size() >= size_t(MinReplyLength(Reply(CmdGetParameters)))) ProtocolTwoPending = true;
    else Found(2, now);
    return;
  }
  if (Direct() && (ProbeFlags & 2) && frame == "OK\r") {
    ModemRetries = 3;
    SetState(11);
    LastTime = now;
    return;
  }
  switch (ProbePhase) {
  case 2:
    if (ProbeFlags & 1) {
      SendRaw("\r");
      SendRaw(kProbeFirst);
    }
    ProbePhase = (ProbeFlags & 2) ? 3 : 10;
    LastTime = now;
    return;
  case 3:
    if (Elapsed(100, now)) {
      SendRaw("AT\r");
      ProbePhase = (ProbeFlags & 1) ? 10 : 12;
      LastTime = now;
      return;
    }
    break;
  case 10:
    if (Elapsed(100, now)) {
      SendRaw(kProbeParameters);
      ProbePhase = 11;
      LastTime = now;
      return;
    }
    break;
  case 11:
    if (Elapsed(100, now)) {
      SendRaw(kProbeProtocol);
      ProbePhase = 12;
      return;
    }
    break;
  default: break;
  }
  if (Elapsed(ReplyTimeout(), now)) {
    if (ProtocolTwoPending) {
      Found(2, now);
    } else {
      SetState(6);
      again = true;
    }
  }
}

void TKxDetectInternal::StepModem(uint32_t now, std::string_view frame, bool& again)
{
  TKxDetect& e = E();
  const std::string up = Upper(frame);
  const bool echo = up.size() >= 3 && up.rfind("AT", 0) == 0 && up.back() == '\r';
  const auto has = [&](const char* text) { return up.find(text) != std::string::npos; };
  const auto noFrameRetry = [&](uint8_t backTo) {
    if (!Elapsed(300, now)) return;
    if (--ModemRetries > 0) {
      SendRaw("ATI\r");
      GcapAsked = false;
      LastTime = now;
      SetState(backTo);
    } else {
      SetState(0);
      again = true;
    }
  };
  const auto done = [&] {
    SetState(10);
    e.DetectResult = ModemKind;
    again = true;
  };
  switch (State) {
  case 11:
    if (!frame.empty() && (echo || IsToken(frame))) {
      ModemKind = 0;
      SendRaw("\r");
      SendCommand(CmdGetProtocol);
      ProbePhase = 10;
      SetState(7);
      LastTime = now;
    } else if (Elapsed(1000, now)) {
      SetState(12);
      SendRaw("ATI\r");
      GcapAsked = false;
      LastTime = now;
    }
    break;

  case 12:
    if (frame.empty()) {
      noFrameRetry(12);
      break;
    }
    LastTime = now;
    if (echo && up != (GcapAsked ? "AT+GCAP\r" : "ATI\r")) {
      SetState(6);
      ModemKind = 0;
      again = true;
    } else if (GcapAsked) {
      // A module of any maker that says it takes GSM commands (27.007) is a GSM modem.
      if (has("+CGSM")) ModemKind = kxModemGsm;
      if (has("OK\r") || has("ERROR\r")) {
        if (ModemKind & 0x100) {
          done();
        } else {
          e.UnknownModemSeen = true;
          SetState(5);
        }
      }
    } else if (has("OK\r")) {
      if (ModemKind & 0x100) {
        done();
      } else {
        // Makers the list does not know (every current one) are asked their capabilities.
        SendRaw("AT+GCAP\r");
        GcapAsked = true;
      }
    } else if (has("ERROR\r")) {
      SetState(6);
      ModemKind = 0;
      again = true;
    } else if (has("SIEMENS") || has("032\r") || has("042\r") || has("CINTERION\r") || has("WAVECOM") ||
               has("NOKIA") || has("ERICSSON") || has("T39\r") || has("MOTOROLA") || has("ALCATEL") ||
               has("ZEL MODEM SIMULATOR") || has("+GCAP:")) {
      ModemKind = kxModemGsm;
    } else if (has("AGERE")) {
      ModemKind = kxModemAgere;
    } else if (has("56000")) {
      ModemKind = kxModemAgere;
      SetState(13);
    } else if (has("MODEM") && ModemKind == 0) {
      ModemKind = kxModemOther;
    }
    break;

  case 13:
    if (frame.empty()) {
      noFrameRetry(12);
    } else if (has("OK\r")) {
      SetState(14);
      LastTime = now;
    } else if (has("ERROR\r")) {
      SetState(6);
      ModemKind = 0;
      again = true;
    } else {
      LastTime = now;
    }
    break;

  case 14:
    if (Elapsed(500, now)) {
      SendRaw("AT+GMI\r");
      SetState(15);
      LastTime = now;
    }
    break;

  case 15:
    if (frame.empty()) {
      noFrameRetry(12);
      break;
    }
    LastTime = now;
    if (echo && up != "AT+GMI\r") {
      SetState(6);
      ModemKind = 0;
      again = true;
    } else if (!has("OK\r")) {
      if (has("ERROR\r")) done();
      else if (has("CONEXANT")) ModemKind = kxModemConexant;
    } else if (ModemKind == kxModemConexant) {
      if (IsRetry) {
        done();
      } else {
        RetrySame = true;
        SetState(6);
        ModemKind = 0;
        again = true;
      }
    } else if (ModemKind & 0x100) {
      done();
    } else {
      DebugNote("KxDetect: modem bez identifikace");
      SetState(5);
    }
    break;

  default: break;
  }
}
