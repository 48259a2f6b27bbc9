/*
 * Plays a channel from memory: opening, closing and breaking set the state first and then post it,
 * so IsOpen answers at once while the posted change waits for the event loop.
 */
#include "support/FakeCommChannel.h"

FakeCommChannel::FakeCommChannel(QObject* owner) : VZelCommunicationComponent(owner) {}

bool FakeCommChannel::Open()
{
  ++openCount_;
  SetLastError(0);
  // A negative count never runs down, so every open fails; SetOpenFailure(5, 2) fails two opens
  // and the third connects.
  if (openFailure_ != 0 && openFailuresLeft_ != 0) {
    SetLastError(openFailure_);
    state_ = CommStateFailed;
    if (openFailuresLeft_ > 0) --openFailuresLeft_;
  } else {
    state_ = CommStateConnected;
  }
  PostState(state_);
  return IsOpen();
}

void FakeCommChannel::Close()
{
  ++closeCount_;
  state_ = CommStateDisconnected;
  PostState(state_);
}

bool FakeCommChannel::Send(std::string_view data)
{
  if (!IsOpen() && !sendWhileClosed_) return false;
  sentBlocks_.emplace_back(data);
  return true;
}

void FakeCommChannel::Break()
{
  state_ = CommStateFailed;
  PostState(state_);
}

std::string FakeCommChannel::SentBytes() const
{
  std::string all;
  // Block borders are lost: "AB" and "C" give "ABC".
  for (const auto& b : sentBlocks_) all += b;
  return all;
}

// The fuzz targets' clang check parses this source without running moc.
#if __has_include("moc_FakeCommChannel.cpp")
#include "moc_FakeCommChannel.cpp"
#endif
