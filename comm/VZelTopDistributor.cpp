/*
 * Buffers the bytes received and sent per channel and lets a tree of nodes claim units from the
 * front of each buffer. table_ holds a pair of records per channel, key 2i for received and 2i+1
 * for sent data, with pair 0 for the nil channel. DispatchBuffer has the nodes decode, picks one
 * claimant, shows the bytes to the tree and passes the claimed ones from the claimant up to the
 * root. TimerTick drives dispatches too, and then the nodes' poll, timeout and timed handlers.
 * Removing a channel renumbers keys, so it waits until no dispatch is running.
 */
#include "comm/VZelTopDistributor.h"

#include "foundation/ZelUtils.h"
#include "platform/Clock.h"

#include <QTimer>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

// Holds a node for the lifetime of the guard; a release asked for meanwhile takes effect at the end.
class NodeHold {
public:
  explicit NodeHold(VZelGeneralDistributor* n) : n_(n) { n_->BusyUp(); }
  ~NodeHold() { n_->BusyDown(); }
  NodeHold(const NodeHold&) = delete;
  NodeHold& operator=(const NodeHold&) = delete;

private:
  VZelGeneralDistributor* n_;
};

void ReportHandlerFailure(const char* where, std::exception_ptr e)
{
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    what = ex.what();
  } catch (...) {
  }
  DebugNote(std::string("VZelTopDistributor: ") + where + " handler failed: " + what);
}

} // namespace

// The walks over the tree. Every node is held while it and its subtree are visited, so a handler
// may release any node or change any child list: a released node goes when the walk leaves it,
// and child lists are read by index at the moment each child is reached.
class DistributorWalks {
public:
  using Node = VZelGeneralDistributor;

  // A key splits into direction (key % 2) and channel index (key / 2): key 5 is the sent data of
  // channel 2. Keys below 2 belong to the nil channel, and only they reach the OnCom... handlers.
  static bool HasRecord(Node* n, int key) { return size_t(key / 2) < n->dir_[key % 2].Channels.size(); }

  // Asks the node, then its children, how many bytes they claim. Each record starts as "no claim,
  // failed", so a node has to set a length and clear Failed to make a good claim. A disabled
  // direction cuts off the whole subtree.
  static void Decode(Node* n, int key, TChannelKey channel, uint32_t& t)
  {
    const int d = key % 2;
    if (!n->dir_[d].Enabled || !HasRecord(n, key)) return;
    NodeHold hold(n);
    {
      auto& rec = n->Record(key);
      rec.ClaimedLength = 0;
      rec.Failed = true;
    }
    if (key < 2)
      if (auto e = n->dir_[d].OnComDecode) e(n, t);
    if (auto e = n->dir_[d].OnAdvancedDecode) e(n, channel, t);
    if (auto e = n->onAdvancedComDecode_; e && HasRecord(n, key)) {
      // The root hands out its pending buffer without caching it, so the record is filled here.
      if (!n->Record(key).Buffer) n->Record(key).Buffer = &n->GetComBuffer(key);
      e(n, channel, &n->Record(key), t);
    }
    if (auto e = n->dir_[d].OnAdvancedGetColor; e && HasRecord(n, key)) {
      const std::string& pending = n->GetComBuffer(key);
      const int32_t claimed = n->Record(key).ClaimedLength;
      // With a claim of 3 on 10 pending bytes the colour handler sees the first 3; with no claim,
      // or one that reaches the end of the buffer, it sees everything pending.
      const std::string_view data =
          claimed > 0 && size_t(claimed) < pending.size() ? std::string_view(pending).substr(0, claimed) : pending;
      TColor color = n->Record(key).FilterColor;
      e(n, channel, data, t, color);
      if (HasRecord(n, key)) n->Record(key).FilterColor = color;
    }
    for (size_t i = 0; i < n->children_.size(); ++i) Decode(n->children_[i], key, channel, t);
  }

