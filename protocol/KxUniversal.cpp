/*
 * Connects a channel's distributor node to a protocol state machine and turns the machine's
 * progress into events. Timer ticks drive its steps; raw bytes go to ClaimNext, which tells where
 * the next frame ends, and the claimed frame comes back for ReceiveFrame. Calls such as Connect,
 * Read or CancelTransfer mainly set request flags that the machine acts on in a later step. The
 * count of running handlers keeps ticks from nesting and puts off deletion until the last handler
 * has returned. Until SetStateMachine supplies a machine, ticks and frames have no effect and the
 * engine counts as disconnected.
 */
#include "protocol/KxUniversal.h"

#include "comm/VZelDistributor.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelUtils.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PostedCall.h"
#include "platform/Questions.h"
#include "platform/Win32Error.h"
#include "protocol/KxCheckedFrame.h"

// Counts a running handler of the engine for the length of a scope, also when the step throws.
class TKXUniversal::HandlerScope {
public:
  explicit HandlerScope(TKXUniversal& e) : e_(e) { ++e_.reentryCount_; }
  ~HandlerScope() { --e_.reentryCount_; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

private:
  TKXUniversal& e_;
};

TKXUniversal::TKXUniversal(QObject* Owner, VZelCommunicationComponent* channel) : QObject(Owner), Channel(channel)
{
  node_ = new VZelDistributor(nullptr);
  node_->OnTimerPoll().Set(this, [this](VZelGeneralDistributor* s, uint32_t& t) { TimerPoll(s, t); });
  // The receive decode asks where the next frame ends; the claimed frame comes back through the poll.
  node_->OnAdvancedRecvDecode().Set(this,
                                    [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t) { PollReceived(s, c, t); });
  node_->OnAdvancedRecvPoll().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t,
                                               std::string_view d, bool& processed) { ReceiveData(s, c, t, d, processed); });
  node_->OnAdvancedSendDecode().Set(this,
                                    [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t) { PollSent(s, c, t); });
}

TKXUniversal::~TKXUniversal()
{
  // The groups go before the notice, so listeners that look at the list during it find it empty
  // and keep no group about to vanish.
  MonitoringGroups.clear();
  DoChangeMonitoring(true, nullptr);
  internal_.reset();
  if (node_) {
    // Each handler was set with this as its key; taking them off first keeps the node from calling
    // a dead engine if it outlives this one.
    node_->OnTimerPoll().ClearIfSetBy(this);
    node_->OnAdvancedRecvDecode().ClearIfSetBy(this);
    node_->OnAdvancedRecvPoll().ClearIfSetBy(this);
    node_->OnAdvancedSendDecode().ClearIfSetBy(this);
    node_->SetDistributor(nullptr);
    node_->Release();
  }
}

void TKXUniversal::SetStateMachine(std::unique_ptr<TKXInternal> machine)
{
  internal_ = std::move(machine);
  // Named here, when the engine's own class is known.
  node_->setObjectName(QStringLiteral("KXUni_Distributor_") + QString::fromLatin1(metaObject()->className()));
}

// Event handlers may release the engine while one of its steps is still on the stack. Deletion
// then only gets flagged, and FreeIfPending carries it out when the outermost handler ends.
void TKXUniversal::Release(TKXUniversal* engine)
{
  if (!engine) return;
  if (engine->reentryCount_ <= 0) delete engine;
  else engine->freePending_ = true;
}

// True means the object is gone, so the caller must touch no member afterwards. TimerPoll and
// ReceiveData therefore call it last.
bool TKXUniversal::FreeIfPending()
{
  if (reentryCount_ != 0 || !freePending_) return false;
  delete this;
  return true;
}

// Copies the requests and the activity only; device data, progress and the state machine stay as
// they are. A source of another class is ignored.
void TKXUniversal::Assign(const QObject* Source)
{
  const auto* other = qobject_cast<const TKXUniversal*>(Source);
  if (!other) return;
  ConnectRequest = other->ConnectRequest;
  ReadRequest = other->ReadRequest;
  WriteRequest = other->WriteRequest;
  ReconnectPending = other->ReconnectPending;
  Activity = other->Activity;
}

