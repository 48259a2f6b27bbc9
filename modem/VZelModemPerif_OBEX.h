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
  enum : uint8_t { stIdle, stWaitConnect, stConnect, stConnectSent, stConnected, stGetSent, stGetMore, stDisconnectSent };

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
  bool IsBusy() override { return state_ != stIdle; }

  uint8_t State() const { return state_; }
  uint8_t Support() const { return support_; }
  // When a disconnect is owed, the time it went out (the caller gives up after AfterPlus3).
  bool DisconnectOverdue(uint32_t Now) const;

private:
  void Disconnect(uint32_t Now);

  VZelModemPerifRecord_OBEX& record_;
  TNotifyStringEvent* changed_;
  uint8_t support_ = 0;
  uint8_t state_ = stIdle;
  std::string name_, body_;
  uint32_t disconnectAt_ = 0;
};
