/*
 * Carries bytes to a device behind a CP2112 bridge, with one worker thread making the calls for
 * the device. A VZelCommCP2112Binding must exist before any channel, since it starts the worker.
 * Request posts a job and blocks until the worker answers through link_ or the time limit passes,
 * while Send only queues. Reports come back through the window to WindowMessage, which raises the
 * events. depth_ counts running handlers, so that a close or free asked for inside one waits until
 * it returns.
 */
#include "comm/VZelCommCP2112.h"

#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"
#include "foundation/ZelWildcard.h"
#include "platform/Win32Error.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <stdexcept>
#include <strings.h>

namespace {

VZelCommCP2112Binding* gBinding = nullptr;
VZelCommCP2112_Thread* gWorker = nullptr;

} // namespace

VZelCommCP2112Binding::VZelCommCP2112Binding(const std::string& folder)
{
  if (gBinding) throw std::logic_error("the bridge library is already bound");
  library_ = VZelCp2112Library::Load(folder);
  if (library_) {
    worker_ = std::make_unique<VZelCommCP2112_Thread>(*library_);
    worker_->Resume();
  }
  // Null when the library did not load. ListDevices then finds no bridges, and constructing a
  // channel throws.
  gWorker = worker_.get();
  gBinding = this;
}

VZelCommCP2112Binding::~VZelCommCP2112Binding()
{
  // Cleared first, so that Request and Send find no worker while it stops. The library goes after
  // the worker, which was built with a reference to it.
  gWorker = nullptr;
  worker_.reset(); // stops the worker, which closes every open device
  library_.reset();
  gBinding = nullptr;
}

std::string VZelCommCP2112Binding::ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

VZelCommCP2112::VZelCommCP2112(QObject* owner) : VZelCommunicationComponent(owner), link_(std::make_unique<TCp2112Link>())
{
  if (!gWorker) throw std::logic_error("CP2112 channel without the bridge library");
  Request(TCp2112Request::Register);
}

VZelCommCP2112::~VZelCommCP2112()
{
  if (!freeRequested_) DebugNote("vola se WantFree ne Free");
  // Close must act now: with depth_ above zero it would only set a flag that nobody reads any
  // more.
  depth_ = 0;
  deferredClose_ = false;
  Close();
  Request(TCp2112Request::Unregister);
  if (window_) DestroyWindow();
  if (workerStuck_ && gWorker) {
    // The worker may still hold the link: it frees it when it reaches this unregistering.
    link_->abandoned = true;
    // If the post succeeds the worker takes over the link; if it fails, link_ still owns and frees
    // it.
    if (gWorker->Post(TCp2112Request::Unregister, link_.get())) (void)link_.release();
  }
  if (OnFreed) OnFreed(this);
}

uint32_t VZelCommCP2112::workerAnswerLimitMs_ = VZelCommCP2112::kWorkerAnswerMs;

bool VZelCommCP2112::Request(TCp2112Request request, std::string text)
{
  // Once stuck, the channel stays so: a late answer to the old request could otherwise be taken
  // for the answer to the next one.
  if (workerStuck_) {
    SetLastError(platform::ERROR_SEM_TIMEOUT);
    return false;
  }
  if (!gWorker || !gWorker->Post(request, link_.get(), std::move(text))) return false;
  if (!link_->sync.WaitFor(workerAnswerLimitMs_)) {
    // The user-interface thread never waits without limit on a bridge driver that hangs.
    workerStuck_ = true;
    SetLastError(platform::ERROR_SEM_TIMEOUT);
    DebugNote("CP2112: the worker gave no answer within " + std::to_string(workerAnswerLimitMs_) + " ms");
    return false;
  }
  // Without the reset the next wait would return at once on the old signal.
  link_->sync.Reset();
  return true;
}

bool VZelCommCP2112::Open()
{
  if (IsOpen()) Close();
  SetLastError(0);
  if (!window_) {
    window_ = new TCp2112Window(this);
    std::lock_guard lock(link_->windowMutex);
    link_->window = window_;
  }
  // Cleared so that an earlier success cannot be returned; the value is read only after the worker
  // has answered.
  link_->openResult = false;
  // The worker closes a device it reopens; a close deferred by a running handler must not undo the reopening.
  deferredClose_ = false;
  return Request(TCp2112Request::Open, deviceName_) && link_->openResult;
}

void VZelCommCP2112::Close()
{
  if (depth_ > 0) {
    deferredClose_ = true;
    return;
  }
  if (link_->device != TCp2112Device::Open || !Request(TCp2112Request::Close)) return;
  // From here IsOpen and GetState report a closed channel, also to the handlers run by the
  // delivery below.
  link_->closing = true;
  // Late data, diagnostics and the state report are delivered now. Their handlers may ask for a
  // close (done by now) or a free, which must wait until this call is over.
  ++depth_;
  if (window_) QCoreApplication::sendPostedEvents(window_, QEvent::MetaCall);
  --depth_;
  deferredClose_ = false;
  if (window_) DestroyWindow();
  link_->closing = false;
  // The deletion is posted, because callers such as Open and LeaveHandler still use the object
  // after Close returns. Clearing the flag keeps LeaveHandler from deleting it a second time.
  if (deferredFree_) {
    deferredFree_ = false;
    deleteLater();
  }
}

