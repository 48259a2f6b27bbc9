#pragma once
#include "comm/VZelCommunicationComponent.h"
#include "foundation/ZelColors.h"
#include "platform/Event.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VZelGeneralDistributor;
class VZelDistributor;
class VZelTopDistributor;

// Per node, direction and channel index: the node's view of one pending buffer.
struct VZelDistributor_ChannelRecord {
  std::string* Buffer = nullptr; // the root's pending bytes, cached on first GetComBuffer
  int32_t ClaimedLength = 0;     // leading bytes this node claims as one unit; 0 = no claim
  bool Failed = false;           // the claimed unit is defective
  TColor FilterColor = 0;
  TColor ReportedColor = 0;
};
using PVZelDistributor_ChannelRecord = VZelDistributor_ChannelRecord*;

// Sender is the node whose handler runs; TheTime is the tick, passed by reference where a handler
// may move it for the handlers after it; Data is valid only during the call.
using TDistributorPollProc = platform::Event<void(VZelGeneralDistributor* sender, uint32_t& theTime)>;
using TDistributorAdvancedPollProc =
    platform::Event<void(VZelGeneralDistributor* sender, TChannelKey channel, uint32_t& theTime)>;
using TDistributorChannelProc = platform::Event<void(VZelGeneralDistributor* sender, TChannelKey channel,
                                                     PVZelDistributor_ChannelRecord rec, uint32_t theTime)>;
using TDistributorAdvancedGetColorProc =
    platform::Event<void(VZelGeneralDistributor* sender, TChannelKey channel, std::string_view data,
                         uint32_t theTime, TColor& filterColor)>;
using TDistributorDataProc = platform::Event<void(VZelGeneralDistributor* sender, uint32_t& theTime,
                                                  std::string_view data, bool& processed)>;
using TDistributorAdvancedDataProc =
    platform::Event<void(VZelGeneralDistributor* sender, TChannelKey channel, uint32_t& theTime,
                         std::string_view data, bool& processed)>;
using TDistributorCharProc = platform::Event<void(VZelGeneralDistributor* sender, uint32_t& theTime, uint8_t data)>;
using TDistributorAdvancedCharProc =
    platform::Event<void(VZelGeneralDistributor* sender, TChannelKey channel, uint32_t& theTime, uint8_t data)>;
using TDistributorTransferProc =
    platform::Event<void(VZelGeneralDistributor* sender, uint32_t theTime, std::string_view data,
                         VZelGeneralDistributor* lowest, bool failed)>;
using TDistributorAdvancedTransferProc =
    platform::Event<void(VZelGeneralDistributor* sender, TChannelKey channel, uint32_t& theTime,
                         std::string_view data, VZelGeneralDistributor* lowest, bool failed)>;
using TDistributorNotifyProc = std::function<void(VZelGeneralDistributor* sender)>;

// The events and channel records of one direction (0 receive, 1 send).
struct VZelDistributor_DataRecord {
  TDistributorPollProc OnComDecode;
  TDistributorAdvancedPollProc OnAdvancedDecode;
  TDistributorAdvancedGetColorProc OnAdvancedGetColor;
  TDistributorDataProc OnComPoll;
  TDistributorAdvancedDataProc OnAdvancedPoll;
  TDistributorCharProc OnComCharPoll;
  TDistributorAdvancedCharProc OnAdvancedCharPoll;
  TDistributorTransferProc OnComTransfer;
  TDistributorAdvancedTransferProc OnAdvancedTransfer;
  std::vector<VZelDistributor_ChannelRecord> Channels{1};
  bool Enabled = true;
};

// A node of the distributor tree. Nodes claim leading units of the pending bytes of a channel
// and direction, receive the units they claimed (and those of their descendants), see every
// byte once through the transfer events, and are polled on every tick.
//
// A node made with `new` and no owner is freed by whoever holds it through Release, which waits
// while a dispatch or tick still runs one of the node's handlers.
class VZelGeneralDistributor : public QObject {
  Q_OBJECT
public:
  enum { DirRecv = 0, DirSend = 1 };

