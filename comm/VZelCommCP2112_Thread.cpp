/*
 * Runs one worker loop that serves a set of CP2112 bridges over SMBus. Requests posted by other
 * threads enter a queue; a cycle works them off, reads from the open links, then sleeps until a
 * new request or a timeout. Longer jobs go piece by piece, one step queueing the next, so that
 * requests for other links get a turn in between. Results return as calls posted to the link's
 * window, or through its sync event when a channel waits. queueMutex_ guards the queue and stop
 * flags, listMutex_ the link list and device descriptions. A link starts with Register and ends
 * with Unregister.
 */
#include "comm/VZelCommCP2112_Thread.h"

#include "comm/TCp2112FrameReader.h"
#include "foundation/ZelUtils.h"
#include "platform/Clock.h"
#include "platform/PostedCall.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace {

constexpr uint8_t kSlave = 0x6C;
constexpr uint8_t kOwnAddress = 0x5C;
constexpr uint32_t kBitRate = 100000;
constexpr uint16_t kPieceSize = 61;
// Two of the 61 bytes of a piece go to the frame's start mark and length, which leaves 59 for
// payload.
constexpr size_t kMaxFramePayload = 59;

std::string Hex(const uint8_t* bytes, size_t n)
{
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
    s += ' ';
  }
  return s;
}

std::string HandleText(HidSmbusDevice h) { return std::to_string(reinterpret_cast<uintptr_t>(h)); }

// The level of the per-answer trace of the read loop; none for the usual cases.
std::optional<VZelCommCP2112debugLevel> AnswerLevel(int r, uint8_t s, uint32_t wanted, uint32_t n)
{
  // The caller has already subtracted n from wanted, so wanted is what is still missing after this
  // answer. A complete answer with all 61 bytes (wanted 0, n 61) gives no trace, while one that
  // ends after 20 (wanted 41, n 20) is traced at error level.
  if (r != 0 || s == Cp2112::kTransferIdle) return cp2112dlError;
  if (s == Cp2112::kTransferBusy) return wanted > 0 ? std::nullopt : std::optional(cp2112dlError);
  if (s == Cp2112::kTransferComplete) {
    if (wanted > 0) return n == 0 ? std::nullopt : std::optional(cp2112dlError);
    return n > 0 ? std::nullopt : std::optional(cp2112dlCommonWarning);
  }
  if (s == Cp2112::kTransferError) {
    if (wanted > 0) return cp2112dlError;
    return n > 0 ? cp2112dlWarning : cp2112dlCommonWarning;
  }
  return wanted > 0 ? cp2112dlError : cp2112dlCommonWarning;
}

bool IsWaitedFor(TCp2112Request r)
{
  // The handlers of these requests set the link's sync event. Close is absent because its answer
  // comes from the CloseNow it queues.
  return r == TCp2112Request::Register || r == TCp2112Request::Open || r == TCp2112Request::CloseNow ||
         r == TCp2112Request::Unregister;
}

} // namespace

void TCp2112Window::Deliver(const TCp2112WindowMessage& message)
{
  if (!client_) return;
  // A count rather than a flag, since a client that runs an event loop of its own can get a second
  // delivery inside the first. The count is touched again after the call, so the window must
  // outlive it.
  ++delivering_;
  try {
    client_->WindowMessage(message);
  } catch (...) {
    --delivering_;
    throw;
  }
  --delivering_;
}

void TCp2112SyncEvent::Set()
{
  std::lock_guard lock(mutex_);
  set_ = true;
  cv_.notify_all();
}

