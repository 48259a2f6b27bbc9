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
// Over a modem call the line is left alone and only the device probes are repeated.
constexpr int kModemProbeCycles = 11;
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

// A modem's line in upper case as one ended by CR: an LF alone ends a line too, and a numeric
// result (V0) stands for its word.
std::string ModemLine(std::string_view frame)
{
  std::string line = Upper(frame);
  if (!line.empty() && line.back() == '\n') line.back() = '\r';
  if (line == "0\r") return "OK\r";
  if (line == "4\r") return "ERROR\r";
  return line;
}

// A device's reply to a probe, whatever it says (an error reply too).
bool AnsweredProbe(std::string_view frame)
{
  return frame.size() > 2 && uint8_t(frame[0]) >= 0x80 && (CheckOk(frame, 3) || CheckOk(frame, 5));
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

TKxDetectInternal::TKxDetectInternal(TKxDetect& engine) : TKXInternal(engine, Awaiting::Request, Awaiting::Idle) {}

void TKxDetectInternal::ReceiveFrame(VZelGeneralDistributor*, TChannelKey Channel, uint32_t& TheTime,
                                     std::string_view Data, bool& processed)
{
  if (processed || !Channel.IsNil()) return;
  if (IsToken(Data)) E().TokenHeard = true;
  RunSteps(TheTime, Data);
}

// Any line end ends what the device or a modem says; what went out ends with the frame's end.
FrameClaim TKxDetectInternal::ClaimNext(std::string_view pending, int direction) const
{
  const size_t end = direction == 0 ? pending.find_first_of(std::string_view("\0\n\r", 3)) : pending.find(kFrameEnd);
  if (end == std::string_view::npos) return {};
  return {int(end + 1), false};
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
  SetState(Awaiting::FoundTurnBack);
  LastTime = now;
}

void TKxDetectInternal::AskProtocol(uint32_t now)
{
  SendRaw("\r");
  SendCommand(CmdGetProtocol);
  ProbePhase = Probe::ParametersDue;
  SetState(Awaiting::ProbeReply);
  LastTime = now;
}

void TKxDetectInternal::Step(uint32_t now, std::string_view frame, bool& again)
{
  switch (Current()) {
  case Awaiting::Restart: SetState(Awaiting::Request); break;
  case Awaiting::Request: StepRequest(now, again); break;
  case Awaiting::SearchStart: StepSearchStart(now, again); break;
  case Awaiting::ModemDropped:
    if (Elapsed(300, now)) SetState(Awaiting::Setting);
    break;
  case Awaiting::Setting: StepSetting(now, frame, again); break;
  case Awaiting::ProbeReply: StepProbing(now, frame, again); break;
  case Awaiting::FoundTurnBack: StepFound(now, again); break;
  case Awaiting::EndTurnReply: StepEndTurnReply(now, frame, again); break;
  case Awaiting::Connected:
    EnterIdle();
    again = true;
    break;
  case Awaiting::ModemEcho:
  case Awaiting::ModemIdentity:
  case Awaiting::ModemOkAfter56000:
  case Awaiting::ModemPause:
  case Awaiting::ModemMaker: StepModem(now, frame, again); break;
  case Awaiting::Idle: StepIdle(now, frame, again); break;
  default: SetState(Awaiting::Request); break;
  }
}

void TKxDetectInternal::StepRequest(uint32_t now, bool& again)
{
  if (E().Activity == kxuniOff || !AnyRequest()) return;
  SetState(Awaiting::SearchStart);
  LastTime = now;
  ProbePhase = Probe::None;
  SettingIndex = -1;
  again = true;
}

void TKxDetectInternal::StepSearchStart(uint32_t now, bool& again)
{
  E().DetectResult = 0;
  E().TokenHeard = false;
  if (AnyRequest()) {
    E().DoScriptNotifyConnect(ConnStateConnecting);
    SetState(Awaiting::Setting);
    LastTime = now;
    SearchStart = now;
  } else {
    SetState(Awaiting::Request);
  }
  again = true;
}

void TKxDetectInternal::StepSetting(uint32_t now, std::string_view frame, bool& again)
{
  if (ProbePhase != Probe::Settling && ProbePhase != Probe::Ready) {
    ChooseSetting(now);
    if (Current() != Awaiting::Setting) {
      again = true;
      return;
    }
  }
  if (IsToken(frame)) {
    AskProtocol(now);
    return;
  }
  if (ProbePhase == Probe::Settling && Elapsed(1000, now)) ProbePhase = Probe::Ready;
  if (ProbePhase == Probe::Ready) {
    SetState(Awaiting::ProbeReply);
    LastTime = now;
    again = true;
  }
}

void TKxDetectInternal::StepFound(uint32_t now, bool& again)
{
  if (!Direct()) {
    SetState(Awaiting::Connected);
    again = true;
    return;
  }
  SendCommand(CmdEndTurn);
  SetState(Awaiting::EndTurnReply);
  TurnBackAnswered = false;
  LastTime = now;
}

void TKxDetectInternal::StepEndTurnReply(uint32_t now, std::string_view frame, bool& again)
{
  TKxDetect& e = E();
  bool done = Elapsed(TurnBackAnswered ? kTokenAfterTurnBack : ReplyTimeout(), now);
  if (IsToken(frame)) {
    // The turn is the device's again, as in idle.
    if (e.Activity == kxuniActive) SendCommand(CmdEndTurn);
    done = true;
  } else if (!TurnBackAnswered && CheckedReply(frame, Reply(CmdEndTurn), 2)) {
    // A device found without a token may have handed one out before the port was open: on a cable
    // the next comes soon after the turn went back, behind a call found up none ever does.
    TurnBackAnswered = true;
    LastTime = now;
    done = e.TokenHeard;
  }
  if (done) {
    SetState(Awaiting::Connected);
    again = true;
  }
}

void TKxDetectInternal::StepIdle(uint32_t now, std::string_view frame, bool& again)
{
  TKxDetect& e = E();
  if (!AnyRequest()) {
    SetState(Awaiting::Restart);
    again = true;
    return;
  }
  if (Direct()) {
    if (!Elapsed(100, now) || !IsToken(frame)) return;
  } else if (e.ReadRequest || e.WriteRequest || !Elapsed(2000, now)) {
    return;
  }
  LastTime = now;
  if (e.Activity == kxuniActive) SendCommand(CmdEndTurn);
}

void TKxDetectInternal::ChooseSetting(uint32_t now)
{
  TKxDetect& e = E();
  if (!RetrySame) ++SettingIndex;
  IsRetry = RetrySame;
  RetrySame = false;
  ProtocolTwoPending = false;
  if (e.SearchBound > 0 && TimeoutElapsed(SearchStart, e.SearchBound, now)) {
    Passes = kDetectPasses - 1; // the bound ends the search as its last pass would
    EndPass();
    return;
  }
  if (SettingIndex >= int(std::size(kSettings))) {
    EndPass();
    return;
  }
  const Setting& s = kSettings[SettingIndex];
  ProbePhase = Probe::Ready;
  // The program's channel is the switching one; a bare serial port serves as well.
  auto* serial = dynamic_cast<TVZSComm32*>(e.Channel);
  auto* clever = dynamic_cast<TZelCleverComm*>(e.Channel);
  if (!Direct() || (!serial && !clever)) {
    if (SettingIndex >= kModemProbeCycles) {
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
      ProbePhase = Probe::Settling;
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
  SetState(Awaiting::Restart);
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
    SetState(Awaiting::Request);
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
    // A protocol 3 device with 260, 516, 772 or 1028 bytes gives the same first bytes: its
    // GetProtocol answer decides, so that probe follows.
    if (frame.size() < size_t(MinReplyLength(Reply(CmdGetParameters)))) {
      Found(2, now);
      return;
    }
    ProtocolTwoPending = true;
  }
  if (Direct() && (ProbeFlags & 2) && ModemLine(frame) == "OK\r") {
    ModemRetries = 3;
    SetState(Awaiting::ModemEcho);
    LastTime = now;
    return;
  }
  // The spacing leaves room for a reply; once a device has answered, the line is free at once.
  const bool answered = AnsweredProbe(frame);
  const auto due = [&] { return answered || Elapsed(100, now); };
  switch (ProbePhase) {
  case Probe::Ready:
    if (ProbeFlags & 1) {
      SendRaw("\r");
      SendRaw(kProbeFirst);
    }
    ProbePhase = (ProbeFlags & 2) ? Probe::ModemDue : Probe::ParametersDue;
    LastTime = now;
    return;
  case Probe::ModemDue:
    if (due()) {
      SendRaw("AT\r");
      ProbePhase = (ProbeFlags & 1) ? Probe::ParametersDue : Probe::AllSent;
      LastTime = now;
      return;
    }
    break;
  case Probe::ParametersDue:
    if (due()) {
      SendRaw(kProbeParameters);
      ProbePhase = Probe::ProtocolDue;
      LastTime = now;
      return;
    }
    break;
  case Probe::ProtocolDue:
    if (due()) {
      SendRaw(kProbeProtocol);
      ProbePhase = Probe::AllSent;
      return;
    }
    break;
  default: break;
  }
  if (Elapsed(ReplyTimeout(), now)) {
    if (ProtocolTwoPending) {
      Found(2, now);
    } else {
      SetState(Awaiting::Setting);
      again = true;
    }
  }
}

// A modem's answer as the identification compares it: upper-cased, an echo told apart.
struct TKxDetectInternal::ModemAnswer {
  explicit ModemAnswer(std::string_view frame) : up(ModemLine(frame)), empty(frame.empty())
  {
    echo = up.size() >= 3 && up.rfind("AT", 0) == 0 && up.back() == '\r';
  }
  bool Has(const char* text) const { return up.find(text) != std::string::npos; }
  std::string up;
  bool empty;
  bool echo = false;
};

namespace {

bool NamesListedGsmMaker(std::string_view up)
{
  static const char* const kMakers[] = {"SIEMENS", "032\r",  "042\r",  "CINTERION\r", "WAVECOM",
                                        "NOKIA",   "ERICSSON", "T39\r", "MOTOROLA",     "ALCATEL",
                                        "ZEL MODEM SIMULATOR",   "+GCAP:"};
  return std::any_of(std::begin(kMakers), std::end(kMakers),
                     [&](const char* m) { return up.find(m) != std::string_view::npos; });
}

} // namespace

void TKxDetectInternal::StepModem(uint32_t now, std::string_view frame, bool& again)
{
  const ModemAnswer a(frame);
  switch (Current()) {
  case Awaiting::ModemEcho: StepModemEcho(now, frame); break;
  case Awaiting::ModemIdentity: StepModemIdentity(now, a, again); break;
  case Awaiting::ModemOkAfter56000: StepModemOkAfter56000(now, a, again); break;
  case Awaiting::ModemPause:
    if (Elapsed(500, now)) {
      SendRaw("AT+GMI\r");
      SetState(Awaiting::ModemMaker);
      LastTime = now;
    }
    break;
  case Awaiting::ModemMaker: StepModemMaker(now, a, again); break;
  default: break;
  }
}

void TKxDetectInternal::AskModemIdentity(uint32_t now)
{
  E().ModemSeen = true;
  SetState(Awaiting::ModemIdentity);
  SendRaw("ATI\r");
  GcapAsked = false;
  LastTime = now;
}

void TKxDetectInternal::ModemSilent(uint32_t now, bool& again)
{
  if (!Elapsed(300, now)) return;
  if (--ModemRetries > 0) {
    AskModemIdentity(now);
  } else if (Current() == Awaiting::ModemIdentity) {
    // It took "AT" but never says who it is: one that answers the maker's query is a modem whose
    // identity no call needs, set up as any other; one that answers nothing but "AT" is not found.
    if (!(ModemKind & 0x100)) ModemKind = kxModemOther;
    SetState(Awaiting::ModemPause);
    LastTime = now;
  } else {
    SetState(Awaiting::Restart);
    again = true;
  }
}

void TKxDetectInternal::ModemFound(bool& again)
{
  SetState(Awaiting::Connected);
  E().DetectResult = ModemKind;
  again = true;
}

void TKxDetectInternal::ModemRefused(bool& again)
{
  SetState(Awaiting::Setting);
  ModemKind = 0;
  again = true;
}

void TKxDetectInternal::StepModemEcho(uint32_t now, std::string_view frame)
{
  if (!frame.empty() && (ModemAnswer(frame).echo || IsToken(frame))) {
    // Our own "AT" came back, or a device speaks: it was no modem.
    ModemKind = 0;
    AskProtocol(now);
  } else if (Elapsed(1000, now)) {
    AskModemIdentity(now);
  }
}

void TKxDetectInternal::StepModemIdentity(uint32_t now, const ModemAnswer& a, bool& again)
{
  if (a.empty) {
    ModemSilent(now, again);
    return;
  }
  LastTime = now;
  if (a.echo && a.up != (GcapAsked ? "AT+GCAP\r" : "ATI\r")) {
    ModemRefused(again);
  } else if (GcapAsked) {
    // A module of any maker that says it takes GSM commands (27.007) is a GSM modem.
    if (a.Has("+CGSM")) ModemKind = kxModemGsm;
    if (a.Has("OK\r") || a.Has("ERROR\r")) {
      if (ModemKind & 0x100) {
        ModemFound(again);
      } else {
        E().UnknownModemSeen = true;
        SetState(Awaiting::ModemDropped);
      }
    }
  } else if (a.Has("OK\r")) {
    if (ModemKind & 0x100) {
      ModemFound(again);
    } else {
      // Makers the list does not know (every current one) are asked their capabilities.
      SendRaw("AT+GCAP\r");
      GcapAsked = true;
    }
  } else if (a.Has("ERROR\r")) {
    ModemRefused(again);
  } else if (NamesListedGsmMaker(a.up)) {
    ModemKind = kxModemGsm;
  } else if (a.Has("AGERE")) {
    ModemKind = kxModemAgere;
  } else if (a.Has("56000")) {
    ModemKind = kxModemAgere;
    SetState(Awaiting::ModemOkAfter56000);
  } else if (a.Has("MODEM") && ModemKind == 0) {
    ModemKind = kxModemOther;
  }
}

void TKxDetectInternal::StepModemOkAfter56000(uint32_t now, const ModemAnswer& a, bool& again)
{
  if (a.empty) {
    ModemSilent(now, again);
  } else if (a.Has("OK\r")) {
    SetState(Awaiting::ModemPause);
    LastTime = now;
  } else if (a.Has("ERROR\r")) {
    ModemRefused(again);
  } else {
    LastTime = now;
  }
}

void TKxDetectInternal::StepModemMaker(uint32_t now, const ModemAnswer& a, bool& again)
{
  if (a.empty) {
    ModemSilent(now, again);
    return;
  }
  LastTime = now;
  if (a.echo && a.up != "AT+GMI\r") {
    ModemRefused(again);
  } else if (!a.Has("OK\r")) {
    if (a.Has("ERROR\r")) ModemFound(again);
    else if (a.Has("CONEXANT")) ModemKind = kxModemConexant;
  } else if (ModemKind == kxModemConexant) {
    if (IsRetry) {
      ModemFound(again);
    } else {
      // The same baud rate once more, with DTR on and RTS off.
      RetrySame = true;
      ModemRefused(again);
    }
  } else if (ModemKind & 0x100) {
    ModemFound(again);
  } else {
    DebugNote("KxDetect: modem bez identifikace");
    SetState(Awaiting::ModemDropped);
  }
}

#include "moc_KxDetect.cpp"