  explicit VZelGeneralDistributor(QObject* owner = nullptr);
  ~VZelGeneralDistributor() override;

  // Per-direction events; buffer keys 0 and 1 (the main channel) only for the non-advanced ones.
  TDistributorPollProc& OnComRecvDecode() { return dir_[0].OnComDecode; }
  TDistributorPollProc& OnComSendDecode() { return dir_[1].OnComDecode; }
  // The claim request: a decoder looks at the pending bytes and claims a leading unit.
  TDistributorAdvancedPollProc& OnAdvancedRecvDecode() { return dir_[0].OnAdvancedDecode; }
  TDistributorAdvancedPollProc& OnAdvancedSendDecode() { return dir_[1].OnAdvancedDecode; }
  // The claimed unit, for the claimant and then each node above it.
  TDistributorAdvancedDataProc& OnAdvancedRecvPoll() { return dir_[0].OnAdvancedPoll; }
  TDistributorAdvancedDataProc& OnAdvancedSendPoll() { return dir_[1].OnAdvancedPoll; }
  TDistributorAdvancedCharProc& OnAdvancedRecvCharPoll() { return dir_[0].OnAdvancedCharPoll; }
  TDistributorAdvancedCharProc& OnAdvancedSendCharPoll() { return dir_[1].OnAdvancedCharPoll; }
  TDistributorTransferProc& OnComSendTransfer() { return dir_[1].OnComTransfer; }
  TDistributorAdvancedTransferProc& OnAdvancedRecvTransfer() { return dir_[0].OnAdvancedTransfer; }
  TDistributorAdvancedTransferProc& OnAdvancedSendTransfer() { return dir_[1].OnAdvancedTransfer; }
  // Both directions, with the node's own channel record.
  TDistributorChannelProc& OnAdvancedComDecode() { return onAdvancedComDecode_; }
  TDistributorPollProc& OnTimerPoll() { return onTimerPoll_; }
  TDistributorPollProc& OnTimeout() { return onTimeout_; }

  // Buffer key = 2 x channel index + direction. A key outside the node's records is a range error.
  virtual std::string& GetComBuffer(int bufferKey);
  int32_t GetClaimedLength(int bufferKey) const;
  // A negative length is ignored (with a developer note).
  void SetClaimedLength(int bufferKey, int32_t length);
  bool GetFailed(int bufferKey) const;
  void SetFailed(int bufferKey, bool value);
  // The same by channel key and direction; these need the node to be in a tree.
  std::string& GetComBuffer(TChannelKey channel, int direction);
  int32_t GetClaimedLength(TChannelKey channel, int direction);
  void SetClaimedLength(TChannelKey channel, int direction, int32_t length);
  bool GetFailed(TChannelKey channel, int direction);
  void SetFailed(TChannelKey channel, int direction, bool value);

  // Frees the node now, or, while it is held, as soon as the last hold ends.
  void Release();
  void BusyUp() { ++busyCount_; }
  // Ends one hold; frees the node when that was the last one and a release is pending. True when
  // the node was freed.
  bool BusyDown();

  // Sends through the root: with the node's LastTime, with a time variable (main channel), or to a
  // channel key. The bytes then pass the send direction of the tree.
  void SendComData(std::string_view data);
  virtual void SendComData(uint32_t& theTime, std::string_view data);
  virtual void SendComData(TChannelKey channel, uint32_t& theTime, std::string_view data);


  bool GetDirectionEnabled(int direction) const;
  // false takes the node and its subtree out of the byte dispatch of that direction.
  void SetDirectionEnabled(int direction, bool value);
  // Enables the given child in both directions and disables its siblings (all, for nullptr).
  void EnableOnlyChild(VZelDistributor* child);

  // false takes the node and its subtree out of the poll and time-out walks.
  void SetGlobalEnabled(bool value) { globalEnabled_ = value; }