void TCp2112SyncEvent::Reset()
{
  // The event stays set until this call, so a waiter has to reset it before posting its request,
  // or it would take an older answer for the new one.
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool TCp2112SyncEvent::WaitFor(uint32_t timeoutMs)
{
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
}

VZelCommCP2112_Thread::VZelCommCP2112_Thread(const VZelCp2112Library& library) : lib_(library) {}

VZelCommCP2112_Thread::~VZelCommCP2112_Thread()
{
  // The worker uses members of this class, so it must have ended before they are destroyed.
  Stop();
  WaitFor();
}

void VZelCommCP2112_Thread::Stop()
{
  std::lock_guard lock(queueMutex_);
  stop_ = true;
  queueCv_.notify_all();
}

bool VZelCommCP2112_Thread::Post(TCp2112Request request, TCp2112Link* link, std::string text)
{
  std::lock_guard lock(queueMutex_);
  // True means queued, not carried out: a request that arrives between Stop and Shutdown is
  // dropped there, but its link's sync event is still set.
  if (stopped_) return false;
  queue_.push_back({request, link, std::move(text)});
  queueCv_.notify_all();
  return true;
}

void VZelCommCP2112_Thread::PostSelf(TCp2112Request request, TCp2112Link* link)
{
  // No notification is needed, because only the worker calls this and it looks at the queue again
  // before it sleeps.
  std::lock_guard lock(queueMutex_);
  queue_.push_back({request, link, {}});
}

bool VZelCommCP2112_Thread::Take(Message& message)
{
  std::lock_guard lock(queueMutex_);
  if (queue_.empty()) return false;
  // Moved out so that the message is handled without the lock; handlers take queueMutex_
  // themselves in PostSelf and would otherwise deadlock.
  message = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void VZelCommCP2112_Thread::Execute()
{
  while (!Terminated()) {
    scan_ = 0;
    resetLink_ = nullptr;
    for (;;) {
      {
        std::lock_guard lock(queueMutex_);
        if (stop_) break; // a device that keeps answering must not hold the stop off
      }
      // Set by a write that ended in a transfer error: the cycle ends without further polling.
      // Requests still queued are kept, and they end the wait below at once.
      if (skip_) {
        skip_ = false;
        break;
      }
      Message message;
      if (Take(message)) {
        HandleGuarded(message);
        continue;
      }
      TCp2112Link* next = nullptr;
      // The queue is checked again before each poll, so a request waits for one read at most.
      // scan_ keeps its place between messages. Reading links_ without the lock is fine here
      // because only this thread changes it.
      while (!next && scan_ < links_.size()) {
        TCp2112Link* link = links_[scan_++];
        if (link->protocol != cp2112pManualRead && link->device == TCp2112Device::Open) next = link;
      }
      if (!next) break;
      Message poll{TCp2112Request::Read, next, {}};
      HandleGuarded(poll);
    }
    // The reset waits until the message loop is over, so no read is still using the handle that it
    // closes. It does not pass through HandleGuarded and therefore needs its own catch.
    if (TCp2112Link* link = resetLink_) {
      resetLink_ = nullptr;
      try {
        DoReset(*link);
      } catch (const std::exception& e) {
        Diag(*link, cp2112dlError, std::string("CP2112 thread exception ") + e.what());
      }
    }
    // After a write has emptied its pending bytes k_ is 4, and this wait lasts 100 ms; the
    // decrement makes it 3, so the following waits last 300 ms again.
    const int waitMs = k_ == 4 ? 100 : 300;
    std::unique_lock lock(queueMutex_);
    queueCv_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return stop_ || !queue_.empty(); });
    if (stop_) Terminate();
    if (k_ > 0) --k_;
  }
  Shutdown();
}

void VZelCommCP2112_Thread::Shutdown()
{
  std::vector<TCp2112Link*> waiting;
  {
    std::lock_guard lock(listMutex_);
    for (TCp2112Link* link : links_) {
      if (link->device == TCp2112Device::Open) lib_.Close(link->handle);
      link->handle = nullptr;
      link->device = TCp2112Device::None;
    }
    // Emptied under the lock, so that ReadDeviceInfo on another thread finds no link that is about
    // to be freed.
    waiting.swap(links_);
  }
  {
    std::lock_guard lock(queueMutex_);
    // Set under the same lock that empties the queue, so no request can slip in afterwards and
    // stay unanswered.
    stopped_ = true;
    for (const Message& m : queue_)
      if (m.link) waiting.push_back(m.link);
    queue_.clear();
  }
  // Nobody may be left waiting for an answer that will not come; a link nobody waits on is freed.
  std::sort(waiting.begin(), waiting.end());
  // A link can be in the list and also in several queued messages. Without this step an abandoned
  // one would be deleted more than once.
  waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
  for (TCp2112Link* link : waiting) {
    if (link->abandoned) delete link;
    else link->sync.Set();
  }
}

void VZelCommCP2112_Thread::HandleGuarded(Message& message)
{
  try {
    Handle(message);
  } catch (const std::exception& e) {
    if (!message.link) return;
    Diag(*message.link, cp2112dlError, std::string("CP2112 thread exception ") + e.what());
    // The handler may have thrown before it set the event, and the channel would then sit out its
    // whole timeout.
    if (IsWaitedFor(message.request)) message.link->sync.Set();
  }
}