  // The claimant: a good claim before a failed one, so that a unit one node cannot use never cuts
  // short a unit another node recognises (an engine's broken frame ending at the CR of a modem's
  // CR LF line); then the shortest; of equal claims a later good one replaces an earlier one.
  static void ClaimSearch(Node* n, int key, Node*& best, int32_t& bestLength)
  {
    if (!n->dir_[key % 2].Enabled || !HasRecord(n, key)) return;
    const auto& rec = n->Record(key);
    const bool bestFailed = best && HasRecord(best, key) && best->Record(key).Failed;
    // A good claim of 5 beats a failed one of 3, but a good 3 beats a good 5. Children are visited
    // after their parent, so when both make a good claim of 4 the child becomes the claimant.
    if (rec.ClaimedLength > 0 &&
        (!best || (bestFailed && !rec.Failed) ||
         (bestFailed == rec.Failed && (rec.ClaimedLength < bestLength || (rec.ClaimedLength == bestLength && !rec.Failed))))) {
      best = n;
      bestLength = rec.ClaimedLength;
    }
    for (Node* c : n->children_) ClaimSearch(c, key, best, bestLength);
  }

  // Shows bytes to every enabled node, parent before children, first one by one and then as a
  // block. DispatchBuffer passes a copy as data, so a handler may change the pending buffer
  // meanwhile.
  static void Transfer(VZelTopDistributor* root, Node* n, int key, TChannelKey channel, uint32_t& t,
                       std::string_view data, Node* lowest, bool failed)
  {
    const int d = key % 2;
    if (!n->dir_[d].Enabled) return;
    if (size_t(key) >= root->table_.size()) {
      DebugNote("Tohle musis opravit");
      return;
    }
    NodeHold hold(n);
    if (key < 2)
      if (auto e = n->dir_[d].OnComCharPoll)
        for (char c : data) e(n, t, uint8_t(c));
    if (auto e = n->dir_[d].OnAdvancedCharPoll)
      for (char c : data) e(n, channel, t, uint8_t(c));
    if (key < 2)
      if (auto e = n->dir_[d].OnComTransfer) e(n, t, data, lowest, failed);
    if (auto e = n->dir_[d].OnAdvancedTransfer) e(n, channel, t, data, lowest, failed);
    for (size_t i = 0; i < n->children_.size(); ++i)
      Transfer(root, n->children_[i], key, channel, t, data, lowest, failed);
  }

  static void ClaimReset(Node* n, int key)
  {
    if (!n->dir_[key % 2].Enabled || !HasRecord(n, key)) return;
    auto& rec = n->Record(key);
    rec.ClaimedLength = 0;
    rec.Failed = true;
    for (Node* c : n->children_) ClaimReset(c, key);
  }

  // Runs one tick handler of a node: a tick started inside it skips the node, and when that
  // happened the walk's time is refreshed. A failing handler is reported and the walk goes on.
  template <class F> static void RunTickHandler(Node* n, uint32_t& t, const char* what, const F& call)
  {
    n->inHandler_ = true;
    try {
      call();
    } catch (...) {
      ReportHandlerFailure(what, std::current_exception());
    }
    if (n->tickWhileBusy_) {
      n->tickWhileBusy_ = false;
      t = platform::TickCount();
      n->lastTime_ = t;
    }
    n->inHandler_ = false;
  }

  enum class Walk { Poll, Timeout, Timed };

  static void TickWalk(Node* n, Walk walk, uint32_t& t)
  {
    // Timed callbacks run even on nodes that are globally disabled; polls and timeouts do not.
    if (walk != Walk::Timed && !n->globalEnabled_) return;
    // A tick started from inside this node's own handler skips the node and its subtree. The mark
    // left here makes RunTickHandler refresh the time once that handler returns.
    if (n->inHandler_) {
      n->tickWhileBusy_ = true;
      return;
    }
    NodeHold hold(n);
    n->lastTime_ = t;
    // Children come before the node's own handler, the reverse of the order in Decode and
    // Transfer.
    for (size_t i = 0; i < n->children_.size(); ++i) TickWalk(n->children_[i], walk, t);
    switch (walk) {
    case Walk::Poll:
      if (auto e = n->onTimerPoll_) RunTickHandler(n, t, "OnTimerPoll", [&] { e(n, t); });
      break;
    case Walk::Timeout:
      if (n->timeoutArmed_ && TimeoutElapsed(n->timeoutStart_, n->timeoutLength_, n->lastTime_)) {
        // Disarmed before the call, so that the handler can arm a new timeout without having it
        // cleared afterwards.
        n->timeoutArmed_ = false;
        if (auto e = n->onTimeout_) RunTickHandler(n, t, "OnTimeout", [&] { e(n, t); });
      }
      break;
    case Walk::Timed: RunTimedCallbacks(n, t); break;
    }
  }

