#pragma once
#include "foundation/ZelUtils.h"
#include "protocol/KxUniversal.h"

#include <cstdint>
#include <string>

// Finds out what is on the line: walks the serial settings, sends raw probes and recognises the
// protocol major of a device, a protocol 2 device or a modem.
class TKxDetect : public TKXUniversal {
  Q_OBJECT
public:
  TKxDetect(QObject* Owner, VZelCommunicationComponent* Channel);
  ~TKxDetect() override;

  // The protocol major in the low byte, or 256 + the modem kind when a modem answered; valid in
  // Idle.
  int DetectResult = 0;
  // A modem answered "ATI" but named itself neither by a listed maker nor by its capabilities.
  bool UnknownModemSeen = false;
  // A modem answered the probe's "AT" and was asked who it is (it may have said nothing more).
  bool ModemSeen = false;
  // A search ends after this many ms as after its last pass; 0: only its passes bound it.
  uint32_t SearchBound = 0;
  // The device on the line handed out a token in this search, as a protocol 3 device on a cable
  // does; behind a call it answers without.
  bool TokenHeard = false;
};

// Modem kinds in DetectResult (with the modem mark 0x100).
enum : int { kxModemAgere = 0x140, kxModemOther = 0x180, kxModemGsm = 0x1C0, kxModemConexant = 0x1D0 };

// The detection state machine.
class TKxDetectInternal : public TKXInternal {
public:
  // The states, numbered as the engine's state table and in the order the connection state is
  // derived from; each names what it waits for.
  enum class Awaiting : uint8_t {
    Restart,            // start over: on to Disconnected
    ResetSend,          // the older protocol's device reset: never entered here
    ResetReply,
    Request,            // disconnected: a request starts a search
    SearchStart,        // forgets the last result and says the search has begun
    ModemDropped,       // a pause after a modem that could not be identified
    Setting,            // the next serial setting, and the line settling after a change
    ProbeReply,         // probes go out at the current setting until something answers
    FoundTurnBack,      // found: the turn goes back to the device on a direct line
    EndTurnReply,
    Connected,
    ModemEcho,          // a modem said "OK": its echo (a device after all) or silence
    ModemIdentity,      // the answer to "ATI" (and to "AT+GCAP")
    ModemOkAfter56000,
    ModemPause,         // before "AT+GMI"
    ModemMaker,         // the answer to "AT+GMI"
    Idle,               // found: DetectResult holds the finding
  };

  explicit TKxDetectInternal(TKxDetect& engine);

  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  kxframe::FrameClaim ClaimNext(std::string_view pending, int direction) const override;
  Awaiting Current() const { return StateAs<Awaiting>(); }

  uint32_t ReplyTimeout() const { return Direct() ? 500 : 2500; }
  // Passes over every setting before a search gives up.
  static constexpr int kDetectPasses = 2;
  int Passes = 0;

  // Where the probe sequence of the current setting stands.
  enum class Probe : uint8_t {
    None,
    Settling,           // the serial settings changed: the line settles first
    Ready,              // the first probes go out at the next step
    ModemDue,           // "AT" follows
    ParametersDue,      // GetParameters follows
    ProtocolDue,        // GetProtocol follows
    AllSent,            // only the reply time-out is left
  };

  uint32_t LastTime = 0;
  uint32_t SearchStart = 0;
  int32_t SettingIndex = -1;
  Probe ProbePhase = Probe::None;
  uint8_t ProbeFlags = 0;
  bool RetrySame = false;
  bool IsRetry = false;
  int32_t ModemKind = 0;
  int32_t ModemRetries = 0;
  // "AT+GCAP" went out after an "ATI" answer that named no listed maker.
  bool GcapAsked = false;
  // A parameters reply that reads as protocol 2 but is as long as a protocol 3 one: the
  // GetProtocol answer of the same probe window decides.
  bool ProtocolTwoPending = false;
  // The device answered the turn handed back at the end of the search.
  bool TurnBackAnswered = false;
  // How long a device found without a token is given to hand one out after its turn came back.
  static constexpr uint32_t kTokenAfterTurnBack = 1000;

private:
  struct ModemAnswer;
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  bool Direct() const { return E().Activity != kxuniOverModem; }
  bool AnyRequest() const { return E().ConnectRequest || E().ReadRequest || E().WriteRequest; }
  bool Elapsed(uint32_t timeout, uint32_t now) const { return TimeoutElapsed(LastTime, timeout, now); }
  void SendRaw(std::string_view text) { E().SendComData(text); }
  void SendFrame(std::string_view text);
  void SendCommand(uint8_t cmd);
  void AskProtocol(uint32_t now);

  void StepRequest(uint32_t now, bool& again);
  void StepSearchStart(uint32_t now, bool& again);
  void StepSetting(uint32_t now, std::string_view frame, bool& again);
  void StepFound(uint32_t now, bool& again);
  void StepEndTurnReply(uint32_t now, std::string_view frame, bool& again);
  void StepIdle(uint32_t now, std::string_view frame, bool& again);
  void ChooseSetting(uint32_t now);
  void StepProbing(uint32_t now, std::string_view frame, bool& again);
  void StepModem(uint32_t now, std::string_view frame, bool& again);
  void StepModemEcho(uint32_t now, std::string_view frame);
  void StepModemIdentity(uint32_t now, const ModemAnswer& a, bool& again);
  void StepModemOkAfter56000(uint32_t now, const ModemAnswer& a, bool& again);
  void StepModemMaker(uint32_t now, const ModemAnswer& a, bool& again);
  void AskModemIdentity(uint32_t now);
  // No answer for a while: "ATI" again; once the retries are spent a modem silent on who it is is
  // asked its maker and, answering, found as one of no known kind; any other gives up.
  void ModemSilent(uint32_t now, bool& again);
  void ModemFound(bool& again);
  // Not a modem this setting can use: the next setting.
  void ModemRefused(bool& again);
  void Found(int result, uint32_t now);
  void EndPass();

  TKxDetect& E() const { return static_cast<TKxDetect&>(Engine); }
};