void VZelCommCP2112_Thread::Handle(Message& m)
{
  if (!m.link) return;
  TCp2112Link& link = *m.link;
  switch (m.request) {
  case TCp2112Request::Register: {
    std::lock_guard lock(listMutex_);
    links_.push_back(&link);
  }
    link.sync.Set();
    break;
  case TCp2112Request::Unregister: {
    if (link.device == TCp2112Device::Open) lib_.Close(link.handle);
    link.handle = nullptr;
    link.device = TCp2112Device::None;
    {
      std::lock_guard lock(listMutex_);
      links_.erase(std::remove(links_.begin(), links_.end(), &link), links_.end());
    }
    {
      std::lock_guard lock(queueMutex_);
      // Messages left in the queue would point to a link that may be freed a few lines below;
      // resetLink_ is cleared for the same reason.
      std::erase_if(queue_, [&](const Message& q) { return q.link == &link; });
    }
    if (resetLink_ == &link) resetLink_ = nullptr;
    // An abandoned link has no other holder, so it is freed here. Otherwise the event hands it
    // back to the channel, and the worker must not touch it after Set.
    if (link.abandoned) delete &link;
    else link.sync.Set();
    break;
  }
  case TCp2112Request::Open: DoOpen(link, m.text); break;
  case TCp2112Request::Close:
    link.closing = true;
    PostSelf(TCp2112Request::CloseNow, &link); // after the writes already queued
    break;
  case TCp2112Request::CloseNow: DoCloseNow(link); break;
  case TCp2112Request::Read: DoRead(link); break;
  case TCp2112Request::Write:
    // Ends the polling of this cycle, so that output goes ahead of further reads.
    scan_ = links_.size();
    if (m.text.empty()) break;
    // Pending bytes already have a WriteNext on its way, so new ones are only appended. Framed
    // writes of 100 and 20 bytes queued together become 120 pending bytes and go out as payloads
    // of 59, 59 and 2.
    if (!link.pending.empty()) {
      link.pending += m.text;
    } else {
      link.pending = std::move(m.text);
      PostSelf(TCp2112Request::WriteNext, &link);
    }
    break;
  case TCp2112Request::WriteNext:
    scan_ = links_.size();
    DoWrite(link);
    break;
  }
}

void VZelCommCP2112_Thread::Diag(TCp2112Link& link, VZelCommCP2112debugLevel level, const std::string& text)
{
  // Each level is one bit: the default mask is 1 | 2 = 3, which lets a warning (bit 2) through and
  // drops a common warning (bit 4).
  if (!(link.debugLevels & Cp2112Level(level))) return;
  Report(link, {TCp2112WindowMessage::Diagnostic, level, text});
}

void VZelCommCP2112_Thread::Report(TCp2112Link& link, TCp2112WindowMessage message)
{
  // Held until the call is posted, so the channel cannot clear the pointer and destroy the window
  // between the check and the post.
  std::lock_guard lock(link.windowMutex);
  TCp2112Window* window = link.window;
  if (!window) return;
  platform::PostCall(window, [window, message = std::move(message)] { window->Deliver(message); });
}

void VZelCommCP2112_Thread::SetInfo(TCp2112Link& link, const TCP2112DeviceInfo& info)
{
  std::lock_guard lock(listMutex_);
  link.info = info;
}

