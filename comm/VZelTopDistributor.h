#pragma once
#include "comm/VZelDistributor.h"

#include <QMetaObject>
#include <memory>

class QTimer;

// The pending bytes of one channel and direction, held by the root.
struct VZelDistributor_TopDataRecord {
  bool Busy = false;    // a dispatch of this buffer runs
  bool Again = false;   // a dispatch was asked for while one ran
  int32_t Shown = 0;    // leading bytes of Buffer the transfer events have seen
  std::string Buffer;   // pending bytes, oldest first
  TChannelKey Channel;  // the same in both records of a channel
  bool Released = true; // the channel was released and is not in use
};

using TDistributorUpdateComHandlerProc =
    platform::Event<void(VZelTopDistributor* sender, VZelCommunicationComponent*& handler, TChannelKey& channel)>;

// The root of a distributor tree: bound to one channel, it takes the received bytes into pending
// buffers (two per logical channel), sends on behalf of its nodes, and runs the tick that
// dispatches pending bytes and polls the tree.
class VZelTopDistributor : public VZelGeneralDistributor {
  Q_OBJECT
public:
  explicit VZelTopDistributor(QObject* owner = nullptr);
  ~VZelTopDistributor() override;

  // The bound channel; binding takes over its advanced receive event. Not owned.
  VZelCommunicationComponent* ComHandler() const { return comHandler_; }
  void SetComHandler(VZelCommunicationComponent* handler);
  // The timer whose tick drives the root. Not owned.
  QTimer* Timer() const { return timer_; }
  void SetTimer(QTimer* timer);

  void SetTimerEnabled(bool value) { timerEnabled_ = value; }
  void SetDoTimerAfterData(bool value) { doTimerAfterData_ = value; }
  void SetAutomaticCreate(bool value) { automaticCreate_ = value; }
  // Asked before each send to a channel key; may change the channel and the key used.
  TDistributorUpdateComHandlerProc& OnUpdateHandler() { return onUpdateHandler_; }

  // After a form has made the root: with AutomaticCreate and no timer, the root makes its own
  // 20 ms timer "VZelDistributionTimer".
  void Loaded();

  // The index of a channel key, adding the channel (and a record in every node) when it is new.
  int ChannelIndex(TChannelKey channel);
  // Drops a channel: the main one is emptied and marked released, others are removed (after the
  // outermost running dispatch). False for a key the table does not hold.
  bool DeleteChannel(TChannelKey channel);
  void ClearAllBuffers();
  int ChannelCount() const { return int(table_.size() / 2); }

  std::string& GetComBuffer(int bufferKey) override;
  using VZelGeneralDistributor::SendComData;
  void SendComData(uint32_t& theTime, std::string_view data) override;
  void SendComData(TChannelKey channel, uint32_t& theTime, std::string_view data) override;

  // The bound channel's receive handler.
  void ReceiveData(VZelCommunicationComponent* sender, TChannelKey channel, std::string_view data);
  // One tick: dispatch what is pending on the main channel, then the poll, time-out and
  // timed-callback walks (children before parents, the root last). Handler exceptions are
  // reported and the tick goes on.
  void TimerTick();

  // While held (counted), received bytes only wait in their buffers and the tick does nothing: no
  // handler of the tree runs under a question that must not see the engines move. The first tick
  // after the last release dispatches what waited.
  void Hold(bool on);
  bool Held() const { return holdCount_ > 0; }

  // Offers the pending bytes of a buffer key to the tree until nobody claims any more.
  void DispatchBuffer(int bufferKey, uint32_t& theTime);

private:
  friend class DistributorWalks;
  friend class VZelGeneralDistributor;
  friend class VZelDistributor;

  void AddChannelRecordsInTree();
  void RemoveChannelRecordsInTree(int index);
  void RemoveChannelAt(int index);
  void RemoveReleasedChannels();
  void TryDispatch(int bufferKey, uint32_t& theTime);
  // Hands a claimed chunk to the claimant and up its chain of parents; takes over the caller's
  // hold on the claimant. True when the chain ended the dispatch.
  bool ClaimChain(VZelGeneralDistributor* claimant, int bufferKey, TChannelKey channel, uint32_t& theTime,
                  std::string_view chunk, bool& processed, size_t stackEntry);
  void OnComHandlerDestroyed();
  void OnTimerDestroyed();

  std::vector<std::unique_ptr<VZelDistributor_TopDataRecord>> table_;
  std::vector<int> dispatchStack_;
  VZelCommunicationComponent* comHandler_ = nullptr;
  QTimer* timer_ = nullptr;
  std::unique_ptr<QTimer> ownTimer_;
  QMetaObject::Connection comDestroyed_, timerDestroyed_, timerTick_;
  TDistributorUpdateComHandlerProc onUpdateHandler_;
  bool automaticCreate_ = true;
  bool timerEnabled_ = true;
  bool comHandlerEnabled_ = true;
  bool doTimerAfterData_ = true;
  bool tickGuard_ = false;
  bool destroying_ = false;
  int holdCount_ = 0;
  bool waitedWhileHeld_ = false;  // bytes arrived on some channel while held
};