  static void RunTimedCallbacks(Node* n, uint32_t& t)
  {
    const size_t before = n->timed_.size();
    // The walk stops as soon as the list changes size, because the index may then no longer fit.
    // With two one-shot entries due, the first is erased and called, the size drops from 2 to 1,
    // and the second waits for the next tick.
    for (size_t i = 0; i < n->timed_.size() && n->timed_.size() == before;) {
      auto& entry = n->timed_[i];
      if (!TimeoutElapsed(entry.start, uint32_t(entry.period), n->lastTime_)) {
        ++i;
        continue;
      }
      // Copied because entry is a reference into the vector: the erase below, or a callback that
      // adds entries, would leave it dangling.
      TDistributorNotifyProc callback = entry.callback;
      if (entry.repeat) {
        // The next period counts from this tick and not from the moment the entry fell due, so a
        // late tick shifts the later ones and missed periods are not made up.
        entry.start = t;
        ++i;
      } else {
        n->timed_.erase(n->timed_.begin() + i);
      }
      if (callback) RunTickHandler(n, t, "timed", [&] { callback(n); });
    }
  }
};

// --- VZelTopDistributor ---

VZelTopDistributor::VZelTopDistributor(QObject* owner) : VZelGeneralDistributor(owner)
{
  // The pair of the nil channel exists from here on and is never removed, so keys 0 and 1 are
  // valid for the whole life of the object.
  for (int i = 0; i < 2; ++i) table_.push_back(std::make_unique<VZelDistributor_TopDataRecord>());
}

VZelTopDistributor::~VZelTopDistributor()
{
  // Stops TimerTick first; then the channel and the timer are disconnected before the children are
  // detached, so neither can call into a tree that is being taken apart.
  destroying_ = true;
  SetComHandler(nullptr);
  SetTimer(nullptr);
  DetachChildren();
  const std::string name = objectName().toStdString();
  if (table_.size() > 2)
    DebugNote("VZelTopDistributor(" + name + ").Destroy: Please call DeleteChannel after communication termination");
  if (table_[0]->Released != table_[1]->Released)
    DebugNote("VZelTopDistributor(" + name + ").Destroy: zmatky s freed");
  if (!table_[0]->Released)
    DebugNote("VZelTopDistributor(" + name +
              ").Destroy: Please call DeleteChannel(nil) after communication termination (e.g. in "
              "TVZSComm32.OnStateChange)");
}

// The reference survives the adding of channels, since table_ holds pointers to the records, but
// not the removal of its own channel.
std::string& VZelTopDistributor::GetComBuffer(int bufferKey)
{
  if (bufferKey < 0 || size_t(bufferKey) >= table_.size())
    throw std::out_of_range("distributor buffer key " + std::to_string(bufferKey));
  return table_[bufferKey]->Buffer;
}

int VZelTopDistributor::ChannelIndex(TChannelKey channel)
{
  for (size_t i = 0; i < table_.size(); i += 2) {
    if (table_[i]->Channel == channel) {
      // A channel deleted during a dispatch and used again before that ends is revived here with
      // its buffers as they are; otherwise RemoveReleasedChannels would drop the new bytes.
      table_[i]->Released = table_[i + 1]->Released = false;
      return int(i / 2);
    }
  }
  for (int i = 0; i < 2; ++i) {
    auto rec = std::make_unique<VZelDistributor_TopDataRecord>();
    rec->Channel = channel;
    rec->Released = false;
    table_.push_back(std::move(rec));
  }
  // Each node must hold as many records per direction as there are channels, in the order of
  // table_, because the same index is used for both.
  AddChannelRecordsInTree();
  return int(table_.size() / 2) - 1;
}