std::string TKXUniversal::PortName() const
{
  // The first item of a channel's configuration is its port name in double quotes.
  const std::string config = Channel ? Channel->GetConfigAsString() : std::string();
  // For example "COM3",9600 gives COM3, and an empty pair of quotes gives an empty name. Without a
  // closing quote the whole text is returned.
  if (config.size() >= 2 && config[0] == '"') {
    const size_t close = config.find('"', 1);
    if (close != std::string::npos) return config.substr(1, close - 1);
  }
  return config;
}

bool TKXUniversal::OpenChannel(bool detailedKeys)
{
  // No channel at all counts as success here, like one already open: only a failed attempt to open
  // reports an error.
  if (!Channel || Channel->IsOpen()) return true;
  if (Channel->Open()) return true;
  int severity = 16;
  DoError(severity, OpenFailureKey(detailedKeys), {PortName()});
  return false;
}

std::string TKXUniversal::OpenFailureKey(bool detailedKeys) const
{
  const uint32_t error = Channel ? Channel->LastError() : 0;
  // A channel given no port has no name to say.
  if (PortName().empty()) return "CommPortNotChosen";
  // The channel knows another program holds the port: said whichever order opened it.
  if (error == platform::ERROR_SHARING_VIOLATION) return "CommPortInUse";
  // Connect asks for these detailed keys; Read and Write do not, and get the general key for the
  // same codes.
  if (detailedKeys && error == 2) return "CommPortCannotOpenErr2";
  if (detailedKeys && error == 5) return "CommPortCannotOpenErr5";
  return "CommPortCannotOpen";
}

void TKXUniversal::Connect()
{
  // The request stands even when the channel does not open; no step is run here, so the machine
  // sees it at its next tick.
  ConnectRequest = true;
  OpenChannel(true);
}

void TKXUniversal::Read()
{
  OpenChannel(false);
  ReadRequest = true;
  LengthKnown = false;
  TakeRequestNow();
}

void TKXUniversal::Write()
{
  OpenChannel(false);
  WriteRequest = true;
  LengthKnown = true;
  TakeRequestNow();
}

void TKXUniversal::TakeRequestNow()
{
  // Connected and waiting: the transfer starts in this step, not at the next tick. Inside a
  // handler of the engine the running step takes it.
  if (reentryCount_ != 0 || GetConnState() != ConnStateIdle) return;
  uint32_t now = platform::TickCount();
  // The step may end in the engine's deletion if a handler released it, so Read and Write do
  // nothing after this call.
  TimerPoll(node_, now);
}

void TKXUniversal::CancelTransfer()
{
  ReadRequest = false;
  WriteRequest = false;
}

void TKXUniversal::Disconnect(bool AlsoTransfers)
{
  ConnectRequest = false;
  if (AlsoTransfers) {
    ReadRequest = false;
    WriteRequest = false;
    holdCount_ = 0;  // an answer still pending no longer matters
  }
  // One step runs at once so that the machine sees the dropped request without waiting for a tick.
  // Called from inside a handler, TimerPoll skips the step and the running one goes on. The engine
  // may be deleted on return.
  uint32_t now = platform::TickCount();
  TimerPoll(node_, now);
}

void TKXUniversal::Reconnect()
{
  // Without a standing request there is nothing to bring back, so a connection already being ended
  // is not revived, and a second call changes nothing.
  if (!ConnectRequest) return;
  ReconnectPending = true;
  ConnectRequest = false;
}

// Ends the connection through ForceDisconnected instead of by steps. Read and write requests are
// left standing, unlike in LineLost.
void TKXUniversal::Abort()
{
  ConnectRequest = false;
  holdCount_ = 0;
  if (internal_) internal_->ForceDisconnected();
}

void TKXUniversal::HoldSteps(bool on)
{
  // Holds nest, one release for each. Disconnect and Abort may zero the count while an answer is
  // pending; its late release must then not push the count below zero, or the next hold would be
  // cancelled out.
  if (on) ++holdCount_;
  else if (holdCount_ > 0) --holdCount_;
}

void TKXUniversal::LineLost()
{
  // Remembered before the flags fall: the listeners told below already find no request standing,
  // yet each transfer that was running is still reported.
  const bool reading = ReadRequest, writing = WriteRequest;
  ConnectRequest = ReadRequest = WriteRequest = false;
  // The transfer's failure is told before the disconnection, so that its listeners learn why the
  // connection ends before they see it end.
  if (reading) DoScriptNotifyRead(ScriptStateFailed);
  if (writing) DoScriptNotifyWrite(ScriptStateFailed);
  if (internal_) internal_->ForceDisconnected();
}