  const std::vector<VZelDistributor*>& Children() const { return children_; }
  VZelTopDistributor* GetTopDistributor();

  // The tick the node was last stamped with; consumers read it as the current time.
  uint32_t LastTime() const { return lastTime_; }
  void SetLastTime(uint32_t t) { lastTime_ = t; }

  // Arms the node's time-out: OnTimeout runs once `length` ms after LastTime.
  void ArmTimeout(uint32_t length);

  // Timed callbacks are identified by `id` (whatever the caller picks, one per callback).
  // Period -1 removes the callback; any other period adds or updates it, starting at LastTime.
  void SetTimedCallback(int32_t period, bool repeat, const void* id, TDistributorNotifyProc callback);
  int TimedCallbackCount() const { return int(timed_.size()); }

  // The node's own channel records of a direction (one per channel of the root's table).
  const std::vector<VZelDistributor_ChannelRecord>& ChannelRecords(int direction) const;

protected:
  // Detaches every child, last first; safe to call twice.
  void DetachChildren();
  VZelTopDistributor* RootOrThrow(const char* operation);

private:
  friend class VZelDistributor;
  friend class VZelTopDistributor;
  friend class DistributorWalks;

  struct TimedCallback {
    const void* id;
    TDistributorNotifyProc callback;
    uint32_t start;
    int32_t period;
    bool repeat;
  };

  VZelDistributor_ChannelRecord& Record(int bufferKey)
  {
    if (bufferKey < 0) ThrowBadKey(bufferKey);
    return dir_[bufferKey % 2].Channels.at(size_t(bufferKey / 2));
  }
  const VZelDistributor_ChannelRecord& Record(int bufferKey) const
  {
    return const_cast<VZelGeneralDistributor*>(this)->Record(bufferKey);
  }
  [[noreturn]] static void ThrowBadKey(int bufferKey);
  int BufferKey(TChannelKey channel, int direction, const char* operation);

  VZelDistributor_DataRecord dir_[2];
  TDistributorChannelProc onAdvancedComDecode_;
  TDistributorPollProc onTimerPoll_;
  TDistributorPollProc onTimeout_;
  std::vector<VZelDistributor*> children_;
  std::vector<TimedCallback> timed_;
  VZelTopDistributor* cachedRoot_ = nullptr; // forgotten whenever the node or an ancestor moves
  uint32_t lastTime_ = 0;
  uint32_t timeoutStart_ = 0;
  uint32_t timeoutLength_ = 0;
  int busyCount_ = 0;
  bool globalEnabled_ = true;
  bool timeoutArmed_ = false;
  bool inHandler_ = false;
  bool tickWhileBusy_ = false;
  bool releasePending_ = false;
};

// A node below the root or below another node.
class VZelDistributor : public VZelGeneralDistributor {
  Q_OBJECT
public:
  explicit VZelDistributor(QObject* owner = nullptr);
  ~VZelDistributor() override;

  VZelGeneralDistributor* Distributor() const { return parent_; }
  // Hangs the node under `parent` (nullptr detaches it). A parent below this node would make a
  // cycle: the node is then left without parent.
  void SetDistributor(VZelGeneralDistributor* parent);

  // After a form has made the node: without a parent, it joins the first root found among the
  // application's components.
  void Loaded();

private:
  VZelGeneralDistributor* parent_ = nullptr;
  bool automaticConnect_ = true;
};

// Frees a node through Release, for owners that keep nodes in a std::unique_ptr.
struct VZelDistributorRelease {
  void operator()(VZelGeneralDistributor* node) const { node->Release(); }
};
using VZelDistributorPtr = std::unique_ptr<VZelDistributor, VZelDistributorRelease>;

// The first root other than `excluded` among the components `owner` owns, depth first.
VZelTopDistributor* FindTopDistributor(QObject* owner, const VZelGeneralDistributor* excluded);