void VZelCommCP2112::DestroyWindow()
{
  {
    // The link is shared with the worker, so the pointer is withdrawn under the mutex before the
    // window goes.
    std::lock_guard lock(link_->windowMutex);
    link_->window = nullptr;
  }
  window_->Detach();
  // A window never goes inside its own delivery.
  if (window_->Delivering())
    window_->deleteLater();
  else
    delete window_;
  window_ = nullptr;
}

// True means queued, not written, except that empty data succeeds without a request. The bytes are
// copied, so the caller's buffer may go at once.
bool VZelCommCP2112::Send(std::string_view data)
{
  if (data.empty()) return true;
  if (link_->device != TCp2112Device::Open || !gWorker) return false;
  return gWorker->Post(TCp2112Request::Write, link_.get(), std::string(data));
}

bool VZelCommCP2112::IsOpen() const { return link_->device == TCp2112Device::Open && !link_->closing; }

TCommState VZelCommCP2112::GetState() const
{
  const TCp2112Device device = link_->device;
  if (device == TCp2112Device::None || link_->closing) return CommStateDisconnected;
  return device == TCp2112Device::Invalid ? CommStateFailed : CommStateConnected;
}

std::string VZelCommCP2112::GetConfigAsString() const { return TextToLiteral(deviceName_); }

void VZelCommCP2112::SetConfigAsString(const std::string& text)
{
  int pos = 0;
  std::string token;
  NextToken(pos, text, token);
  deviceName_ = token;
  Close();
  Open();
}

void VZelCommCP2112::SetAutoReconnect(bool value)
{
  autoReconnect_ = value;
  if (value && !IsOpen() && !deviceName_.empty()) Open();
}

// With no handler running the object is gone on return; otherwise LeaveHandler or Close sees to
// the freeing.
void VZelCommCP2112::WantFree()
{
  freeRequested_ = true;
  if (depth_ == 0)
    delete this;
  else
    deferredFree_ = true;
}

void VZelCommCP2112::WindowMessage(const TCp2112WindowMessage& message)
{
  ++depth_;
  try {
    switch (message.kind) {
    case TCp2112WindowMessage::Diagnostic:
      DoAdvancedReceiveData(TChannelKey::Diagnostic(TCommDiagChannel(512 + message.level)), message.text);
      break;
    case TCp2112WindowMessage::Data: DoReceiveData(message.text); break;
    case TCp2112WindowMessage::State: ReportState(message.state); break;
    }
  } catch (...) {
    // Keeps depth_ balanced on the error path too. LeaveHandler may delete the object, so nothing
    // after it may touch a member.
    LeaveHandler();
    throw;
  }
  LeaveHandler();
}

void VZelCommCP2112::LeaveHandler()
{
  if (--depth_ > 0) return;
  if (deferredClose_) {
    deferredClose_ = false;
    Close();
  }
  if (deferredFree_) {
    deferredFree_ = false;
    delete this;
  }
}

TCP2112DeviceInfo VZelCommCP2112::ReadDeviceInfo(uint32_t Index)
{
  return gWorker ? gWorker->ReadDeviceInfo(Index) : TCP2112DeviceInfo{};
}

void VZelCommCP2112::ListDevices(TZelPortList& Names, std::vector<std::string>* Infos,
                                 const std::vector<std::string>& Patterns, int Mode)
{
  Names.clear();
  if (!gWorker) return;
  uint32_t count = 0;
  if (gWorker->Library().GetNumDevices(&count, 0, 0) != 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    const TCP2112DeviceInfo info = ReadDeviceInfo(i);
    const bool hasManufacturer = info.Has(TCP2112DeviceInfo::Manufacturer);
    if (Mode == 1) {
      // Skipped before Infos is appended to, so both lists gain an entry together.
      if (!info.Has(TCP2112DeviceInfo::SerialNumber)) continue;
      bool marked = false;
      for (const std::string& pattern : Patterns)
        marked = marked || (hasManufacturer && MatchWildcard(pattern, info.manufacturer));
      Names.push_back({info.serialNumber, marked});
    } else {
      char release[8];
      std::snprintf(release, sizeof release, "%04X", info.releaseNumber);
      Names.push_back({"V" + info.vendorIdText + " P" + info.productIdText + " R" + release + " M" +
                           info.manufacturer + " D" + info.product + " S" + info.serialNumber,
                       false});
    }
    if (Infos) Infos->push_back(hasManufacturer ? info.manufacturer : std::string());
  }
}

bool VZelCommCP2112::IsDevice(const std::string& Name)
{
  TZelPortList names;
  ListDevices(names, nullptr, {}, 1);
  // Lengths are compared first, so 00A1 does not match 00A1B2 as a mere prefix.
  for (const TZelPortEntry& e : names)
    if (e.Name.size() == Name.size() && strncasecmp(e.Name.c_str(), Name.c_str(), Name.size()) == 0) return true;
  return false;
}

#include "moc_VZelCommCP2112.cpp"