TCP2112DeviceInfo VZelCommCP2112_Thread::ReadDeviceInfo(uint32_t index) const
{
  TCP2112DeviceInfo info;
  std::string text;
  // The path is read first because it identifies the device among the open links, whose stored
  // description is then returned.
  if (lib_.ReadText(index, 3, text)) {
    info.path = text;
    info.flags |= TCP2112DeviceInfo::Path;
    std::lock_guard lock(listMutex_);
    for (const TCp2112Link* link : links_)
      if (link->device == TCp2112Device::Open && link->info.Has(TCP2112DeviceInfo::Path) && link->info.path == text)
        return link->info; // an open device need not answer the other questions
  }
  const auto read = [&](uint32_t option, uint16_t flag, std::string& field) {
    if (lib_.ReadText(index, option, field)) info.flags |= flag;
  };
  read(1, TCP2112DeviceInfo::VendorIdText, info.vendorIdText);
  read(2, TCP2112DeviceInfo::ProductIdText, info.productIdText);
  if (lib_.GetAttributes(index, 0, 0, &info.vendorId, &info.productId, &info.releaseNumber) == 0)
    info.flags |= TCP2112DeviceInfo::Numbers;
  read(4, TCP2112DeviceInfo::SerialNumber, info.serialNumber);
  read(5, TCP2112DeviceInfo::Manufacturer, info.manufacturer);
  read(6, TCP2112DeviceInfo::Product, info.product);
  constexpr uint16_t names =
      TCP2112DeviceInfo::SerialNumber | TCP2112DeviceInfo::Manufacturer | TCP2112DeviceInfo::Product;
  // Three equal texts tell nothing apart, so their flags are withdrawn while the strings stay:
  // flags 0x1FF become 0x03F. Readers must ask Has before using a field.
  if (info.Has(names) && info.serialNumber == info.manufacturer && info.manufacturer == info.product)
    info.flags &= uint16_t(~names);
  return info;
}

int VZelCommCP2112_Thread::FindDevice(const std::string& name) const
{
  uint32_t count = 0;
  if (lib_.GetNumDevices(&count, 0, 0) != 0) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    std::string serial;
    // A device whose serial number cannot be read is compared as "=", so that name finds the first
    // such device.
    if (!lib_.ReadText(i, 4, serial)) serial.assign(1, '=');
    if (serial == name) return static_cast<int>(i);
  }
  return -1;
}

bool VZelCommCP2112_Thread::OpenAndConfigure(TCp2112Link& link, uint32_t index)
{
  HidSmbusDevice handle = nullptr;
  if (lib_.Open(&handle, index, 0, 0) != 0) return false;
  int opened = 0;
  // The checks stop at the first failure. The link receives the handle only when all have passed;
  // until then it is closed here, so a failed open leaves nothing behind.
  if (lib_.IsOpened(handle, &opened) != 0 || !opened || lib_.SetTimeouts(handle, 1000) != 0 ||
      lib_.SetSmbusConfig(handle, kBitRate, kOwnAddress, 1, 1000, 1000, 0, 4) != 0) {
    lib_.Close(handle);
    return false;
  }
  link.handle = handle;
  return true;
}

void VZelCommCP2112_Thread::DoOpen(TCp2112Link& link, const std::string& name)
{
  if (link.device == TCp2112Device::Open) {
    lib_.Close(link.handle);
    Report(link, {TCp2112WindowMessage::State, cp2112dlError, {}, CommStateDisconnected});
    link.handle = nullptr;
    // Must precede ReadDeviceInfo, which would otherwise find this link still open and could
    // return its old description.
    link.device = TCp2112Device::None;
  }
  link.name = name;
  // Bytes meant for the earlier connection must not go out on the new one.
  link.pending.clear();
  const int index = FindDevice(name);
  bool ok = false;
  if (index >= 0) {
    SetInfo(link, ReadDeviceInfo(static_cast<uint32_t>(index)));
    ok = OpenAndConfigure(link, static_cast<uint32_t>(index));
  }
  link.device = ok ? TCp2112Device::Open : TCp2112Device::Invalid;
  link.openResult = ok;
  Report(link, {TCp2112WindowMessage::State, cp2112dlError, {}, ok ? CommStateConnected : CommStateFailed});
  link.sync.Set();
}

void VZelCommCP2112_Thread::DoCloseNow(TCp2112Link& link)
{
  // Output accepted before the close still goes out; each write takes a piece, so this ends.
  if (link.device == TCp2112Device::Open && !link.pending.empty()) {
    // WriteNext and CloseNow now alternate in the queue until pending is empty. The sync event is
    // not set on these passes, only after the real close.
    PostSelf(TCp2112Request::CloseNow, &link);
    return;
  }
  if (link.device == TCp2112Device::Open) lib_.Close(link.handle);
  link.handle = nullptr;
  link.device = TCp2112Device::None;
  link.pending.clear();
  Report(link, {TCp2112WindowMessage::State, cp2112dlError, {}, CommStateDisconnected});
  link.sync.Set();
}

