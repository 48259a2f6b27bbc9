#pragma once
#include "comm/VZelCommunicationComponent.h"

#include <string>
#include <vector>

// A scripted byte channel for tests of channel users: it records what is sent, delivers bytes
// and state changes the test injects, and opens or fails as told. Nothing touches a device.
class FakeCommChannel : public VZelCommunicationComponent {
  Q_OBJECT
public:
  explicit FakeCommChannel(QObject* owner = nullptr);

  std::string GetConfigAsString() const override { return config_; }
  void SetConfigAsString(const std::string& text) override { config_ = text; }

  // Opens unless told to fail (then the state is CommStateFailed and LastError the given code).
  bool Open() override;
  void Close() override;
  // Records the block; false while closed unless SetSendWhileClosed(true).
  bool Send(std::string_view data) override;
  bool IsOpen() const override { return state_ == CommStateConnected; }
  TCommState GetState() const override { return state_; }

  // Script: the next opens fail with `errorCode` (0 = they succeed); with `times`, only that many.
  void SetOpenFailure(uint32_t errorCode, int times = -1)
  {
    openFailure_ = errorCode;
    openFailuresLeft_ = times;
  }
  void SetSendWhileClosed(bool value) { sendWhileClosed_ = value; }
  // The open connection breaks down (state CommStateFailed, posted like a worker would).
  void Break();

  // Delivers received main-channel bytes at once, as the channel's message handling would.
  void Receive(std::string_view data) { DoReceiveData(data); }
  // Delivers bytes of another logical channel (a diagnostic key) at once.
  void ReceiveOnChannel(TChannelKey channel, std::string_view data) { DoAdvancedReceiveData(channel, data); }
  // Queues received bytes or a state value as a worker thread would; they arrive when the
  // event loop runs.
  void PostReceive(std::string data) { PostReceiveData(std::move(data)); }
  void PostStateValue(TCommState state) { PostState(state); }

  // Every accepted block, in order, and all accepted bytes run together.
  const std::vector<std::string>& SentBlocks() const { return sentBlocks_; }
  std::string SentBytes() const;
  void ClearSent() { sentBlocks_.clear(); }
  int OpenCount() const { return openCount_; }
  int CloseCount() const { return closeCount_; }

private:
  std::string config_ = "\"FAKE\"";
  TCommState state_ = CommStateDisconnected;
  uint32_t openFailure_ = 0;
  int openFailuresLeft_ = -1;  // -1: every open
  bool sendWhileClosed_ = false;
  std::vector<std::string> sentBlocks_;
  int openCount_ = 0;
  int closeCount_ = 0;
};
