#pragma once
#include "foundation/ZelUtils.h"
#include "modem/VZelDECTModemModeSwitcher.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VZelOBEXObject {
  std::string Name;
  std::string Content; // bytes; empty until fetched
};

class VZelModemPerifRecord_OBEX : public VZelDECTModemPerifRecord {
public:
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;
  std::vector<std::unique_ptr<VZelOBEXObject>> Objects;
  int MaxPacketLength = -1;
  std::function<void(const std::string& name)> OnArrived;
  VZelOBEXObject* FindOrAdd(const std::string& Name);
};

namespace obex {
// A name header: identifier 0x01, length, UTF-16 big-endian characters and a closing zero.
std::string NameHeader(const std::string& name);
std::string ConnectRequest();
std::string GetRequest(const std::string& headers);
std::string DisconnectRequest();
// Walks the headers after a response's three leading bytes; false when a length is below its
// minimum or runs past the packet, which ends the walk.
bool WalkHeaders(std::string_view packet, size_t from,
                 const std::function<void(uint8_t id, std::string_view value)>& header);
} // namespace obex

// Fetches named objects from phones that speak OBEX after "AT*EOBEX".
class VZelModemPerif_OBEX : public VZelDECTModemPerif {
public:
  // Where the exchange stands: what the peripheral awaits, or which request the OBEX poll sends next.
  enum class Step : uint8_t {
    Idle,
    SwitchResult,       // "AT*EOBEX" sent: the phone's CONNECT, or an error
    ConnectToSend,      // in OBEX mode: the CONNECT request goes out at the next poll
    ConnectResponse,
    Connected,          // a GET for the next missing object, or the DISCONNECT, goes out
    GetResponse,
    GetToContinue,      // a body part is in: the next GET asks for more
    DisconnectResponse,
  };

  VZelModemPerif_OBEX(VZelDECTModem* owner, TNotifyStringEvent* changed, VZelModemPerifRecord_OBEX& record);

  void Detach() override { changed_ = nullptr; }
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ModemIdentified(const std::string& Maker);
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  // The OBEX channel's poll and one response packet from the phone.
  void ObexPoll(uint32_t Now);
  void ObexReceived(uint32_t Now, std::string_view Packet);
  std::string GetHint() override { return "OBEX"; }
  bool IsReady() override { return true; }
  bool IsBusy() override { return state_ != Step::Idle; }

  // A phone that leaves a request unanswered this long is disconnected.
  static constexpr uint32_t kResponseWait = 10000;

  Step State() const { return state_; }
  uint8_t Support() const { return support_; }
  // A DISCONNECT unanswered for AfterPlus3: the exchange gives up.
  bool DisconnectOverdue(uint32_t Now) const;

private:
  void Disconnect(uint32_t Now);
  bool Send(uint32_t Now, const std::string& Packet, Step Next);
  void SendNextGet(uint32_t Now);
  void Unanswered(uint32_t Now);
  void DisconnectUnanswered(uint32_t Now);
  void ConnectResponse(uint32_t Now, std::string_view Packet, bool Good);
  void GetResponse(uint32_t Now, std::string_view Packet, bool Good);

  VZelModemPerifRecord_OBEX& record_;
  TNotifyStringEvent* changed_;
  uint8_t support_ = 0;
  Step state_ = Step::Idle;
  std::string name_, body_;
  uint32_t sentAt_ = 0;  // when the request in hand went out
  bool owed_ = false;    // a DISCONNECT goes out at the next poll
};

// Follows "AT*EOBEX" and the phone's CONNECT into OBEX mode (data mode 3), counts off the OBEX
// packets sent, and returns to command mode after the Success response to a DISCONNECT.
class VZelModemModeSwitcher_ATEOBEX : public VZelDECTModemModeSwitcher {
public:
  // Where the watch stands in the characters sent and received.
  enum : int {
    psIdle = 0,
    psA = 1,
    psCommand = 2,      // "AT" or a separator: a command may start
    psStar = 3,         // "*" seen: the letters of "EOBEX" follow, one position each
    psName = 8,         // "*EOBEX" seen: up to the CR
    psArmed = 9,        // "AT*EOBEX" CR sent: the answer decides
    psSkip = 10,        // another command of the line
    psPacket = 30,      // OBEX mode: a sent packet's opcode next
    psPacketLengthHigh, // then its length, high byte first
    psPacketLengthLow,
    psPacketBody,       // the rest of the packet counted off
    psResponse = 40,    // the DISCONNECT's response next
    psResponseLengthHigh,
    psResponseLengthLow,
    psResponseBody,
  };
  // The longest response handed on before the mode returns (the peripheral reads only its code).
  static constexpr size_t kMaxReported = 256;

  void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;

private:
  void Answer(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now);
  void Response(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now);

  std::string line_;     // the answer line so far, while armed
  uint32_t count_ = 0;   // bytes of the packet still to pass
  bool disconnect_ = false, success_ = false;
  std::string response_; // the DISCONNECT's response so far
};
