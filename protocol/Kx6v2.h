#pragma once
#include "foundation/ZelUtils.h"
#include "protocol/KxFrame.h"
#include "protocol/KxImageEngine.h"

#include <cstdint>
#include <string>
#include <vector>

// The engine for the oldest devices, protocol version 2: one request in flight, 8-byte blocks,
// read-back of every block, a reset of the device when the connection ends.
class TKX6v2 : public TKXImageEngine {
  Q_OBJECT
public:
  TKX6v2(QObject* Owner, VZelCommunicationComponent* Channel);
  ~TKX6v2() override;

  // Translate, as 8-bit text of the current language.
  std::string TranslateA(const std::string& Key, const std::u16string& Default) const;
};

// Byte status bits that only the protocol 2 engine tests.
enum : uint8_t { kxMaskShowingValid = 4, kxMaskReadStateMask = 96, kxMaskMirrorConfirmed = 32 };

namespace kxframe {
// The end of the next protocol 2 frame: the first carriage return at position 2 or later (the reset
// frame carries raw guard bytes); the check covers every byte before the check byte.
FrameClaim ClaimKx2(std::string_view pending);
// The reset frame: 0x06, the two raw guard bytes, check byte, carriage return.
std::string Kx2ResetFrame();
} // namespace kxframe

// The protocol 2 state machine.
class TKX6v2Internal : public TKXInternal {
public:
  // The states, numbered as the engine's state table and in the order the connection state is
  // derived from; each names what it waits for.
  enum class Awaiting : uint8_t {
    Restart,            // a connection ends with a reset of the device
    ResetSend,
    ResetReply,
    Request,            // disconnected: reports a pending error, waits for a request
    ConnectStart,
    FirstSend,          // command 0x01, the device's first answer
    FirstReply,
    VersionSend = 9,
    VersionReply,
    ParametersSend,
    ParametersReply,
    Connected,
    Idle,               // starts transfers
    WriteStart,
    WriteBlocks,
    WriteEnd,
    ReadStart,
    ReadBlocks,
    ReadEnd = 21,
  };
  // Where the single request of a transfer stands.
  enum class Request : uint8_t { None, InFlight, SendAgain };

  explicit TKX6v2Internal(TKX6v2& engine);
  Awaiting Current() const { return StateAs<Awaiting>(); }

  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  kxframe::FrameClaim ClaimNext(std::string_view pending, int direction) const override;


  uint32_t ReplyTimeout() const { return Direct() ? 500 : 2500; }
  uint32_t BlockTimeout() const { return Direct() ? 1000 : 300; }

  // Version and parameter requests unanswered in one connection attempt before it fails, however
  // often the device answers the first request in between.
  static constexpr int kConnectBudget = 5;

  uint32_t LastTime = 0;
  int32_t Retries = 0;
  int32_t ConnectBudget = 0;
  // The device answered something while the reset waited for its reply.
  bool ResetHeard = false;
  std::string ErrorText;
  Request RequestState = Request::None;
  uint32_t RequestTime = 0;
  int32_t BlockAddress = 0;
  // Bytes the current block must deliver; a read keeps every byte of the device's reply.
  int32_t BlockLength = 0;
  // Memory moves in blocks of this many bytes.
  static constexpr int kBlockBytes = 8;
  int32_t Attempts = 0;
  // Requests of the current block sent and not answered yet. The answers carry no address: an answer
  // to a block asked again may still come after the first one, and must not be taken for the next
  // block's.
  int32_t Unanswered = 0;
  // The answer the requests of the current block wait for: 0x84 to a read, 0x85 to a write. An
  // answer of the other kind answers nothing asked.
  uint8_t AwaitedReply = 0;
  // The slowest answer of the transfer to a block asked once: how long, at its end, an answer that
  // came twice is waited for (the last request's own answer, when the answers before were each
  // taken for the request after theirs).
  uint32_t SlowestAnswer = 0;
  bool AnyAsked = false;
  // The block just written is read back next.
  bool ReadBackDue = false;
  // The block just read is asked once more: its answer was the one before's.
  bool ConfirmDue = false;
  // The answer to the request before, when it read a block, and that block.
  std::vector<uint8_t> LastRead;
  int32_t LastReadAddress = -1;
  static constexpr uint32_t kLeastAnswerWait = 200;
  uint32_t AnswerWait() const;
  // The block written last and how often in a row: a block that never reads back as written must
  // not be written for ever.
  int32_t RewriteBlock = -1;
  int32_t Rewrites = 0;
  static constexpr int kBlockWrites = 3;

private:
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  bool Direct() const { return E().Activity != kxuniOverModem; }
  bool AnyRequest() const { return E().ConnectRequest || E().ReadRequest || E().WriteRequest; }
  bool Elapsed(uint32_t timeout, uint32_t now) const { return TimeoutElapsed(LastTime, timeout, now); }
  void SendCommand(uint8_t cmd, const std::vector<uint8_t>& data = {});
  void SetError(const char* key, const std::u16string& text);
  bool ConnectReplyMissing(uint32_t now, const char* key, const std::u16string& text, bool& again);
  void StepResetReply(uint32_t now, std::string_view frame, bool& again);
  // An error to the controller (a language key, or a ready text); shown here where it takes none.
  void ReportError(const std::string& keyOrText);
  void StepDisconnected();
  void StepFirstReply(uint32_t now, std::string_view frame, bool& again);
  void StepVersionReply(uint32_t now, std::string_view frame, bool& again);
  void StepParametersReply(uint32_t now, std::string_view frame, bool& again);
  void StepIdle(bool& again);
  // Sends a connection request while one is wanted, else winds the connection down.
  void SendConnectRequest(uint8_t cmd, Awaiting next, Awaiting without, uint32_t now);
  void StepTransferStart(bool writing, bool& again);
  void StepTransferEnd(bool writing);
  void StepTransfer(uint32_t now, std::string_view frame, bool writing);
  // Sorts an answer out: false when the line brought an answer no request of the transfer asked for.
  bool SortAnswer(std::string_view& frame);
  void TakeAnswer(uint32_t now, std::string_view frame, bool writing, bool& failed);
  bool NextBlock(bool writing);
  // Sends the current block (again); false when the write must fail.
  bool SendCurrentBlock(uint32_t now, bool writing);
  void SendBlock(bool write);

  TKX6v2& E() const { return static_cast<TKX6v2&>(Engine); }
};
