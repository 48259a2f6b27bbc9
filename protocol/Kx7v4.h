#pragma once
#include "foundation/ZelUtils.h"
#include "protocol/KxTransferCore.h"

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
class TKX7v4 : public TKXImageEngine {
  Q_OBJECT
public:
  TKX7v4(QObject* Owner, VZelCommunicationComponent* Channel, int Major);
  ~TKX7v4() override;

  std::u16string Translate(const std::string& Key, const std::u16string& Default) const override;
  // Translate, as 8-bit text of the current language.
  std::string TranslateA(const std::string& Key, const std::u16string& Default) const;

  void DoGetPassword(int method, std::string& Password, Tristate& prevWasGood);
  // A password handler that must ask the user calls DeferPassword and returns: the engine waits in
  // its password state, and the answer comes later through AnswerPassword. An answer that comes
  // when the engine no longer waits (the connection ended, a new challenge came) is dropped.
  void DeferPassword() { passwordDeferred_ = true; }
  void AnswerPassword(const std::string& password, Tristate prevWasGood);
  bool PasswordWaiting() const { return passwordWaiting_; }
  // A handler has deferred the password and the engine has not taken a step since.
  bool PasswordDeferred() const { return passwordDeferred_; }

  platform::Event<void(TKXUniversal*, int method, std::string& Password, Tristate& prevWasGood)> OnGetPassword;

  int32_t BufferSize = 0;
  uint32_t MemorySize = 0;

private:
  friend class TKX7v4Internal;
  bool passwordDeferred_ = false;
  bool passwordWaiting_ = false;
  bool passwordAnswered_ = false;
  std::string passwordAnswer_;
  Tristate answeredPrev_ = TristateUnkn;
  // Forgets a pending question and a password given to it.
  void ForgetPasswordAnswer();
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
class TKX7v4Internal : public TKXTransferInternal {
public:
  // The states, in the order the connection state is derived from.
  enum class StateId : uint8_t {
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
  using enum StateId;
  StateId Current() const { return StateAs<StateId>(); }

  TKX7v4Internal(TKX7v4& engine, int major);

  int GetInfoRowCount() const override;
  std::u16string GetInfoCell(int Column, int Row) const override;
  uint32_t GetInfoCellColor(int Column, int Row) const override;
  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  kxframe::FrameClaim ClaimNext(std::string_view pending, int direction) const override;

  static long ReadLE32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
  void ClearMonitoring(bool WithDescription) override;
  std::string DecodeError(std::string_view Frame) const override;
  bool LostSession(std::string_view frame) const override;
  void ParseDescription() override;
  void HandlePushedValues(std::string_view Frame, uint32_t now);
  static int ValuesPerRequest(uint8_t kind);

  uint32_t CycleTimeout() const { return Direct() ? 5000 : 20000; }
  using MonitorSlot = KxMonitorSlot;

  int ProtocolMajor;
  bool CycleDue = false;
  uint32_t LogoutStart = 0;
  // The device answered something while the logout waited for its reply.
  bool LogoutHeard = false;
  int32_t LoginAttempts = 0;
  // Logins left in one connection for a device that forgot the last one (it restarted).
  int32_t Relogins = 0;
  static constexpr int kRelogins = 2;
  // Busy answers to the login of one connection; a device that stays busy ends the attempt.
  int32_t BusyLogins = 0;
  static constexpr int kBusyLogins = 30;
  std::vector<uint8_t> Challenge;
  std::vector<uint8_t> Response;
  std::vector<uint8_t> LoginTail;
  Tristate prevWasGood = TristateUnkn;
  std::array<TKX6v3_Monitoring*, kKx7SystemValueCount> SystemValues{};

private:
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  // One handler per state of the step.
  void OnLogout(uint32_t now, std::string_view frame, bool& again);
  void OnLogoutSend(uint32_t now, std::string_view frame, bool& again);
  void OnLogoutReply(uint32_t now, std::string_view frame, bool& again);
  void OnDisconnected(uint32_t now, std::string_view frame, bool& again);
  void OnAskProtocol(uint32_t now, std::string_view frame, bool& again);
  void OnIdentity(uint32_t now, std::string_view frame, bool& again);
  // The login: a challenge asked for and awaited, the password, the response sent and answered.
  // A login request carries its try in its first byte, which the reply gives back.
  void SendLoginRequest(uint32_t now, uint8_t cmd, uint8_t tagBase, const std::vector<uint8_t>& data, StateId awaited);
  void OnAskChallenge(uint32_t now, std::string_view frame, bool& again);
  void OnAwaitChallenge(uint32_t now, std::string_view frame, bool& again);
  void OnEnterPassword(uint32_t now, std::string_view frame, bool& again);
  void OnLoginBusy(uint32_t now, std::string_view frame, bool& again);
  void OnSendLogin(uint32_t now, std::string_view frame, bool& again);
  void OnAwaitLogin(uint32_t now, std::string_view frame, bool& again);
  void OnAskedParameters(uint32_t now, std::string_view frame, bool& again);
  // A device that answers a request after the login as if there had been none restarted: it is
  // logged in to again, a bounded number of times. True when the frame said so.
  bool LogInAgain(uint32_t now, std::string_view frame);
  void OnAskExtra(uint32_t now, std::string_view frame, bool& again);
  void OnAskedExtra(uint32_t now, std::string_view frame, bool& again);
  void OnConnected(uint32_t now, std::string_view frame, bool& again);
  void OnIdle(uint32_t now, std::string_view frame, bool& again);
  void OnKeepAlive(uint32_t now, std::string_view frame, bool& again);
  void OnMonitorStart(uint32_t now, std::string_view frame, bool& again);
  void OnDescriptionStart(uint32_t now, std::string_view frame, bool& again);
  void OnWriteStart(uint32_t now, std::string_view frame, bool& again);
  void OnCommit(uint32_t now, std::string_view frame, bool& again);
  void OnReadStart(uint32_t now, std::string_view frame, bool& again);
  void SendCommand(uint8_t cmd, const std::vector<uint8_t>& data = {}) override;
  bool IsReplyOf(std::string_view frame, uint8_t reply) const override;
  bool BlockReply(std::string_view frame, uint8_t area, long& address, size_t& dataAt) const override;
  bool BufferAck(std::string_view frame, long& offset) const override;
  uint32_t CheckTimeout() const override { return SumTimeout(); }
  bool TakesTurns() const override { return false; }
  int WriteBufferSize() const override { return E().BufferSize; }
  // A restarted device wants a new login first: the write cannot go on.
  bool ResumesAfterRestart() const override { return false; }
  bool AnswersTurnMode() const override { return false; }
  void RestartWindow(uint32_t now) override;
  void SendRaw(std::string_view text);
  bool IsReply(std::string_view frame, uint8_t cmd, size_t moreThan) const;
  bool IsError(std::string_view frame) const { return IsReply(frame, 0x90, 4); }

  void StepDescriptionBlocks(uint32_t now, std::string_view frame);
  void StepPollCycle(uint32_t now, std::string_view frame, bool& again);

  TKX7v4& E() const { return static_cast<TKX7v4&>(Engine); }
  std::u16string Tr(const std::string& key, const std::u16string& def) const { return E().Translate(key, def); }
  TKX6v3_Monitoring* Sys(int i) const { return SystemValues[size_t(i)]; }
  bool ThreeFlagDevice() const;
  bool TwoFlagDevice() const;
  // The rows present, in order: 0 automaton .. 11 backup power.
  std::vector<int> InfoRows() const;
  std::u16string InfoCell(int Column, int row) const;
};
