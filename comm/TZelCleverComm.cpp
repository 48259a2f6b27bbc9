/*
 * Presents a serial port and a CP2112 bridge as one byte channel. The port name, given through
 * SetCommPort or as the first token of a configuration text, decides which child becomes active,
 * and Open, Send, Close and the state queries then go to that child. Child events return through
 * the Forward methods, which put this object in the child's place as sender and channel key. A
 * switch sets active_ last, after the other child has been closed.
 */
#include "comm/TZelCleverComm.h"

#include "comm/VZelTopDistributor.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr TBaudRate kAllBaudRates[] = {
    TBaudRate::____110, TBaudRate::____300, TBaudRate::____600, TBaudRate::___1200, TBaudRate::___2400,
    TBaudRate::___4800, TBaudRate::___9600, TBaudRate::__14400, TBaudRate::__19200, TBaudRate::__28800,
    TBaudRate::__38400, TBaudRate::__56000, TBaudRate::__57600, TBaudRate::_115200, TBaudRate::_128000,
    TBaudRate::_230400, TBaudRate::_256000, TBaudRate::_460800};

std::string FirstToken(const std::string& text)
{
  int pos = 0;
  std::string token;
  NextToken(pos, text, token);
  return token;
}

} // namespace

TZelCleverComm::TZelCleverComm(QObject* owner) : VZelCommunicationComponent(owner) {}

TZelCleverComm::~TZelCleverComm()
{
  active_ = TActiveKind::None;
  if (cp2112_) {
    // The child may outlive this object when it is freed from inside its own handler.
    VZelCommCP2112* child = std::exchange(cp2112_, nullptr);
    // This handler captures the object being destroyed, so it goes before WantFree, which may
    // delete the child only after this destructor has finished.
    child->OnFreed.Clear();
    UnhookChild(*child);
    child->WantFree();
  }
  if (serial_) UnhookChild(*serial_);
  serial_.reset();
}

void TZelCleverComm::HookChild(VZelCommunicationComponent& child)
{
  child.SetOnReceiveData(this, [this](VZelCommunicationComponent* s, std::string_view d) { ForwardReceive(s, d); });
  child.SetOnAdvancedReceiveData(this, [this](VZelCommunicationComponent* s, TChannelKey c, std::string_view d) {
    ForwardAdvancedReceive(s, c, d);
  });
  child.SetOnStateChange(this, [this](QObject* s, TCommState st) { ForwardState(s, st); });
  child.SetOnAdvancedStateChange(this, [this](VZelCommunicationComponent* s, TChannelKey c, TCommState st) {
    ForwardAdvancedState(s, c, st);
  });
}

void TZelCleverComm::UnhookChild(VZelCommunicationComponent& child)
{
  child.SetOnReceiveData(this, nullptr);
  child.SetOnAdvancedReceiveData(this, nullptr);
  child.SetOnStateChange(this, nullptr);
  child.SetOnAdvancedStateChange(this, nullptr);
}

// Makes the child on first need. Setters called earlier could only store their values in the
// fields, so these are copied over now; hooking comes last, so nothing raised during the set-up is
// forwarded.
TVZSComm32& TZelCleverComm::SerialChild()
{
  if (!serial_) {
    serial_ = std::make_unique<TVZSComm32>();
    serial_->SetBaudRate(baudRate_);
    serial_->SetDataBits(dataBits_);
    serial_->SetParity(parity_);
    serial_->SetStopBits(stopBits_);
    serial_->SetGrab(grab_);
    HookChild(*serial_);
  }
  return *serial_;
}

// The child's constructor throws when the bridge library is not bound, so callers come here only
// after KindFor has found an attached bridge.
VZelCommCP2112& TZelCleverComm::Cp2112Child()
{
  if (!cp2112_) {
    cp2112_ = new VZelCommCP2112;
    cp2112_->SetProtocol(protocolCP2112_);
    cp2112_->SetDebugLevels(cp2112DebugLevels_);
    HookChild(*cp2112_);
    // The child deletes itself through WantFree, so a plain pointer is held and this handler
    // clears it before it can dangle.
    cp2112_->OnFreed.Set(this, [this](VZelCommCP2112* freed) {
      if (freed == cp2112_)
        cp2112_ = nullptr;
      else
        DebugNote("to asi melo sedet");
    });
  }
  return *cp2112_;
}

