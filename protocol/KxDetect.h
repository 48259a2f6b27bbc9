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
};

// Modem kinds in DetectResult (with the modem mark 0x100).
enum : int { kxModemAgere = 0x140, kxModemOther = 0x180, kxModemGsm = 0x1C0, kxModemConexant = 0x1D0 };

// The detection state machine (states 0 to 16).
class TKxDetectInternal : public TKXInternal {
public:
  explicit TKxDetectInternal(TKxDetect& engine);

  void Tick(VZelGeneralDistributor* Sender, uint32_t& TheTime) override;
  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  void MarkReceivedFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t& TheTime) override;
  void MarkSentFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t& TheTime) override;
  TConnState GetConnState() const override;
  void ForceDisconnected() override { SetState(3); }

  uint32_t ReplyTimeout() const { return Direct() ? 500 : 2500; }
  // Passes over every setting before a search gives up.
  static constexpr int kDetectPasses = 2;
  int Passes = 0;

  uint32_t LastTime = 0;
  int32_t SettingIndex = -1;
  int32_t ProbePhase = 0;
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

private:
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  bool Direct() const { return E().Activity != kxuniOverModem; }
  bool AnyRequest() const { return E().ConnectRequest || E().ReadRequest || E().WriteRequest; }
  bool Elapsed(uint32_t timeout, uint32_t now) const { return TimeoutElapsed(LastTime, timeout, now); }
  void SendRaw(std::string_view text) { E().SendComData(text); }
  void SendFrame(std::string_view text);
  void SendCommand(uint8_t cmd);
  void ChooseSetting(uint32_t now);
  void StepProbing(uint32_t now, std::string_view frame, bool& again);
  void StepModem(uint32_t now, std::string_view frame, bool& again);
  void Found(int result, uint32_t now);
  void EndPass();

  TKxDetect& E() const { return static_cast<TKxDetect&>(Engine); }
};
