#pragma once
#include "foundation/ZelUtils.h"
#include "protocol/KxUniversal.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class TKX7v4;

// Asks for the connection password; method names the login method, prevWasGood tells whether the
// previous password of this engine was accepted. An empty password ends the login.
using TKxUniversalGetPassword =
    std::function<void(TKXUniversal* Sender, int method, std::string& Password, Tristate& prevWasGood)>;

// The engine for devices of protocol versions 4 and 5: login by challenge and response, 32-bit
// addresses, CRC-8 frames under version 5, values pushed by the device.
class TKX7v4 : public TKXUniversal {
  Q_OBJECT
public:
  TKX7v4(QObject* Owner, VZelCommunicationComponent* Channel, int Major);
  ~TKX7v4() override;

  int GetTransferPosition() override;
  std::u16string Translate(const std::string& Key, const std::u16string& Default) const override;
  // Translate, as 8-bit text of the current language.
  std::string TranslateA(const std::string& Key, const std::u16string& Default) const;

  void DoGetPassword(int method, std::string& Password, Tristate& prevWasGood);
  void SkipUnneeded(int& Position);

  uint8_t GetMirrorByte(int adr) const { return OnGetMirrorByte ? OnGetMirrorByte(adr) : 0; }
  void SetMirrorByte(int adr, uint8_t val, uint8_t cmd)
  {
    if (OnSetMirrorByte) OnSetMirrorByte(adr, val, cmd);
  }
  uint8_t GetShowingByte(int adr) const { return OnGetShowingByte ? OnGetShowingByte(adr) : 0; }
  uint8_t GetActionMask(int adr) const { return OnGetActionMask ? OnGetActionMask(adr) : 0; }

  TKxUniversalGetByte OnGetMirrorByte;
  TKxUniversalSetByte OnSetMirrorByte;
  TKxUniversalGetByte OnGetShowingByte;
  TKxUniversalGetByte OnGetActionMask;
  platform::Event<void(TKXUniversal*, int method, std::string& Password, Tristate& prevWasGood)> OnGetPassword;

  int32_t BufferSize = 0;
  uint32_t MemorySize = 0;
  uint16_t SumAccumulator = 0;
};

// The login response: method byte 1, then the challenge bytes XOR the password followed by a zero
// byte, repeated over the 21 challenge bytes. `challenge` holds the method and 21 bytes.
std::vector<uint8_t> Kx7LoginResponse(const std::vector<uint8_t>& challenge, const std::string& password);

// A copy of a frame fit to show or log: the data of authentication and login frames (requests and
// replies) are replaced by '*', so neither the challenge nor the response can be read from traffic.
std::string Kx7MaskSecretFrame(std::string_view frame);

// The system values 0xFF00 to 0xFF07 of protocols 4 and 5.
constexpr int kKx7SystemValueCount = 8;

// The protocol 4 and 5 state machine (states 0 to 42).
class TKX7v4Internal : public TKXInternal {
public:
  // The states, in the order the connection state is derived from.
  enum StateId : uint8_t {
    Logout, LogoutSend, LogoutReply,                      // ends a login, then Disconnected
    Disconnected,                                         // reports a pending error, waits for a request
    AskProtocol, AskedProtocol, AskVersion, AskedVersion,
    Identity,                                             // reports type, options and version
    AskChallenge, AwaitChallenge, EnterPassword, LoginBusy, SendLogin, AwaitLogin,
    AskParameters, AskedParameters, AskExtra, AskedExtra,
    Connected,
    Idle,                                                 // starts transfers and live values
    KeepAlive, KeepAliveReply,
    MonitorStart, PollCycle, DescriptionStart, DescriptionBlocks, DescriptionSum, MonitorRestart,
    WriteStart, WriteWindowStart,
    CommitConfirm,                                        // a commit's report did not come: the window's sum tells
    WriteWindow, BufferSum, Commit, WriteEndTurn, WriteQuiet, WriteDone,
    ReadStart, ReadBlocksStart, ReadBlocks, ReadSum, ReadDone,
  };

  TKX7v4Internal(TKX7v4& engine, int major);

