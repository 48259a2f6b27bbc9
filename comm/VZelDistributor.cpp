/*
 * Keeps a tree of nodes that share the channel buffers of one root. Each node holds its own claims
 * and failure marks, while pending bytes and sending go through the root, which is found by
 * climbing the parents. SetDistributor links and unlinks nodes and refreshes the cached root,
 * buffer pointers and record counts of the whole moved subtree. BusyUp and BusyDown count holds on
 * a node, and Release puts off the delete until the last hold ends.
 */
#include "comm/VZelDistributor.h"

#include "comm/VZelTopDistributor.h"
#include "foundation/ZelUtils.h"

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

namespace {

void CheckDirection(int direction)
{
  if (direction < 0 || direction > 1) throw std::out_of_range("distributor direction " + std::to_string(direction));
}

template <class F> void ForSubtree(VZelGeneralDistributor* node, const F& f)
{
  f(node);
  for (VZelDistributor* child : node->Children()) ForSubtree(child, f);
}

} // namespace

VZelGeneralDistributor::VZelGeneralDistributor(QObject* owner) : QObject(owner) {}

VZelGeneralDistributor::~VZelGeneralDistributor()
{
  onTimerPoll_.Clear();
  timed_.clear();
  DetachChildren();
  for (int d : {DirSend, DirRecv}) {
    if (dir_[d].Channels.size() > 1)
      DebugNote("VZelGeneralDistributor[=" + objectName().toStdString() +
                "].Destroy: Please call DeleteChannel after communication termination");
  }
}

// Each call makes the child remove itself from children_, which is what ends the loop. The
// children are unlinked, not deleted.
void VZelGeneralDistributor::DetachChildren()
{
  while (!children_.empty()) children_.back()->SetDistributor(nullptr);
}

void VZelGeneralDistributor::ThrowBadKey(int bufferKey)
{
  throw std::out_of_range("distributor buffer key " + std::to_string(bufferKey));
}

const std::vector<VZelDistributor_ChannelRecord>& VZelGeneralDistributor::ChannelRecords(int direction) const
{
  CheckDirection(direction);
  return dir_[direction].Channels;
}

// Climbs parent by parent and caches the root in the starting node alone. A failed search is not
// cached, so a node attached later still finds its root.
VZelTopDistributor* VZelGeneralDistributor::GetTopDistributor()
{
  if (cachedRoot_) return cachedRoot_;
  VZelGeneralDistributor* n = this;
  while (n) {
    if (auto* top = qobject_cast<VZelTopDistributor*>(n)) return cachedRoot_ = top;
    auto* child = qobject_cast<VZelDistributor*>(n);
    n = child ? child->Distributor() : nullptr;
  }
  return nullptr;
}

VZelTopDistributor* VZelGeneralDistributor::RootOrThrow(const char* operation)
{
  VZelTopDistributor* top = GetTopDistributor();
  if (!top)
    throw std::logic_error(std::string(operation) + ": VZelDistributor chain does not begin with VZelTopDistributor");
  return top;
}

std::string& VZelGeneralDistributor::GetComBuffer(int bufferKey)
{
  VZelDistributor_ChannelRecord& rec = Record(bufferKey);
  if (!rec.Buffer) rec.Buffer = &RootOrThrow("GetComBuffer")->GetComBuffer(bufferKey);
  return *rec.Buffer;
}

int32_t VZelGeneralDistributor::GetClaimedLength(int bufferKey) const { return Record(bufferKey).ClaimedLength; }

void VZelGeneralDistributor::SetClaimedLength(int bufferKey, int32_t length)
{
  if (length < 0) {
    DebugNote("ses peknej jeliman");
    return;
  }
  Record(bufferKey).ClaimedLength = length;
}

bool VZelGeneralDistributor::GetFailed(int bufferKey) const { return Record(bufferKey).Failed; }

void VZelGeneralDistributor::SetFailed(int bufferKey, bool value) { Record(bufferKey).Failed = value; }

int VZelGeneralDistributor::BufferKey(TChannelKey channel, int direction, const char* operation)
{
  CheckDirection(direction);
  // Channel index 2 with direction 1 gives key 5, which Record splits back into direction 5 % 2 =
  // 1 and index 5 / 2 = 2.
  return 2 * RootOrThrow(operation)->ChannelIndex(channel) + direction;
}

std::string& VZelGeneralDistributor::GetComBuffer(TChannelKey channel, int direction)
{
  return GetComBuffer(BufferKey(channel, direction, "GetComBuffer"));
}

int32_t VZelGeneralDistributor::GetClaimedLength(TChannelKey channel, int direction)
{
  return GetClaimedLength(BufferKey(channel, direction, "GetClaimedLength"));
}

void VZelGeneralDistributor::SetClaimedLength(TChannelKey channel, int direction, int32_t length)
{
  // Tested before the key is built, so a negative length returns even on a node without a root,
  // where BufferKey would throw.
  if (length < 0) {
    DebugNote("ses peknej jeliman");
    return;
  }
  SetClaimedLength(BufferKey(channel, direction, "SetClaimedLength"), length);
}

bool VZelGeneralDistributor::GetFailed(TChannelKey channel, int direction)
{
  return GetFailed(BufferKey(channel, direction, "GetFailed"));
}

void VZelGeneralDistributor::SetFailed(TChannelKey channel, int direction, bool value)
{
  SetFailed(BufferKey(channel, direction, "SetFailed"), value);
}