// Looks through the attached bridges on each call; the serial number of an unplugged bridge is
// therefore taken as a serial port.
TZelCleverComm::TActiveKind TZelCleverComm::KindFor(const std::string& port) const
{
  return VZelCommCP2112::IsDevice(port) ? TActiveKind::CP2112 : TActiveKind::Serial;
}

// Null is a normal result: before a port is chosen, and also after the bridge child has been freed
// while active_ still says CP2112.
VZelCommunicationComponent* TZelCleverComm::Active() const
{
  switch (active_) {
  case TActiveKind::CP2112: return cp2112_;
  case TActiveKind::Serial: return serial_.get();
  case TActiveKind::None: break;
  }
  return nullptr;
}

bool TZelCleverComm::Open()
{
  VZelCommunicationComponent* child = Active();
  if (!child) return false;
  const bool result = child->Open();
  SetLastError(child->LastError());
  return result;
}

void TZelCleverComm::Close()
{
  if (VZelCommunicationComponent* child = Active()) child->Close();
}

void TZelCleverComm::DropLine()
{
  if (active_ == TActiveKind::Serial && serial_) serial_->DropLine();
  else Close();
}

bool TZelCleverComm::Send(std::string_view data)
{
  VZelCommunicationComponent* child = Active();
  return child && child->Send(data);
}

bool TZelCleverComm::IsOpen() const
{
  const VZelCommunicationComponent* child = Active();
  return child && child->IsOpen();
}

TCommState TZelCleverComm::GetState() const
{
  const VZelCommunicationComponent* child = Active();
  return child ? child->GetState() : CommStateDisconnected;
}

// Remembers the child's text in lastConfig_, so a channel without an active child still returns
// the last known configuration.
std::string TZelCleverComm::GetConfigAsString() const
{
  if (const VZelCommunicationComponent* child = Active()) lastConfig_ = child->GetConfigAsString();
  return lastConfig_;
}

void TZelCleverComm::SetConfigAsString(const std::string& text)
{
  lastConfig_ = text;
  const TActiveKind kind = KindFor(FirstToken(text));
  if (kind == TActiveKind::CP2112) {
    // The other child is closed while active_ still has its old value, so a state report raised by
    // the close passes Counts.
    if (serial_) serial_->Close();
    VZelCommCP2112& child = Cp2112Child();
    child.SetConfigAsString(text);
    commPort_ = child.DeviceName();
  } else {
    if (cp2112_) cp2112_->Close();
    TVZSComm32& child = SerialChild();
    child.SetConfigAsString(text);
    commPort_ = child.CommPort();
    baudRate_ = child.BaudRate();
  }
  active_ = kind;
}

void TZelCleverComm::SetCommPort(const std::string& value)
{
  // Choosing the same port again does nothing while it is open; on a closed channel it goes
  // through the whole selection and so acts as a retry.
  if (value == commPort_ && IsOpen()) return;
  commPort_ = value;
  const TActiveKind kind = KindFor(value);
  // Read before the closes below, which could otherwise make it false.
  const bool wasOpen = IsOpen();
  if (kind != TActiveKind::CP2112 && cp2112_) cp2112_->Close();
  if (kind != TActiveKind::Serial && serial_) serial_->Close();
  if (kind == TActiveKind::CP2112) {
    VZelCommCP2112& child = Cp2112Child();
    child.SetDeviceName(value);
    child.Close();
    if (wasOpen || autoReconnect_) child.Open();
  } else {
    SerialChild().SetCommPort(value);
  }
  active_ = kind;
}

void TZelCleverComm::SetAutoReconnect(bool value)
{
  autoReconnect_ = value;
  if (serial_) serial_->SetAutoReconnect(value);
  if (cp2112_) cp2112_->SetAutoReconnect(value);
}

// The field holds the value even without a child, and SerialChild() applies it later. The setters
// below, down to the debug levels, follow the same pattern.
void TZelCleverComm::SetBaudRate(TBaudRate value)
{
  baudRate_ = value;
  if (serial_) serial_->SetBaudRate(value);
}

uint32_t TZelCleverComm::GetBaudRateInt() const { return TVZSComm32::BaudRateValue(baudRate_); }

void TZelCleverComm::SetBaudRateInt(uint32_t value)
{
  for (TBaudRate rate : kAllBaudRates)
    if (TVZSComm32::BaudRateValue(rate) == value) SetBaudRate(rate);
}

void TZelCleverComm::SetDataBits(TDataBits value)
{
  dataBits_ = value;
  if (serial_) serial_->SetDataBits(value);
}