void VZelTopDistributor::AddChannelRecordsInTree()
{
  auto add = [](VZelGeneralDistributor* n, const auto& self) -> void {
    for (auto& d : n->dir_) d.Channels.push_back({nullptr, 0, false, clNone, clNone});
    for (VZelDistributor* c : n->children_) self(c, self);
  };
  add(this, add);
}

void VZelTopDistributor::RemoveChannelRecordsInTree(int index)
{
  auto remove = [index](VZelGeneralDistributor* n, const auto& self) -> void {
    for (auto& d : n->dir_) {
      if (size_t(index) < d.Channels.size()) {
        // The last record fills the gap, exactly as RemoveChannelAt does with table_, so both keep
        // the same order.
        d.Channels[index] = d.Channels.back();
        d.Channels.pop_back();
      }
    }
    for (VZelDistributor* c : n->children_) self(c, self);
  };
  remove(this, remove);
}

// The nil channel is only emptied and marked, and a running dispatch of its keys is told to stop
// by the entry -1. Another channel is removed at once when no dispatch runs, otherwise when the
// outermost one ends. Returns false for an unknown channel.
bool VZelTopDistributor::DeleteChannel(TChannelKey channel)
{
  if (channel.IsNil()) {
    for (int k = 0; k < 2; ++k) {
      table_[k]->Buffer.clear();
      table_[k]->Shown = 0;
      table_[k]->Released = true;
    }
    for (int& entry : dispatchStack_)
      if (entry == 0 || entry == 1) entry = -1;
    return true;
  }
  for (size_t i = table_.size() / 2 - 1; i >= 1; --i) {
    if (table_[2 * i]->Channel != channel) continue;
    if (!dispatchStack_.empty()) {
      // Nodes may hold references into this channel's buffers until the outermost dispatch ends.
      table_[2 * i]->Released = table_[2 * i + 1]->Released = true;
    } else {
      RemoveChannelAt(int(i));
    }
    return true;
  }
  return false;
}

// Moves the last pair into the gap, which changes that channel's keys: with indices 0 to 3,
// removing 1 turns keys 6 and 7 into 2 and 3. A key kept across this call may therefore name
// another channel.
void VZelTopDistributor::RemoveChannelAt(int index)
{
  RemoveChannelRecordsInTree(index);
  const size_t last = table_.size() - 2;
  table_[2 * index] = std::move(table_[last]);
  table_[2 * index + 1] = std::move(table_[last + 1]);
  table_.resize(last);
}

void VZelTopDistributor::RemoveReleasedChannels()
{
  // Runs from the end, so a pair moved into a gap has already been checked. Index 0, the nil
  // channel, is left out even though it can be marked as released.
  for (size_t i = table_.size() / 2 - 1; i >= 1; --i)
    if (table_[2 * i]->Released) RemoveChannelAt(int(i));
}

void VZelTopDistributor::ClearAllBuffers()
{
  for (auto& rec : table_) {
    rec->Buffer.clear();
    // Shown counts the bytes at the front of Buffer that the tree has already seen, so it has to
    // go to zero together with them.
    rec->Shown = 0;
  }
}

void VZelTopDistributor::SetComHandler(VZelCommunicationComponent* handler)
{
  if (comHandler_) {
    // The receive callback is taken back only if it is still this object's, so one installed by
    // somebody else stays in place.
    if (comHandler_->GetOnAdvancedReceiveData().IsSetBy(this)) comHandler_->SetOnAdvancedReceiveData(nullptr, {});
    QObject::disconnect(comDestroyed_);
    DeleteChannel(NilChannelKey);
  }
  comHandler_ = handler;
  if (!comHandler_) return;
  comDestroyed_ = QObject::connect(comHandler_, &QObject::destroyed, this, [this] { OnComHandlerDestroyed(); });
  comHandler_->SetOnAdvancedReceiveData(
      this, [this](VZelCommunicationComponent* s, TChannelKey c, std::string_view d) { ReceiveData(s, c, d); });
  DeleteChannel(NilChannelKey);
}

void VZelTopDistributor::OnComHandlerDestroyed()
{
  // The channel is half destroyed when this arrives, so it cannot be asked whether it was open;
  // a destroyed channel has ended its connection, so its pending bytes go.
  comHandler_ = nullptr;
  DeleteChannel(NilChannelKey);
}