void VZelCommCP2112_Thread::DoRead(TCp2112Link& link)
{
  if (link.device != TCp2112Device::Open) return;
  // Taken once, since the owner may change the protocol while the answers are still coming in.
  const TProtocolCP2112 protocol = link.protocol;
  const HidSmbusDevice h = link.handle;
  int r = lib_.ReadRequest(h, kSlave, kPieceSize);
  Diag(link, cp2112dlAllCalls,
       "HidSmbus_ReadRequest(" + HandleText(h) + "(" + link.name + "),6C," + std::to_string(kPieceSize) + "->" +
           std::to_string(kPieceSize) + ")->" + std::to_string(r));
  if (r != 0) {
    Diag(link, cp2112dlWarning, "Failed HidSmbus_ReadRequest on " + link.name + " , result=" + std::to_string(r));
    return;
  }
  TCp2112FrameReader frames;
  const uint32_t started = platform::TickCount();
  std::string data;
  uint32_t wanted = kPieceSize;
  for (int answers = 1;; ++answers) {
    uint8_t buffer[kPieceSize] = {};
    uint8_t status = 255, count = 0;
    r = lib_.GetReadResponse(h, &status, buffer, kPieceSize, &count);
    // The count byte can hold up to 255 but the buffer only 61, so this keeps the copies below
    // inside it.
    uint32_t n = std::min<uint32_t>(count, kPieceSize);
    if (protocol == cp2112pKXA9) {
      if (n > 0) Diag(link, cp2112dlAllCalls, "read: " + Hex(buffer, n));
      const TCp2112FrameReader::TPiece piece = frames.Feed(buffer, n, wanted);
      if (piece.startAlone) Diag(link, cp2112dlRawData, std::string("\x01:", 2));
      if (piece.rawData)
        Diag(link, cp2112dlRawData,
             std::string(1, char(n)) + std::string(reinterpret_cast<const char*>(buffer), kPieceSize));
      if (piece.moreThanWanted)
        Diag(link, cp2112dlCommonWarning, "HidSmbus_GetReadResponse gave more bytes than requested");
      // Only noted here; Execute does the reset after its message loop, because this loop still
      // needs the handle.
      if (frames.NeedsReset()) resetLink_ = &link;
    } else if (protocol == cp2112pAutoRead) {
      Diag(link, cp2112dlAllCalls,
           "HidSmbus_GetReadResponse/RAW(" + HandleText(h) + " (" + link.name + "),st=255->" +
               std::to_string(status) + ",len=61,red=0->" + std::to_string(n) + ")->" + std::to_string(r));
      if (n > 0) Diag(link, cp2112dlAllCalls, "read: " + Hex(buffer, n));
      data.append(reinterpret_cast<const char*>(buffer), n);
    }
    if (n == 0 && r == 0 && status == Cp2112::kTransferComplete)
      Diag(link, cp2112dlCommonWarning, "0 bytes read, trying again");
    // Without the limit the unsigned subtraction below would wrap, for example at 20 wanted and 61
    // received.
    if (n > wanted) {
      Diag(link, cp2112dlWarning, "recved " + std::to_string(n) + " instead of " + std::to_string(wanted));
      n = wanted;
    }
    if (r != 0)
      Diag(link, cp2112dlWarning,
           "HidSmbus_GetReadResponse->err " + std::to_string(r) + ", status=" + std::to_string(status));
    else if (status == Cp2112::kTransferIdle)
      Diag(link, cp2112dlWarning, "no read in progress");
    wanted -= n;
    // A busy bridge is asked again, and so is one that reports completion before any byte has
    // come. Completion after 20 bytes leaves wanted at 41 and ends the loop.
    bool again = r == 0 && (status == Cp2112::kTransferBusy ||
                            (status == Cp2112::kTransferComplete && wanted == kPieceSize && n == 0));
    const bool givingUp =
        again && (answers >= kMaxReadResponses || TimeoutElapsed(started, kMaxBusyMs, platform::TickCount()));
    if (givingUp) again = false;
    if (const auto level = AnswerLevel(r, status, wanted, n))
      Diag(link, *level,
           "HidSmbus: res=" + std::to_string(r) + ",status=" + std::to_string(status) +
               ",thisRead=" + std::to_string(wanted) + ",read=" + std::to_string(n) + ", loop=" + (again ? "yes" : "no"));
    if (givingUp)
      Diag(link, cp2112dlWarning, "HidSmbus_GetReadResponse gave no answer in " + std::to_string(answers) + " tries");
    if (!again) break;
  }
  if (protocol == cp2112pKXA9) data = frames.Data();
  // Bytes collected before an error or a give-up are still delivered. An empty result also ends
  // the chain of repeated reads for framed devices.
  if (data.empty()) return;
  Report(link, {TCp2112WindowMessage::Data, cp2112dlError, data});
  // A device that answers with frames is read again before the idle scan goes on.
  if (protocol == cp2112pKXA9) PostSelf(TCp2112Request::Read, &link);
}