void VZelGeneralDistributor::Release()
{
  if (busyCount_ > 0) releasePending_ = true;
  else delete this;
}

// After a result of true the object no longer exists, so the caller must not touch any member of
// it.
bool VZelGeneralDistributor::BusyDown()
{
  if (busyCount_ > 0) --busyCount_;
  if (busyCount_ == 0 && releasePending_) {
    delete this;
    return true;
  }
  return false;
}

void VZelGeneralDistributor::SendComData(std::string_view data)
{
  // A copy is passed by reference, so handlers that move the time leave lastTime_ as it was.
  uint32_t t = lastTime_;
  SendComData(t, data);
}

void VZelGeneralDistributor::SendComData(uint32_t& theTime, std::string_view data)
{
  RootOrThrow("SendComData")->SendComData(theTime, data);
}

void VZelGeneralDistributor::SendComData(TChannelKey channel, uint32_t& theTime, std::string_view data)
{
  RootOrThrow("SendComData")->SendComData(channel, theTime, data);
}

bool VZelGeneralDistributor::GetDirectionEnabled(int direction) const
{
  CheckDirection(direction);
  return dir_[direction].Enabled;
}

void VZelGeneralDistributor::SetDirectionEnabled(int direction, bool value)
{
  CheckDirection(direction);
  dir_[direction].Enabled = value;
}

void VZelGeneralDistributor::EnableOnlyChild(VZelDistributor* child)
{
  bool changed = false;
  for (VZelDistributor* c : children_) {
    for (auto& d : c->dir_) {
      const bool enabled = c == child;
      changed |= d.Enabled != enabled;
      d.Enabled = enabled;
    }
  }
  // Bytes pending for the old choice would reach the new one out of context.
  if (changed)
    if (VZelTopDistributor* top = GetTopDistributor()) top->ClearAllBuffers();
}

void VZelGeneralDistributor::ArmTimeout(uint32_t length)
{
  timeoutStart_ = lastTime_;
  timeoutLength_ = length;
  timeoutArmed_ = true;
}

void VZelGeneralDistributor::SetTimedCallback(int32_t period, bool repeat, const void* id,
                                             TDistributorNotifyProc callback)
{
  auto it = std::find_if(timed_.begin(), timed_.end(), [id](const TimedCallback& t) { return t.id == id; });
  if (period == -1) {
    if (it != timed_.end()) timed_.erase(it);
    return;
  }
  if (it == timed_.end()) it = timed_.insert(timed_.end(), TimedCallback{id, {}, 0, 0, false});
  it->callback = std::move(callback);
  it->start = lastTime_;
  it->period = period;
  it->repeat = repeat;
}

// --- VZelDistributor ---

VZelDistributor::VZelDistributor(QObject* owner) : VZelGeneralDistributor(owner) {}

// Detaching must happen here, while the object is still a VZelDistributor: the parent's child list
// would otherwise keep a pointer to a destroyed node.
VZelDistributor::~VZelDistributor() { SetDistributor(nullptr); }

void VZelDistributor::SetDistributor(VZelGeneralDistributor* parent)
{
  if (parent == parent_) return;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // The last sibling fills the gap, so order is not kept: removing B from A, B, C, D leaves A,
    // D, C.
    if (it != siblings.end()) {
      *it = siblings.back();
      siblings.pop_back();
    }
    // The whole subtree loses its root, so cached buffer pointers into it are cleared and the
    // records shrink to the main channel. The claim and failure mark of that channel stay.
    ForSubtree(this, [](VZelGeneralDistributor* n) {
      n->cachedRoot_ = nullptr;
      for (auto& d : n->dir_) {
        d.Channels.resize(1);
        d.Channels[0].Buffer = nullptr;
      }
    });
  }
  parent_ = parent;
  if (!parent_) return;
  // Climbs from the new parent before linking. If A holds B and A is hung under B, the climb
  // reaches A, and A ends up without a parent.
  for (VZelGeneralDistributor* n = parent_; n;) {
    if (n == this) {
      parent_ = nullptr;
      return;
    }
    auto* child = qobject_cast<VZelDistributor*>(n);
    n = child ? child->parent_ : nullptr;
  }
  parent_->children_.push_back(this);
  ForSubtree(this, [](VZelGeneralDistributor* n) { n->cachedRoot_ = nullptr; });
  // With 3 records in the parent, each node of the subtree gains two blank ones per direction,
  // whose buffers are looked up on first use.
  const size_t count = parent_->dir_[DirRecv].Channels.size();
  if (count > 1)
    ForSubtree(this, [count](VZelGeneralDistributor* n) {
      for (auto& d : n->dir_) d.Channels.resize(count);
    });
}

void VZelDistributor::Loaded()
{
  if (!parent_ && automaticConnect_) SetDistributor(FindTopDistributor(QCoreApplication::instance(), this));
}

VZelTopDistributor* FindTopDistributor(QObject* owner, const VZelGeneralDistributor* excluded)
{
  if (!owner) return nullptr;
  for (QObject* c : owner->children()) {
    auto* top = qobject_cast<VZelTopDistributor*>(c);
    if (top && top != excluded) return top;
    // A component's own subtree is searched before its next sibling, and the children of the
    // excluded root are searched too.
    if (VZelTopDistributor* found = FindTopDistributor(c, excluded)) return found;
  }
  return nullptr;
}

#include "moc_VZelDistributor.cpp"