void TKXUniversal::RewindTransfer(int N)
{
  // Moves back only: from position 100, 40 is taken, while 120 or a negative value is ignored.
  if (N >= 0 && N < TransferPosition) TransferPosition = N;
}

VZelGeneralDistributor* TKXUniversal::GetDistributor() const { return node_ ? node_->Distributor() : nullptr; }

void TKXUniversal::SetDistributor(VZelGeneralDistributor* parent)
{
  if (node_) node_->SetDistributor(parent);
}

TConnState TKXUniversal::GetConnState() const
{
  return internal_ ? internal_->GetConnState() : ConnStateDisconnected;
}

std::u16string TKXUniversal::Translate(const std::string& Key, const std::u16string& Default) const
{
  if (!Language || LanguageSection.empty()) return Default;
  return Language->GetTextW(LanguageSection, Key, Default);
}

int TKXUniversal::GetInfoRowCount() const { return internal_ ? internal_->GetInfoRowCount() : 0; }

std::u16string TKXUniversal::GetInfoCell(int Column, int Row) const
{
  return internal_ ? internal_->GetInfoCell(Column, Row) : std::u16string();
}

uint32_t TKXUniversal::GetInfoCellColor(int Column, int Row) const
{
  return internal_ ? internal_->GetInfoCellColor(Column, Row) : kxInfoCellWhite;
}

void TKXUniversal::TimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime)
{
  if (StructureNotifyPending) DebugNote("DoChangeMonitoring(true) should have been called but wasn't (1)");
  // A handler that calls Disconnect, or lets messages run, can get here while a step is under way;
  // a nested step would change the state beneath it, so that tick is skipped.
  if (reentryCount_ == 0 && internal_ && !StepsHeld()) {
    HandlerScope scope(*this);
    internal_->Tick(Sender, TheTime);
  }
  if (StructureNotifyPending) DebugNote("DoChangeMonitoring(true) should have been called but wasn't (2)");
  FreeIfPending();
}

void TKXUniversal::ReceiveData(VZelGeneralDistributor* Sender, TChannelKey channel, uint32_t& TheTime,
                               std::string_view Data, bool& processed)
{
  if (Activity == kxuniOff || GetConnState() == ConnStateDisconnected || !internal_ || StepsHeld()) return;
  {
    // The inner block closes the scope before FreeIfPending; otherwise the count would still be
    // above zero there and the pending deletion would not happen.
    HandlerScope scope(*this);
    internal_->ReceiveFrame(Sender, channel, TheTime, Data, processed);
  }
  FreeIfPending();
}

void TKXUniversal::PollReceived(VZelGeneralDistributor* Sender, TChannelKey channel, uint32_t& TheTime)
{
  // Held steps do not stop the claiming, only the handing over of frames in ReceiveData.
  if (Activity == kxuniOff || GetConnState() == ConnStateDisconnected || !internal_) return;
  MarkNextFrame(Sender, channel, 0);
}

void TKXUniversal::PollSent(VZelGeneralDistributor* Sender, TChannelKey channel, uint32_t& TheTime)
{
  if (Activity == kxuniOff || GetConnState() == ConnStateDisconnected || !internal_) return;
  MarkNextFrame(Sender, channel, 1);
}

// Direction 0 is the received data, 1 the sent. A claim of length 0 leaves the buffer unmarked, so
// the same bytes can be looked at again once more have come. The callers have checked that a
// machine exists.
void TKXUniversal::MarkNextFrame(VZelGeneralDistributor* node, TChannelKey channel, int direction)
{
  const kxframe::FrameClaim claim = internal_->ClaimNext(PendingText(node, channel, direction), direction);
  if (claim.length > 0) ClaimFrame(node, channel, direction, claim.length, claim.bad);
}

std::string_view TKXUniversal::PendingText(VZelGeneralDistributor* node, TChannelKey channel, int direction) const
{
  return node ? std::string_view(node->GetComBuffer(channel, direction)) : std::string_view();
}

void TKXUniversal::ClaimFrame(VZelGeneralDistributor* node, TChannelKey channel, int direction, int length, bool bad)
{
  if (!node) return;
  node->SetClaimedLength(channel, direction, length);
  node->SetFailed(channel, direction, bad);
}