void VZelCommCP2112_Thread::DoWrite(TCp2112Link& link)
{
  if (link.device != TCp2112Device::Open) {
    link.pending.clear(); // the device went away; nothing can take these bytes
    return;
  }
  const HidSmbusDevice h = link.handle;
  std::string request;
  size_t n = link.pending.size();
  if (link.protocol == cp2112pKXA9) {
    // With 100 bytes pending the request is the start mark, the length 59 and 59 bytes, 61 in all;
    // the other 41 follow in the next WriteNext.
    n = std::min(n, kMaxFramePayload);
    request = std::string{char(TCp2112FrameReader::FrameStart), char(n)} + link.pending.substr(0, n);
  } else {
    n = std::min<size_t>(n, kPieceSize);
    request = link.pending.substr(0, n);
  }
  int r = lib_.WriteRequest(h, kSlave, reinterpret_cast<uint8_t*>(request.data()), uint8_t(request.size()));
  if (r != 0) Diag(link, cp2112dlWarning, "HidSmbus_WriteRequest->err " + std::to_string(r));
  // Removed whatever the result, so pending shrinks with every call; DoCloseNow relies on this to
  // come to an end.
  link.pending.erase(0, n);
  // Starts as idle so that leaving the loop before the first answer does not count as a transfer
  // error below.
  uint8_t status = Cp2112::kTransferIdle;
  const uint32_t started = platform::TickCount();
  for (int asked = 0;; ++asked) {
    if (asked == kMaxStatusRequests || TimeoutElapsed(started, kMaxBusyMs, platform::TickCount())) {
      Diag(link, cp2112dlWarning, "HidSmbus_GetTransferStatusResponse/write still busy after " +
                                      std::to_string(asked) + " requests");
      break;
    }
    r = lib_.TransferStatusRequest(h);
    if (r != 0) {
      Diag(link, cp2112dlWarning, "HidSmbus_TransferStatusRequest/write->err " + std::to_string(r));
      break;
    }
    uint8_t detailed = 0;
    uint16_t retries = 0, bytesRead = 0;
    r = lib_.GetTransferStatusResponse(h, &status, &detailed, &retries, &bytesRead);
    if (r != 0) {
      Diag(link, cp2112dlWarning, "HidSmbus_GetTransferStatusResponse/write->err " + std::to_string(r));
      break;
    }
    if (status != Cp2112::kTransferBusy) break;
  }
  if (status == Cp2112::kTransferError) skip_ = true;
  // The next piece queues behind requests that are already waiting, so a long output does not hold
  // up other links.
  if (!link.pending.empty())
    PostSelf(TCp2112Request::WriteNext, &link);
  else
    k_ = 4;
}

void VZelCommCP2112_Thread::DoReset(TCp2112Link& link)
{
  if (link.device != TCp2112Device::Open) return; // closed meanwhile: nothing to reset
  Diag(link, cp2112dlError, "Need USB reset");
  lib_.Close(link.handle);
  link.handle = nullptr;
  // Stays Invalid unless the reopen succeeds. Only a failure is reported; after a success the
  // channel goes on as connected, and its pending bytes are kept.
  link.device = TCp2112Device::Invalid;
  const int index = FindDevice(link.name);
  if (index >= 0) {
    HidSmbusDevice h = nullptr;
    if (lib_.Open(&h, static_cast<uint32_t>(index), 0, 0) == 0) {
      link.handle = h;
      link.device = TCp2112Device::Open;
      int opened = 0;
      if (lib_.IsOpened(h, &opened) == 0 && lib_.SetTimeouts(h, 1000) == 0)
        lib_.SetSmbusConfig(h, kBitRate, kOwnAddress, 1, 1000, 1000, 0, 4);
    }
  }
  if (link.device == TCp2112Device::Invalid)
    Report(link, {TCp2112WindowMessage::State, cp2112dlError, {}, CommStateFailed});
}