void TZelCleverComm::SetParity(TParity value)
{
  parity_ = value;
  if (serial_) serial_->SetParity(value);
}

void TZelCleverComm::SetStopBits(TStopBits value)
{
  stopBits_ = value;
  if (serial_) serial_->SetStopBits(value);
}

void TZelCleverComm::SetGrab(VZelCommGrabCommand value)
{
  grab_ = value;
  if (serial_) serial_->SetGrab(value);
}

void TZelCleverComm::SetProtocolCP2112(TProtocolCP2112 value)
{
  protocolCP2112_ = value;
  if (cp2112_) cp2112_->SetProtocol(value);
}

void TZelCleverComm::SetCP2112DebugLevels(VZelCommCP2112debugLevels value)
{
  cp2112DebugLevels_ = value;
  if (cp2112_) cp2112_->SetDebugLevels(value);
}

void TZelCleverComm::SetOptions(const VZSComm32Options* value)
{
  if (value) SerialChild().Options().Assign(*value);
}

void TZelCleverComm::SetTimeouts(const VZSComm32Timeouts* value)
{
  if (value) SerialChild().Timeouts().Assign(*value);
}

// Settings and handlers go in before SetCommPort, because choosing a bridge can open it at once.
void TZelCleverComm::Assign(const TZelCleverComm& other)
{
  SetBaudRate(other.baudRate_);
  SetParity(other.parity_);
  SetStopBits(other.stopBits_);
  SetDataBits(other.dataBits_);
  // Copies one event by member pointer. When the other channel has no serial child the pointer is
  // null, and the empty E{} clears this channel's handler; SetSerialEvent creates no child just to
  // store an empty one.
  const auto take = [&](auto member) {
    using E = std::remove_cvref_t<decltype(std::declval<TVZSComm32&>().*member)>;
    const E* e = other.GetSerialEvent(member);
    SetSerialEvent(member, e ? *e : E{});
  };
  take(&TVZSComm32::OnBreak);
  take(&TVZSComm32::OnChangedCTS);
  take(&TVZSComm32::OnChangedDSR);
  take(&TVZSComm32::OnErrorFrame);
  take(&TVZSComm32::OnErrorOverrun);
  take(&TVZSComm32::OnErrorParity);
  take(&TVZSComm32::OnErrorBreak);
  take(&TVZSComm32::OnErrorOther);
  take(&TVZSComm32::OnRing);
  take(&TVZSComm32::OnChangedRLSD);
  take(&TVZSComm32::OnRxChar);
  take(&TVZSComm32::OnRxFlag);
  take(&TVZSComm32::OnTxEmpty);
  SetGrab(other.grab_);
  SetProtocolCP2112(other.protocolCP2112_);
  SetCP2112DebugLevels(other.cp2112DebugLevels_);
  SetCommPort(other.commPort_);
  SetAutoReconnect(other.autoReconnect_);
  lastConfig_ = other.lastConfig_;
}

// State reports pass only from the active child; while no kind is chosen both children count. A
// sender that is not a child is rejected.
bool TZelCleverComm::Counts(const QObject* sender) const
{
  if (sender && sender == serial_.get()) return active_ == TActiveKind::None || active_ == TActiveKind::Serial;
  if (sender && sender == cp2112_) return active_ == TActiveKind::None || active_ == TActiveKind::CP2112;
  return false;
}

// connectedPassed_ records that a Connected went out last. If the serial port reports Connected
// and then the bridge does too, the owner sees Connected, Disconnected, Connected. Without a
// handler the method returns first and the flag keeps its value.
void TZelCleverComm::ForwardState(QObject* sender, TCommState state)
{
  const auto e = GetOnStateChange();
  if (!e || !Counts(sender)) return;
  // A Connected that follows a Connected (a switch of ports) is preceded by a Disconnected.
  if (state == CommStateConnected && active_ != TActiveKind::None) {
    if (connectedPassed_) e(this, CommStateDisconnected);
    connectedPassed_ = true;
  } else {
    connectedPassed_ = false;
  }
  e(this, state);
}

// Works like ForwardState but with its own flag, since either handler may be set without the
// other. A child's own key becomes this channel's key, so listeners keep one key across port
// switches; other keys pass unchanged.
void TZelCleverComm::ForwardAdvancedState(VZelCommunicationComponent* sender, TChannelKey channel, TCommState state)
{
  const auto e = GetOnAdvancedStateChange();
  if (!e || !Counts(sender)) return;
  if (IsChild(sender)) sender = this;
  if (channel == TChannelKey::Of(serial_.get()) || (cp2112_ && channel == TChannelKey::Of(cp2112_)))
    channel = TChannelKey::Of(this);
  if (state == CommStateConnected && active_ != TActiveKind::None) {
    if (advancedConnectedPassed_) e(sender, channel, CommStateDisconnected);
    advancedConnectedPassed_ = true;
  } else {
    advancedConnectedPassed_ = false;
  }
  e(sender, channel, state);
}