void TKXUniversal::SendComData(std::string_view data)
{
  if (!node_) return;
  uint32_t t = node_->LastTime();
  node_->SendComData(t, data);
}

void TKXUniversal::ClearMonitoringGroups() { MonitoringGroups.clear(); }

void TKXUniversal::DoChangeMonitoring(bool structure, TKxUniversal_Monitoring* group)
{
  // Cleared before the event, so that a structure change made by a listener can raise the flag
  // again without it being lost.
  if (structure) StructureNotifyPending = false;
  OnChangeMonitoring(this, structure, group);
}

void TKXUniversal::DoChangeProgress(int Value)
{
  Progress = Value;
  OnChangeProgress(this);
}

void TKXUniversal::DoScriptNotifyConnect(TConnState State) { OnScriptNotifyConnect(this, State); }
void TKXUniversal::DoScriptNotifyRead(TScriptState State) { OnScriptNotifyRead(this, State); }
void TKXUniversal::DoScriptNotifyWrite(TScriptState State) { OnScriptNotifyWrite(this, State); }

void TKXUniversal::DoDeviceChanged(uint32_t device, const std::string& devOptions, uint16_t version)
{
  // Stored before the event, so a listener that reads the engine finds the same values as in its
  // arguments.
  Device = device;
  DevOptions = devOptions;
  Version = version;
  OnDeviceChanged(this, device, devOptions, version);
}

void TKXUniversal::DoDeviceTypeKnown(int eepromSize) { OnDeviceTypeKnown(this, eepromSize); }

void TKXUniversal::DoError(int& severity, const std::string& msgKey, const KxErrorParams& params)
{
  OnError(this, severity, msgKey, params);
}

void TKXUniversal::ShowUntakenError(const std::string& text, const std::string& caption, int severity)
{
  const uint32_t flags = uint32_t(severity);
  // Posted rather than shown here, because a modal box would hold up the step that reported the
  // error. The texts are captured by value since the caller's strings may be gone by then.
  platform::AskLater(this, [text, caption, flags] { platform::MessageBox(text, caption, flags); });
}

void TKXUniversal::DoDebug(int sev, const std::string& str) { OnDebug(this, sev, str); }

void TKXInternal::RunSteps(uint32_t Now, std::string_view Frame)
{
  std::string_view frame = Frame;
  for (;;) {
    bool again = false;
    const uint8_t before = State;
    Step(Now, frame, again);
    // The first step alone gets the frame; the follow-up steps run with an empty one, so that no
    // reply is taken twice.
    frame = {};
    // A step asking to go on without having changed the state would repeat itself endlessly, so
    // the loop also ends there.
    if (!again || State == before) break;
  }
}

bool TKXInternal::TakesFrame(TChannelKey channel, std::string_view frame, bool processed, int major,
                             const char* name) const
{
  if (processed || !channel.IsNil()) return false;
  // Frames of fewer than three bytes pass without a sum check. A longer one that fails is noted in
  // the debug output and refused.
  if (frame.size() >= 3 && !kxframe::CheckOk(frame, major)) {
    Engine.DoDebug(1, std::string(name) + ": chybny kontrolni soucet, ramec zahozen");
    return false;
  }
  return true;
}

void TKXInternal::EnterIdle()
{
  // The state changes first, so script listeners already find the engine idle. They are told even
  // when the state was idle before, whereas SetState reports changes only.
  SetState(IdleState);
  Engine.DoScriptNotifyConnect(ConnStateIdle);
}

// Relies on the order of the state numbers. With Disconnected 3 and Idle 10, state 2 is
// disconnecting, 3 disconnected, 7 connecting, 10 idle and 11 working; a new state must be
// numbered within its range.
TConnState TKXInternal::GetConnState() const
{
  if (State < DisconnectedState) return ConnStateDisconnecting;
  if (State == DisconnectedState) return ConnStateDisconnected;
  if (State < IdleState) return ConnStateConnecting;
  if (State == IdleState) return ConnStateIdle;
  return ConnStateWorking;
}

void TKXInternal::SetState(uint8_t state)
{
  // Listeners hear of a change of range, not of each state: with Idle 10, going from 11 to 12 is
  // silent, and 12 to 10 reports idle.
  const TConnState before = GetConnState();
  State = state;
  const TConnState after = GetConnState();
  if (after != before) Engine.OnConnStateChanged(&Engine, after);
}

#include "moc_KxUniversal.cpp"
