/*
 * Implements the parts shared by all byte channels: keeping the event handlers and passing
 * received data and state changes to them. Worker threads enter through the Post functions, which
 * queue a call to the channel's own thread, where the handlers then run. State values pass through
 * ReportState, which remembers the last one reported and drops repeats.
 */
#include "comm/VZelCommunicationComponent.h"

#include "platform/PostedCall.h"

VZelCommunicationComponent::VZelCommunicationComponent(QObject* owner) : QObject(owner) {}

VZelCommunicationComponent::~VZelCommunicationComponent() = default;

void VZelCommunicationComponent::SetOnReceiveData(const void* owner, TEventReceiveData::Handler handler)
{
  onReceiveData_.Set(owner, std::move(handler));
}

void VZelCommunicationComponent::SetOnStateChange(const void* owner, TEventChangeState::Handler handler)
{
  onStateChange_.Set(owner, std::move(handler));
}

void VZelCommunicationComponent::SetOnAdvancedReceiveData(const void* owner,
                                                          TAdvancedEventReceiveData::Handler handler)
{
  onAdvancedReceiveData_.Set(owner, std::move(handler));
}

void VZelCommunicationComponent::SetOnAdvancedStateChange(const void* owner,
                                                          TAdvancedEventChangeState::Handler handler)
{
  onAdvancedStateChange_.Set(owner, std::move(handler));
}

bool VZelCommunicationComponent::SendToChannel(TChannelKey channel, std::string_view data)
{
  // While TreatMainChannelAsNil holds, only the nil key matches; otherwise only the key made from
  // this object's address does.
  if (channel != MainChannelKey()) return false;
  return Send(data);
}

bool VZelCommunicationComponent::ConfigDialog() { return true; }

void VZelCommunicationComponent::DoReceiveData(std::string_view data)
{
  // Through the getters, since a kind may keep its handlers elsewhere; each handler is copied
  // first so that it may replace or clear its own event while it runs.
  if (const auto e = GetOnReceiveData()) e(this, data);
  if (const auto e = GetOnAdvancedReceiveData()) e(this, MainChannelKey(), data);
}

void VZelCommunicationComponent::DoAdvancedReceiveData(TChannelKey channel, std::string_view data)
{
  if (const auto e = GetOnAdvancedReceiveData()) e(this, channel, data);
}

void VZelCommunicationComponent::PostReceiveData(std::string data)
{
  // The call owns the bytes, so the caller's buffer may be gone when it runs.
  platform::PostCall(this, [this, data = std::move(data)] { DoReceiveData(data); });
}

void VZelCommunicationComponent::PostState(TCommState state)
{
  platform::PostCall(this, [this, state] { ReportState(state); });
}

void VZelCommunicationComponent::PostStateIfStill(TCommState state)
{
  platform::PostCall(this, [this, state] {
    // Compared at delivery, not at posting, so an outdated state is dropped.
    if (GetState() == state) ReportState(state);
  });
}

void VZelCommunicationComponent::ReportState(TCommState state)
{
  // Returns before anything is remembered, so a state that nobody heard can still be reported
  // later.
  if (!GetOnStateChange() && !GetOnAdvancedStateChange()) return;
  if (state == CommStateFirst) state = GetState();
  if (state == lastReportedState_) return;
  // Stored before the handlers run, so one that causes the same state to be reported again does
  // not recurse.
  lastReportedState_ = state;
  if (const auto e = GetOnStateChange()) e(this, state);
  // The state event names the channel object itself, whatever TreatMainChannelAsNil says.
  if (const auto e = GetOnAdvancedStateChange()) e(this, TChannelKey::Of(this), state);
}

#include "moc_VZelCommunicationComponent.cpp"