void TZelCleverComm::ForwardReceive(VZelCommunicationComponent* sender, std::string_view data)
{
  if (const auto e = GetOnReceiveData()) e(IsChild(sender) ? this : sender, data);
}

// Passes on nil keys, this channel's own key and whatever the bridge sends; other keys from the
// serial child are dropped. A bridge diagnostic of level 2, for example, has key 514 and gets
// through only because of fromBridge.
void TZelCleverComm::ForwardAdvancedReceive(VZelCommunicationComponent* sender, TChannelKey channel,
                                            std::string_view data)
{
  const auto e = GetOnAdvancedReceiveData();
  if (!e) return;
  const bool fromBridge = cp2112_ && sender == cp2112_;
  if ((serial_ && channel == TChannelKey::Of(serial_.get())) || (cp2112_ && channel == TChannelKey::Of(cp2112_)))
    channel = TChannelKey::Of(this);
  if (channel.IsNil() || channel == TChannelKey::Of(this) || fromBridge)
    e(IsChild(sender) ? this : sender, channel, data);
}

void TZelCleverComm::ListPorts(TZelPortList& Names, std::vector<std::string>* Infos,
                               const std::vector<std::string>& ComPatterns,
                               const std::vector<std::string>& Cp2112Patterns, const std::string& sysRoot)
{
  // Must come first, because ListDevices clears Names. Infos is only appended to, so its entries
  // line up with Names by index only when the caller passes it empty.
  VZelCommCP2112::ListDevices(Names, Infos, Cp2112Patterns, 1);
  for (const TComPortInfo& port : TVZSComm32::ListComPorts(ComPatterns, {}, sysRoot)) {
    Names.push_back({port.Port, port.Marked});
    if (Infos) Infos->push_back(port.Info);
  }
}

bool TZelCleverComm::FillPortComboEx(TZelCleverComm* channel, TZelPortCombo* Combo,
                                     const std::vector<std::string>& ComPatterns,
                                     const std::vector<std::string>& Cp2112Patterns, std::string& ChosenPort,
                                     const std::string& sysRoot)
{
  TZelPortList list;
  ListPorts(list, nullptr, ComPatterns, Cp2112Patterns, sysRoot);
  ChosenPort.clear();
  if (!Combo) return false;
  std::string remembered = Combo->Text();
  int marked = 0;
  // Walking backwards makes the first marked entry met the last one in the list. With A marked, B
  // unmarked and C marked, ChosenPort is C and marked ends at 2, so no port is set automatically.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (!it->Marked) continue;
    if (marked++ == 0) ChosenPort = it->Name;
  }
  std::vector<std::string> names;
  for (const TZelPortEntry& e : list) names.push_back(e.Name);
  if (channel) {
    if (marked == 1 && !channel->IsOpen()) {
      remembered = ChosenPort;
      channel->SetCommPort(ChosenPort);
    }
    const std::string own = channel->CommPort();
    if (!own.empty() && std::find(names.begin(), names.end(), own) == names.end()) names.push_back(own);
  }
  // Compares characters, not numbers: ttyS10 sorts before ttyS2.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  const std::vector<std::string> items = Combo->Items();
  if (items.size() == names.size()) {
    for (size_t i = 0; i < names.size(); ++i)
      if (items[i] != names[i]) Combo->SetItem(i, names[i]);
  } else {
    Combo->SetItems(names);
  }
  if (Combo->HasFocus()) return true;
  if (Combo->Text() != remembered) return Combo->SelectText(remembered);
  return true;
}

void TZelCleverComm::DeleteDistributorChannels(VZelTopDistributor* Root)
{
  if (!Root) return;
  Root->DeleteChannel(MainChannelKey());
  // These five keys stand for levels 0 to 4, as VZelCommCP2112::WindowMessage forms a key as 512
  // plus the level; a further level would need a higher bound.
  for (int key = 512; key <= 516; ++key) Root->DeleteChannel(TChannelKey::Diagnostic(TCommDiagChannel(key)));
}

#include "moc_TZelCleverComm.cpp"