  int GetInfoRowCount() const override;
  std::u16string GetInfoCell(int Column, int Row) const override;
  uint32_t GetInfoCellColor(int Column, int Row) const override;
  void Tick(VZelGeneralDistributor* Sender, uint32_t& TheTime) override;
  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  void MarkReceivedFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t& TheTime) override;
  void MarkSentFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t& TheTime) override;
  TConnState GetConnState() const override;
  void ForceDisconnected() override;

  void SumShowing(int From, int To);
  void SumMirror(int From, int To);
  static long ReadLE32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
  std::string DescriptionId() const;
  bool DecodeValue(uint8_t Kind, int Index, size_t& Position, const std::vector<uint8_t>& Data,
                   platform::TDateTime Time);
  void ClearMonitoring(bool WithDescription);
  std::string DecodeError(std::string_view Frame) const;
  void ParseDescription();
  void HandlePushedValues(std::string_view Frame, uint32_t now);
  static int ValuesPerRequest(uint8_t kind);

  uint32_t QuietTime() const { return Direct() ? 100 : 2000; }
  uint32_t ReplyTimeout() const { return Direct() ? 500 : 2500; }
  uint32_t BlockTimeout() const { return Direct() ? 1000 : 3000; }
  uint32_t SumTimeout() const { return Direct() ? 5000 : 7000; }
  uint32_t CycleTimeout() const { return Direct() ? 5000 : 20000; }
  int MonitorSlotCount() const { return Direct() ? 2 : 5; }
  int TransferSlotCount() const { return Direct() ? 2 : 4; }

  // A memory or description block is sent at most this often before the transfer counts as dead.
  static constexpr int kBlockAttempts = 5;
  // A window is committed at most this often when its report does not come.
  static constexpr int kCommitAttempts = 2;
  static constexpr uint32_t kCommitReportTimeout = 30000;

  struct TransferSlot {
    uint8_t state = 0; // 0 free, 1 in flight, 2 to be sent again
    uint32_t time = 0;
    int address = 0;
    int count = 0;
    int attempts = 0;
  };
  using MonitorSlot = KxMonitorSlot;

  int ProtocolMajor;
  uint32_t LastTime = 0;
  uint32_t CycleStart = 0;
  TScriptState WriteResult = ScriptStateIdle;
  int WriteOffset = 0;
  int ReadPosition = 0;
  int WriteBase = 0;
  bool CycleDue = false;
  uint32_t LogoutStart = 0;
  int32_t Retries = 0;
  int32_t WindowRetries = 0;
  int CommitAttempts = 0;
  int32_t LoginAttempts = 0;
  int ErrorSeverity = 0;
  std::string ErrorKey;
  KxErrorParams ErrorParams;
  std::string VersionFrame;
  std::vector<uint8_t> Challenge;
  std::vector<uint8_t> Response;
  std::vector<uint8_t> LoginTail;
  Tristate prevWasGood = TristateUnkn;
  bool DescriptionLoaded = false;
  uint16_t DescriptionLength = 0;
  int DescriptionFilled = 0;
  std::vector<uint8_t> Description;
  std::array<TKX6v3_Monitoring*, kKx7SystemValueCount> SystemValues{};
  std::vector<TransferSlot> TransferSlots;
  std::vector<MonitorSlot> MonitorSlots;

private:
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  bool Direct() const { return E().Activity != kxuniOverModem; }
  bool AnyRequest() const { return E().ConnectRequest || E().ReadRequest || E().WriteRequest; }
  bool Elapsed(uint32_t timeout, uint32_t now) const { return TimeoutElapsed(LastTime, timeout, now); }
  void SendRaw(std::string_view text);
  void SendCommand(uint8_t cmd, const std::vector<uint8_t>& data = {});
  void EndTurn() { SendCommand(0x0F); }
  void NewRequest(uint32_t now)
  {
    Retries = 4;
    LastTime = now;
  }
  void RecordError(int severity, const std::string& key, bool always, KxErrorParams params = {});
  void ReportPendingError();
  bool IsReply(std::string_view frame, uint8_t cmd, size_t moreThan) const;
  bool IsError(std::string_view frame) const { return IsReply(frame, 0x90, 4); }

  void StepLogin(uint32_t now, std::string_view frame, bool& again);
  void StepIdle(uint32_t now, std::string_view frame, bool& again);
  void StepWriteWindow(uint32_t now, std::string_view frame);
  void StepBufferSum(uint32_t now, std::string_view frame);
  void StepCommit(uint32_t now, std::string_view frame);
  void StepCommitConfirm(uint32_t now, std::string_view frame);
  void WindowCommitted(uint32_t now);
  void SendCommit();
  void StepReadBlocks(uint32_t now, std::string_view frame);
  void StepReadSum(uint32_t now, std::string_view frame);
  void StepDescriptionBlocks(uint32_t now, std::string_view frame);
  void StepDescriptionSum(uint32_t now, std::string_view frame, bool& again);
  void StepPollCycle(uint32_t now, std::string_view frame, bool& again);
  void EndWrite(uint32_t now, TScriptState result);
  void SendSum(uint8_t area, uint32_t count, uint32_t start = 0);
  void ResetSlots(int count) { TransferSlots.assign(size_t(count), TransferSlot{}); }
  bool SlotGaveUp(TransferSlot& slot, uint32_t timeout, uint32_t now);

  TKX7v4& E() const { return static_cast<TKX7v4&>(Engine); }
  std::u16string Tr(const std::string& key, const std::u16string& def) const { return E().Translate(key, def); }
  TKX6v3_Monitoring* Sys(int i) const { return SystemValues[size_t(i)]; }
  bool ThreeFlagDevice() const;
  bool TwoFlagDevice() const;
  // The rows present, in order: 0 automaton .. 11 backup power.
  std::vector<int> InfoRows() const;
  std::u16string InfoCell(int Column, int row) const;
};