void VZelTopDistributor::SetTimer(QTimer* timer)
{
  if (timer_) {
    QObject::disconnect(timerTick_);
    QObject::disconnect(timerDestroyed_);
  }
  // The old timer's signals are disconnected by now, so freeing it cannot call OnTimerDestroyed.
  // The comparison keeps the timer that Loaded has just created and passes in itself.
  if (ownTimer_ && ownTimer_.get() != timer) ownTimer_.reset();
  timer_ = timer;
  if (!timer_) return;
  timerDestroyed_ = QObject::connect(timer_, &QObject::destroyed, this, [this] { OnTimerDestroyed(); });
  timerTick_ = QObject::connect(timer_, &QTimer::timeout, this, [this] { TimerTick(); });
}

void VZelTopDistributor::OnTimerDestroyed()
{
  timer_ = nullptr;
  (void)ownTimer_.release(); // already being destroyed
}

void VZelTopDistributor::Loaded()
{
  if (!automaticCreate_ || timer_) return;
  ownTimer_ = std::make_unique<QTimer>();
  ownTimer_->setObjectName("VZelDistributionTimer");
  ownTimer_->setInterval(20);
  SetTimer(ownTimer_.get());
  ownTimer_->start();
}

void VZelTopDistributor::ReceiveData(VZelCommunicationComponent*, TChannelKey channel, std::string_view data)
{
  if (!comHandlerEnabled_) return;
  const int key = 2 * ChannelIndex(channel);
  table_[key]->Buffer.append(data);
  // While held, bytes are only collected; the flag makes the first tick after the hold dispatch
  // them.
  if (Held()) {
    waitedWhileHeld_ = true;
    return;
  }
  uint32_t t = platform::TickCount();
  SetLastTime(t);
  TryDispatch(key, t);
  if (doTimerAfterData_) TimerTick();
}

// Sends first, then runs the same bytes through the tree as sent data of the nil channel, which
// happens even without a handler. A handler's exception reaches the caller, unlike on the receive
// path, where TryDispatch reports it.
void VZelTopDistributor::SendComData(uint32_t& theTime, std::string_view data)
{
  if (comHandler_) comHandler_->Send(data);
  table_[1]->Buffer.append(data);
  DispatchBuffer(1, theTime);
}

void VZelTopDistributor::SendComData(TChannelKey channel, uint32_t& theTime, std::string_view data)
{
  VZelCommunicationComponent* handler = comHandler_;
  TChannelKey target = channel;
  // The event may redirect the bytes to another component or channel. The tree still sees them
  // under the channel the caller named, since the buffer key comes from channel and not from
  // target.
  if (auto e = onUpdateHandler_) e(this, handler, target);
  if (!handler) return;
  handler->SendToChannel(target, data);
  const int key = 2 * ChannelIndex(channel) + 1;
  table_[key]->Buffer.append(data);
  DispatchBuffer(key, theTime);
}

void VZelTopDistributor::TryDispatch(int bufferKey, uint32_t& theTime)
{
  try {
    DispatchBuffer(bufferKey, theTime);
  } catch (...) {
    ReportHandlerFailure("dispatch", std::current_exception());
  }
}

// Holds nest: each Hold(true) needs its own Hold(false), and a surplus release is ignored.
void VZelTopDistributor::Hold(bool on)
{
  if (on) ++holdCount_;
  else if (holdCount_ > 0) --holdCount_;
}

void VZelTopDistributor::TimerTick()
{
  if (destroying_ || Held()) return;
  uint32_t t = platform::TickCount();
  // Catches up on received data of the other channels that came in during a hold; the nil
  // channel's keys 0 and 1 are served by the loop below on each enabled tick.
  if (std::exchange(waitedWhileHeld_, false))
    for (size_t key = 2; key < table_.size(); key += 2)
      if (!table_[key]->Buffer.empty()) TryDispatch(int(key), t);
  if (timerEnabled_) {
    for (int key : {0, 1}) {
      // A tick started from a handler of these dispatches does not dispatch again but still walks
      // the tree. TryDispatch catches handler exceptions, so the guard is cleared afterwards.
      if (tickGuard_) continue;
      tickGuard_ = true;
      TryDispatch(key, t);
      tickGuard_ = false;
    }
    DistributorWalks::TickWalk(this, DistributorWalks::Walk::Poll, t);
    DistributorWalks::TickWalk(this, DistributorWalks::Walk::Timeout, t);
  }
  DistributorWalks::TickWalk(this, DistributorWalks::Walk::Timed, t);
}

void VZelTopDistributor::DispatchBuffer(int bufferKey, uint32_t& theTime)
{
  using W = DistributorWalks;
  VZelDistributor_TopDataRecord& r = *table_.at(bufferKey);
  // A nested call for the same key returns at once and leaves the bytes to the running dispatch,
  // which makes another pass because of Again. The caller cannot count on them having been
  // handled.
  if (r.Busy) {
    r.Again = true;
    return;
  }
  r.Busy = true;
  dispatchStack_.push_back(bufferKey);
  const size_t entry = dispatchStack_.size() - 1;
  const TChannelKey channel = r.Channel;
  enum class Mode { Normal, DropOne, DropAll } mode = Mode::Normal;

  auto finish = [&] {
    r.Busy = false;
    // Stack entries are a key while running, -1 when the nil channel was deleted under the
    // dispatch, and -2 when finished. Only an empty stack permits the removal of released
    // channels, and r must not be used after that.
    dispatchStack_[entry] = -2;
    while (!dispatchStack_.empty() && dispatchStack_.back() == -2) dispatchStack_.pop_back();
    if (dispatchStack_.empty()) RemoveReleasedChannels();
  };
  auto aborted = [&] { return dispatchStack_[entry] == -1; };

  try {
    int pass = 0;
    do {
      r.Again = false;
      if (r.Buffer.empty()) break;
      // Pass 0 only picks up a claim already standing in the records; decoding starts with pass 1,
      // which is why the loop condition insists on at least two passes.
      if (pass > 0) {
        // Decode leaves a disabled root untouched, so the root's record is reset here; an old
        // claim in it would keep the loop running.
        Record(bufferKey).ClaimedLength = 0;
        Record(bufferKey).Failed = true;
        W::Decode(this, bufferKey, channel, theTime);
      }
      VZelGeneralDistributor* claimant = nullptr;
      int32_t claimed = 0;
      W::ClaimSearch(this, bufferKey, claimant, claimed);

      if (mode != Mode::Normal) {
        const size_t drop = mode == Mode::DropOne ? 1 : r.Buffer.size();
        r.Buffer.erase(0, drop);
        r.Shown = std::max<int32_t>(0, r.Shown - int32_t(drop));
      } else if (!claimant) {
        // Nobody claims the bytes yet, so the new ones are shown as failed and without a claimant,
        // and stay in the buffer. Shown is raised before the handlers run, so they are not shown
        // again when more data arrives.
        if (pass > 0 && size_t(r.Shown) < r.Buffer.size()) {
          const std::string unseen = r.Buffer.substr(r.Shown);
          r.Shown = int32_t(r.Buffer.size());
          W::Transfer(this, this, bufferKey, channel, theTime, unseen, nullptr, true);
        }
      } else {
        // The claimant is held from here until it has passed the claim on, so a release meanwhile
        // (from any handler) only marks it.
        claimant->BusyUp();
        std::string chunk;
        bool processed = true;
        try {
          size_t cut = std::min(size_t(claimed), r.Buffer.size());
          // With "ABCDE" pending, 2 bytes shown and a claim of 4, fresh is "CD" and Shown ends at
          // 0. Had all 5 been shown, fresh would be empty and Shown would end at 1, for the "E"
          // left over.
          const std::string fresh = size_t(r.Shown) < cut ? r.Buffer.substr(r.Shown, cut - r.Shown) : std::string();
          W::Transfer(this, this, bufferKey, channel, theTime, fresh, claimant, claimant->Record(bufferKey).Failed);
          cut = std::min(cut, r.Buffer.size()); // a handler may have emptied the buffer
          // Bytes shown beyond a shorter claim stay shown, so that no byte is shown twice.
          const size_t shown = std::min(std::max(size_t(r.Shown), cut), r.Buffer.size());
          // A failed claim, or a record that is gone, starts the chain as already processed; a
          // good claim starts it as unprocessed, for the poll handlers to decide.
          processed = !W::HasRecord(claimant, bufferKey) || claimant->Record(bufferKey).Failed;
          chunk = r.Buffer.substr(0, cut);
          r.Buffer.erase(0, cut);
          r.Shown = int32_t(shown - cut);
        } catch (...) {
          claimant->BusyDown();
          throw;
        }
        // ClaimChain takes over the hold on the claimant and gives it back on every way out, so
        // there is no BusyDown here.
        const bool chainEnded = ClaimChain(claimant, bufferKey, channel, theTime, chunk, processed, entry);
        if (chainEnded) break;
      }
      if (pass == 1001) DebugNote("problem");
      // Limits a dispatch whose claims never end: passes after 1011 drop one byte each instead of
      // handing on a claim, and passes after 1021 drop the whole buffer. An empty buffer ends the
      // loop.
      if (pass > 1010) mode = Mode::DropOne;
      if (pass > 1020) mode = Mode::DropAll;
      ++pass;
      // ClaimChain has moved the claim up into the root's record, so a length other than 0 there
      // means a unit was consumed and the rest is worth decoding again.
      if (aborted()) break;
    } while (Record(bufferKey).ClaimedLength != 0 || pass < 2 || r.Again);
    W::ClaimReset(this, bufferKey);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Offers the chunk to the claimant and then to each ancestor up to the root, all sharing one
// processed flag. n must come in held. True tells DispatchBuffer to stop at once, because the nil
// channel was deleted or a later dispatch is still on the stack.
bool VZelTopDistributor::ClaimChain(VZelGeneralDistributor* n, int bufferKey, TChannelKey channel,
                                    uint32_t& theTime, std::string_view chunk, bool& processed, size_t stackEntry)
{
  using W = DistributorWalks;
  const int d = bufferKey % 2;
  auto endsDispatch = [&] { return dispatchStack_[stackEntry] == -1 || dispatchStack_.size() > stackEntry + 1; };
  try {
    for (;;) {
      if (W::HasRecord(n, bufferKey)) n->Record(bufferKey).FilterColor = n->Record(bufferKey).ReportedColor = clNone;
      if (bufferKey < 2)
        if (auto e = n->dir_[d].OnComPoll) {
          e(n, theTime, chunk, processed);
          if (dispatchStack_[stackEntry] == -1) {
            n->BusyDown();
            return true;
          }
        }
      if (auto e = n->dir_[d].OnAdvancedPoll) e(n, channel, theTime, chunk, processed);
      if (endsDispatch()) {
        n->BusyDown();
        return true;
      }
      if (tickWhileBusy_) SetLastTime(platform::TickCount());
      // The root keeps the claim in its record, where the loop condition of DispatchBuffer looks
      // for it.
      if (n == this) {
        n->BusyDown();
        return false;
      }
      auto* child = qobject_cast<VZelDistributor*>(n);
      VZelGeneralDistributor* parent = child ? child->Distributor() : nullptr;
      if (!parent) { // the node left the tree in its handler: the claim ends with it
        n->BusyDown();
        return false;
      }
      // The parent is held before the child is let go, since the child's release may take effect
      // in BusyDown. Clearing the child's record keeps the claim in one place only.
      parent->BusyUp();
      if (W::HasRecord(parent, bufferKey) && W::HasRecord(n, bufferKey)) {
        auto& mine = n->Record(bufferKey);
        auto& theirs = parent->Record(bufferKey);
        theirs.ClaimedLength = mine.ClaimedLength;
        theirs.Failed = mine.Failed;
        mine.ClaimedLength = 0;
        mine.Failed = true;
      }
      n->BusyDown();
      n = parent;
    }
  } catch (...) {
    // n is the node currently held, which may be an ancestor of the original claimant, so the hold
    // is released here and not in DispatchBuffer.
    n->BusyDown();
    throw;
  }
}

#include "moc_VZelTopDistributor.cpp"
