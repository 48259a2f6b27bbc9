/*
 * Runs one serial channel: it opens and configures a terminal device, keeps a read and a write
 * thread on it, and turns their posted reports into the channel's events. Opening goes from the
 * device checks and the lock through line settings and stop event to the threads, and then joins
 * the port's hand-over queue; closing leaves the queue first, then stops the threads, then lets go
 * of the descriptor. session_ changes at each start and stop of the threads, so reports from an
 * earlier opening are ignored. Settings are stored whether or not the port is open, and reach the
 * device only while handle_ is Valid.
 */
#include "comm/TVZSComm32.h"

#include "comm/SerialSpeed.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelWildcard.h"
#include "platform/Clock.h"
#include "platform/Win32Error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

// The position is the TBaudRate value and is used in both directions, so index 6 must stay 9600.
// The list and the enumeration have to change together.
constexpr uint32_t kBaudValues[] = {110,   300,   600,   1200,  2400,   4800,   9600,   14400,  19200,
                                    28800, 38400, 56000, 57600, 115200, 128000, 230400, 256000, 460800};
// Also indexed by enumeration value. SetConfigAsString compares these texts exactly, so changing
// one makes configuration strings written earlier lose that setting.
constexpr const char* kStopBitTexts[] = {"1", "1.5", "2"};
constexpr const char* kParityTexts[] = {"None", "Odd", "Even", "Mark", "Space"};
// Drivers of the standard USB modem class keep DTR raised, as some modems hang up without it.
constexpr const char* kDtrAlwaysDriver = "CDC_ACM";
// A poll this slow (on average) means the lines are not worth asking any more.
constexpr uint32_t kPollCostLimit = 10000;

// B0 stands for a rate without a constant, such as 14400. UpdateDCB must not pass it on as a
// speed, because termios takes B0 as a request to hang up.
speed_t StandardSpeed(uint32_t baud)
{
  switch (baud) {
  case 110: return B110;
  case 300: return B300;
  case 600: return B600;
  case 1200: return B1200;
  case 2400: return B2400;
  case 4800: return B4800;
  case 9600: return B9600;
  case 19200: return B19200;
  case 38400: return B38400;
  case 57600: return B57600;
  case 115200: return B115200;
  case 230400: return B230400;
  case 460800: return B460800;
  default: return B0;
  }
}

// A whole decimal number (with an optional minus sign), or nothing.
std::optional<long long> ParseDecimal(std::string_view s)
{
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops quietly at the first character it cannot use, so the comparison with the end
  // is what refuses "12x". A number too large for long long is refused through ec.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool TextToBoolDef(std::string text, bool def)
{
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (text == "0" || text == "false") return false;
  if (text == "1" || text == "true") return true;
  return def;
}

std::string Upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

} // namespace

// ---- settings objects

void VZSComm32Signals::Assign(const VZSComm32Signals& other)
{
  ctsHandshake_ = other.ctsHandshake_;
  dsrHandshake_ = other.dsrHandshake_;
  dtrControl_ = other.dtrControl_;
  dtr_ = other.dtr_;
  rtsControl_ = other.rtsControl_;
  rts_ = other.rts_;
  // The fields above are written directly so that the port is set up once for the whole group.
  owner_.UpdateDCB2();
}

void VZSComm32Signals::SetDTR(bool value)
{
  // There is no early return for an equal value: the line is driven again on each call.
  dtr_ = value;
  owner_.ApplyLines();
}

void VZSComm32Signals::SetRTS(bool value)
{
  rts_ = value;
  owner_.ApplyLines();
}

// Unlike SetDTR and SetRTS, these setters leave the port alone when the value is unchanged.
#define KX_SIGNAL_SETTER(Name, field, Update)                                                                   \
  void VZSComm32Signals::Set##Name(decltype(field) value)                                                      \
  {                                                                                                             \
    if (field == value) return;                                                                                 \
    field = value;                                                                                              \
    owner_.Update();                                                                                            \
  }
KX_SIGNAL_SETTER(DTRControl, dtrControl_, UpdateDCB2)
KX_SIGNAL_SETTER(RTSControl, rtsControl_, UpdateDCB2)
KX_SIGNAL_SETTER(CTSHandshake, ctsHandshake_, UpdateDCB2)
#undef KX_SIGNAL_SETTER

void VZSComm32Chars::Assign(const VZSComm32Chars& other)
{
  XOn = other.XOn;
  XOff = other.XOff;
  Evt = other.Evt;
  // UpdateDCB is enough here, as the characters have no bearing on DTR and RTS.
  owner_.UpdateDCB();
}

void VZSComm32Options::Assign(const VZSComm32Options& other)
{
  // Nothing is pushed to an open port: StartThreads reads SkipEvents, so a change counts from the
  // next opening.
  EnhancedName = other.EnhancedName;
  SkipEvents = other.SkipEvents;
}

void VZSComm32Timeouts::Assign(const VZSComm32Timeouts& other)
{
  values_ = other.values_;
  owner_.UpdateDCB2();
}

void VZSComm32Timeouts::Set(Index i, uint32_t value)
{
  if (values_[i] == value) return;
  values_[i] = value;
  owner_.UpdateDCB2();
}

// ModemPoll reads the period each time it runs, so a new value needs no update of the port.
void VZSComm32Timeouts::SetModemPollPeriod(uint32_t value) { owner_.modemPollPeriod_ = value; }

// ---- channel

TVZSComm32::TVZSComm32(QObject* owner)
    : VZelCommunicationComponent(owner), lastPollTick_(platform::TickCount()),
      handOver_(std::make_unique<SerialHandOver>(static_cast<SerialHandOverClient&>(*this), this))
{
}

TVZSComm32::~TVZSComm32()
{
  // Reports still queued for this object are dropped with it.
  ClosePort(false, true);
}

TCommState TVZSComm32::GetState() const
{
  switch (handle_) {
  case Handle::None: return CommStateDisconnected;
  case Handle::Invalid: return CommStateFailed;
  case Handle::Valid: return CommStateConnected;
  }
  return CommStateFailed;
}

void TVZSComm32::SetOnStateChange(const void* owner, TEventChangeState::Handler handler)
{
  VZelCommunicationComponent::SetOnStateChange(owner, std::move(handler));
  // Posts a report straight away, so a handler set on a channel that is already open need not wait
  // for the next change.
  PostState(CommStateFirst);
}

void TVZSComm32::SetOnAdvancedStateChange(const void* owner, TAdvancedEventChangeState::Handler handler)
{
  VZelCommunicationComponent::SetOnAdvancedStateChange(owner, std::move(handler));
  PostState(CommStateFirst);
}

bool TVZSComm32::Open() { return OpenPort(false); }

void TVZSComm32::Close() { ClosePort(false, true); }

bool TVZSComm32::OpenPort(bool reopen)
{
  SetLastError(0);
  if (IsOpen()) {
    // The close inside an opening is not reported by itself; the report at the end of OpenPort
    // covers both steps.
    suppressStatePosts_ = true;
    // A reopen keeps its place in the queue, whereas a fresh opening leaves it and joins again
    // below.
    ClosePort(false, !reopen);
    suppressStatePosts_ = false;
  }
  // Needed before the line is configured: DtrRaised and SerialEventMask both decide by driver
  // name.
  driverName_ = DriverNameOf(commPort_, ttyClassRoot_);
  if (!OpenDevice()) {
    driverName_.clear();
    handle_ = Handle::Invalid;
    PostState(CommStateFirst);
    return false;
  }
  pollCost_ = 0;
  uint32_t status = 0;
  // False on a port without modem lines, such as a pseudo-terminal; ModemPoll then returns at once
  // instead of treating the failed read as a lost port.
  hasModemLines_ = ReadModemStatus(fd_, status);
  // Must come before UpdateDCB2, which does nothing to a port whose handle is not Valid.
  handle_ = Handle::Valid;
  UpdateDCB2();
  // What the line brought before the port was opened answers nothing this program asked.
  tcflush(fd_, TCIFLUSH);
  try {
    stop_ = std::make_unique<SerialStopEvent>();
  } catch (const std::system_error&) {
    Close();
    return false;
  }
  // May throw ECommsError after closing the port, so a failed opening does not always come back as
  // false.
  StartThreads();
  // Skipped on a reopen, because applying a stored hard or soft command again would move this
  // channel's entry to the head or the tail of the queue.
  if (!reopen) SetGrab(grab_);
  PostState(CommStateFirst);
  return true;
}

// Only character devices are opened: a port name never opens a plain file or a pipe.
bool TVZSComm32::OpenDevice()
{
  struct stat st {};
  if (stat(commPort_.c_str(), &st) != 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return false;
  }
  if (!S_ISCHR(st.st_mode)) {
    SetLastError(platform::ERROR_FILE_NOT_FOUND);
    return false;
  }
  // O_NONBLOCK keeps the open from waiting for a carrier and gives the workers the EAGAIN they
  // rely on. O_NOCTTY keeps the line from becoming the program's controlling terminal.
  const int fd = open(commPort_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // EBUSY: another program holds the port exclusively (TIOCEXCL).
    SetLastError(errno == EBUSY ? platform::ERROR_SHARING_VIOLATION : platform::Win32ErrorFromErrno(errno));
    return false;
  }
  // The lock keeps out every other opener, privileged ones too, which TIOCEXCL alone does not.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Held by another program: in use, which is more than a refused access.
    SetLastError(errno == EWOULDBLOCK ? platform::ERROR_SHARING_VIOLATION : platform::Win32ErrorFromErrno(errno));
    close(fd);
    return false;
  }
  termios t{};
  // The type is checked again on the descriptor, since the name may have come to mean another file
  // after the stat above. tcgetattr refuses character devices that are not terminals, such as
  // /dev/null.
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || tcgetattr(fd, &t) != 0) {
    close(fd); // not a serial line: refused, with no error number of its own
    return false;
  }
  ioctl(fd, TIOCEXCL);
  fd_ = fd;
  return true;
}

void TVZSComm32::StartThreads()
{
  // Raised before the setup is filled in, so the workers carry the new number and their reports
  // match session_.
  ++session_;
  // Kept as a member because WorkerData tests it before raising OnRxChar.
  eventMask_ = SerialEventMask(driverName_, options_.SkipEvents);
  const SerialWorkerSetup setup{fd_, stop_.get(), this, this, session_, eventMask_};
  try {
    reader_ = std::make_unique<TReadThread>(setup);
    reader_->SetPriority(VZelThread::PriorityHighest);
    reader_->Resume();
  } catch (const std::system_error&) {
    Close();
    throw ECommsError("Unable to create Read thread");
  }
  try {
    writer_ = std::make_unique<TWriteThread>(setup);
    writer_->SetPriority(VZelThread::PriorityAboveNormal);
    writer_->Resume();
  } catch (const std::system_error&) {
    // The reader is already running at this point; Close stops it before the exception leaves.
    Close();
    throw ECommsError("Unable to create Write thread");
  }
}

bool TVZSComm32::StopThreads()
{
  // Set before the workers are woken, because the writer tests the event when it wakes and would
  // otherwise go back to sleep.
  if (stop_) stop_->Set();
  bool ended = true;
  // A worker stuck in its driver past the limit is left to end on its own; closing never waits longer.
  const auto stop = [&](auto& worker, int queue) {
    // A worker is null when the port was not open or its start failed, so StopThreads can be
    // called at any stage.
    if (!worker) return;
    tcflush(fd_, queue);
    worker->Terminate();
    // The writer alone has Wake; the reader needs none, as it polls the stop event's descriptor.
    if constexpr (requires { worker->Wake(); }) worker->Wake();
    if (!worker->WaitFor(kThreadStopMs)) {
      ended = false;
      VZelThread::Abandon(std::move(worker));
    }
    worker.reset();
  };
  // The limit applies to each worker in turn, so two stuck ones can hold up a close for about
  // twice kThreadStopMs.
  stop(reader_, TCIFLUSH);
  stop(writer_, TCOFLUSH);
  if (ended) {
    stop_.reset();
  } else {
    DebugNote("serial worker did not stop within " + std::to_string(kThreadStopMs) + " ms; left behind");
    (void)stop_.release(); // the abandoned worker still waits on it
  }
  ++session_; // data still queued from this opening is dropped
  return ended;
}

void TVZSComm32::ClosePort(bool asFailed, bool releaseQueue)
{
  const TCommState before = GetState();
  if (releaseQueue && handOver_->Attached()) {
    // Comes before Detach, which unmaps the queue. vzcgcNoneOnce leaves grab_ as it is, so the
    // next opening joins with the same command. If this channel held the port and another one
    // waits, Apply calls HandOverClose itself, so the steps below must cope with a port that is
    // already closed.
    handOver_->Apply(vzcgcNoneOnce, grab_, commPort_);
    handOver_->Detach();
  }
  if (handle_ == Handle::Invalid) handle_ = Handle::None;
  const bool workersEnded = StopThreads();
  driverName_.clear();
  if (fd_ >= 0) {
    // The exclusive mark belongs to the terminal and not to this descriptor, so it is taken back
    // explicitly, even when the descriptor has to stay open.
    ioctl(fd_, TIOCNXCL);
    // A worker left behind may still use the descriptor: it is not closed, so never reused under it.
    if (workersEnded) close(fd_);
    fd_ = -1;
  }
  handle_ = asFailed ? Handle::Invalid : Handle::None;
  // Closing a closed channel is no change, and a report of it could arrive after a later failure;
  // nor is a close whose report finds the port open again.
  if (!suppressStatePosts_ && GetState() != before) PostStateIfStill(GetState());
}

bool TVZSComm32::Send(std::string_view data)
{
  // There is a writer only while the port is open. True means that the block was queued, not that
  // it was sent; a later failure arrives through WorkerError.
  if (!writer_) return false;
  return writer_->Post(std::vector<uint8_t>(data.begin(), data.end()));
}

bool TVZSComm32::UpdateDCB()
{
  if (handle_ != Handle::Valid) return false;
  termios t{};
  // Starts from the port's present settings, so flags not named below keep their values.
  if (tcgetattr(fd_, &t) != 0) return false;
  // Turns off what would change, swallow or mark incoming bytes, together with software flow
  // control, which is added again below if asked for.
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Size, parity, stop bits and flow control are cleared as a group because the new values are
  // only ORed in; a leftover bit would mix the old frame with the new.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  // CLOCAL makes the port ignore the carrier line, so a peer that does not raise it causes no
  // hang-up.
  t.c_cflag |= CREAD | CLOCAL;
  // The index is the number of data bits less 4, so 7 bits is index 3. Linux has no 4-bit size,
  // and index 0 uses 8 bits instead.
  static constexpr tcflag_t kSizes[] = {CS8, CS5, CS6, CS7, CS8};
  t.c_cflag |= kSizes[static_cast<int>(dataBits_)];
  // CMSPAR makes the parity bit constant: together with PARODD it is always 1 (mark), without it
  // always 0 (space).
  switch (parity_) {
  case TParity::None: break;
  case TParity::Odd: t.c_cflag |= PARENB | PARODD; break;
  case TParity::Even: t.c_cflag |= PARENB; break;
  case TParity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
  case TParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  // Linux has no 1.5 stop bits on most lines; the longer frame is the safe side.
  if (stopBits_ != TStopBits::_1) t.c_cflag |= CSTOPB;
  // Linux has one flag for both directions, so asking for either CTS or RTS handshake turns on
  // both.
  if (signals_.CTSHandshake() || signals_.RTSControl() == VZelSignalControl_RTSHandshake) t.c_cflag |= CRTSCTS;
  if (signals_.XOnOffTransmit()) t.c_iflag |= IXON;
  if (signals_.XOnOffReceive()) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(chars_.XOn);
  t.c_cc[VSTOP] = static_cast<cc_t>(chars_.XOff);
  // With at least one byte required, a non-blocking read of an idle line fails with EAGAIN, which
  // the read thread takes as nothing to read yet.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const uint32_t baud = BaudRateValue(baudRate_);
  const speed_t speed = StandardSpeed(baud);
  if (speed != B0) cfsetspeed(&t, speed);
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  // A rate such as 14400 is set in a second step, after tcsetattr has stored the frame.
  // SetCustomSerialSpeed reads the settings back and changes just the speed, so the order must
  // stay.
  return speed != B0 || SetCustomSerialSpeed(fd_, baud);
}

bool TVZSComm32::UpdateDCB2()
{
  const bool ok = UpdateDCB();
  // The lines are driven even when UpdateDCB failed; the result tells about the line settings
  // alone.
  ApplyLines();
  return ok;
}

bool TVZSComm32::DtrRaised(bool asked, const std::string& driverName, bool droppingLine)
{
  // On a CDC_ACM port with DTR asked off, the line still goes up, unless the call comes while
  // DropLine is lowering it.
  return asked || (!droppingLine && driverName.starts_with(kDtrAlwaysDriver));
}

void TVZSComm32::DropLine()
{
  // Written directly, because SetDTR would apply the lines before droppingLine_ is set and so keep
  // DTR up on a CDC_ACM port. The value stays false for later openings.
  signals_.dtr_ = false;
  if (handle_ == Handle::Valid) {
    droppingLine_ = true;
    ApplyLines();
    droppingLine_ = false;
    // A port whose settings say -hupcl would keep DTR raised through the close.
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
      t.c_cflag |= HUPCL;
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  Close();
}

// Sets DTR and RTS; a port without modem lines ignores it.
void TVZSComm32::ApplyLines()
{
  if (handle_ != Handle::Valid) return;
  const bool dtr = DtrRaised(signals_.DTR(), driverName_, droppingLine_);
  // Records what was really driven, which can differ from signals_.DTR() on a CDC_ACM port.
  appliedDtr_ = dtr;
  int bit = TIOCM_DTR;
  // TIOCMBIS and TIOCMBIC change just the bit they are given, so DTR and RTS do not disturb each
  // other.
  ioctl(fd_, dtr ? TIOCMBIS : TIOCMBIC, &bit);
  bit = TIOCM_RTS;
  ioctl(fd_, signals_.RTS() ? TIOCMBIS : TIOCMBIC, &bit);
}

// ---- settings of the channel

void TVZSComm32::ReopenIfAuto()
{
  // An open port takes the new settings without closing. With automatic reconnection on, a changed
  // setting also gives a closed or failed port another try.
  if (IsOpen()) UpdateDCB2();
  else if (autoReconnect_) Open();
}

void TVZSComm32::SetAutoReconnect(bool value)
{
  autoReconnect_ = value;
  // Turning the option off does not close an open port, and without a port name no opening is
  // tried.
  if (value && !commPort_.empty() && !IsOpen()) Open();
}

void TVZSComm32::SetCommPort(const std::string& value)
{
  // The same name on a closed port is let through, so with automatic reconnection on, setting it
  // again retries the opening.
  if (value == commPort_ && IsOpen()) return;
  if (IsOpen() || autoReconnect_) {
    Close();
    commPort_ = value;
    Open();
  } else if (value != commPort_) {
    // Clears a failed state that belonged to the former port.
    Close();
    commPort_ = value;
  }
}

// An equal value returns first, so setting it again does not retry a failed opening either.
#define KX_LINE_SETTER(Type, Name, field)                                                                      \
  void TVZSComm32::Set##Name(Type value)                                                                       \
  {                                                                                                            \
    if (field == value) return;                                                                                \
    field = value;                                                                                             \
    ReopenIfAuto();                                                                                            \
  }
KX_LINE_SETTER(TBaudRate, BaudRate, baudRate_)
KX_LINE_SETTER(TParity, Parity, parity_)
KX_LINE_SETTER(TDataBits, DataBits, dataBits_)
KX_LINE_SETTER(TStopBits, StopBits, stopBits_)
#undef KX_LINE_SETTER

void TVZSComm32::SetGrab(VZelCommGrabCommand command) { handOver_->Apply(command, grab_, commPort_); }

// The port name and the grab command are not copied. SetAutoReconnect comes first, so a channel
// with a port name may open right there and take the remaining settings while open.
void TVZSComm32::Assign(const TVZSComm32& other)
{
  SetAutoReconnect(other.autoReconnect_);
  SetBaudRate(other.baudRate_);
  SetDataBits(other.dataBits_);
  options_.Assign(other.options_);
  SetParity(other.parity_);
  signals_.Assign(other.signals_);
  chars_.Assign(other.chars_);
  SetStopBits(other.stopBits_);
  timeouts_.Assign(other.timeouts_);
  SetTreatMainChannelAsNil(other.TreatMainChannelAsNil());
  auto copy = [](auto& to, const auto& from) { to = from; };
  copy(OnBreak, other.OnBreak);
  copy(OnErrorFrame, other.OnErrorFrame);
  copy(OnErrorOverrun, other.OnErrorOverrun);
  copy(OnErrorParity, other.OnErrorParity);
  copy(OnErrorBreak, other.OnErrorBreak);
  copy(OnRxChar, other.OnRxChar);
  copy(OnRxFlag, other.OnRxFlag);
  copy(OnTxEmpty, other.OnTxEmpty);
  copy(OnChangedCTS, other.OnChangedCTS);
  copy(OnChangedDSR, other.OnChangedDSR);
  copy(OnRing, other.OnRing);
  copy(OnChangedRLSD, other.OnChangedRLSD);
  copy(OnErrorOther, other.OnErrorOther);
  // Each handler is wrapped in a call to a copy of the source's event. An empty event is passed on
  // as an empty handler, since a wrapper around nothing would count as set.
  const auto& r = other.GetOnReceiveData();
  SetOnReceiveData(r.Owner(), r ? [r](VZelCommunicationComponent* s, std::string_view d) { r(s, d); } : TEventReceiveData::Handler());
  const auto& ar = other.GetOnAdvancedReceiveData();
  SetOnAdvancedReceiveData(ar.Owner(), ar ? [ar](VZelCommunicationComponent* s, TChannelKey k, std::string_view d) { ar(s, k, d); }
                                          : TAdvancedEventReceiveData::Handler());
  const auto& st = other.GetOnStateChange();
  // This setter and the one below post a state report, so copying a channel also causes reports on
  // the receiving one.
  SetOnStateChange(st.Owner(), st ? [st](QObject* s, TCommState v) { st(s, v); } : TEventChangeState::Handler());
  const auto& ast = other.GetOnAdvancedStateChange();
  SetOnAdvancedStateChange(ast.Owner(), ast ? [ast](VZelCommunicationComponent* s, TChannelKey k, TCommState v) { ast(s, k, v); }
                                            : TAdvancedEventChangeState::Handler());
}

// ---- configuration string

uint32_t TVZSComm32::BaudRateValue(TBaudRate rate) { return kBaudValues[static_cast<int>(rate)]; }

TCommConfigDialogProc& TVZSComm32::CommConfigDialog()
{
  // One dialog is shared by all channels. It is empty until somebody assigns it through the
  // returned reference, and ConfigDialog then returns false.
  static TCommConfigDialogProc dialog;
  return dialog;
}

TCommConfigValues TVZSComm32::GetCommConfigValues() const
{
  TCommConfigValues v;
  v.BaudRate = BaudRateValue(baudRate_);
  v.Parity = static_cast<int>(parity_);
  // TDataBits counts from 4 bits, so value 4 means 8 data bits; TakeCommConfigValues subtracts the
  // 4 again.
  v.ByteSize = 4 + static_cast<int>(dataBits_);
  v.StopBits = static_cast<int>(stopBits_);
  v.DTRControl = signals_.DTRControl();
  v.RTSControl = signals_.RTSControl();
  v.XOnOffTransmit = signals_.XOnOffTransmit();
  v.XOnOffReceive = signals_.XOnOffReceive();
  return v;
}

bool TVZSComm32::TakeCommConfigValues(const TCommConfigValues& v)
{
  // A rate that is not in the table, such as 9601, leaves the present one. The other numbers are
  // checked one by one in the same way, so a bad one does not spoil the rest.
  if (const auto* it = std::find(std::begin(kBaudValues), std::end(kBaudValues), v.BaudRate); it != std::end(kBaudValues))
    baudRate_ = static_cast<TBaudRate>(it - std::begin(kBaudValues));
  if (v.Parity >= 0 && v.Parity <= 4) parity_ = static_cast<TParity>(v.Parity);
  if (v.ByteSize >= 4 && v.ByteSize <= 8) dataBits_ = static_cast<TDataBits>(v.ByteSize - 4);
  if (v.StopBits >= 0 && v.StopBits <= 2) stopBits_ = static_cast<TStopBits>(v.StopBits);
  if (v.DTRControl >= 0 && v.DTRControl <= 2) signals_.dtrControl_ = static_cast<VZelSignalControl_DTR>(v.DTRControl);
  if (v.RTSControl >= 0 && v.RTSControl <= 3) signals_.rtsControl_ = static_cast<VZelSignalControl_RTS>(v.RTSControl);
  signals_.xonTransmit_ = v.XOnOffTransmit;
  signals_.xonReceive_ = v.XOnOffReceive;
  // The fields were set without their setters, so the port is updated once here. The result is
  // false when the port is closed, although the values have been taken.
  return UpdateDCB();
}

bool TVZSComm32::ConfigDialog()
{
  const TCommConfigDialogProc& dialog = CommConfigDialog();
  if (!dialog) return false;
  TCommConfigValues values = GetCommConfigValues();
  // A dialog that returns false changes nothing, and this still counts as success.
  if (!dialog(commPort_, values)) return true;
  return TakeCommConfigValues(values);
}

std::string TVZSComm32::GetConfigAsString() const
{
  // DTR control 1 with DTR on and RTS control 2 with RTS off gives "1/1 2/0".
  std::string lines = std::to_string(signals_.DTRControl());
  lines.append(signals_.DTR() ? "/1 " : "/0 ").append(std::to_string(signals_.RTSControl()));
  lines.append(signals_.RTS() ? "/1" : "/0");
  std::string times;
  for (uint32_t v : timeouts_.values_) {
    if (!times.empty()) times.push_back(' ');
    times.append(std::to_string(v));
  }
  const std::string items[] = {commPort_, std::to_string(BaudRateValue(baudRate_)),
                               std::to_string(static_cast<int>(dataBits_) + 4), kStopBitTexts[static_cast<int>(stopBits_)],
                               kParityTexts[static_cast<int>(parity_)], lines, times};
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text.push_back(',');
    text.append("\"").append(item).append("\"");
  }
  return text;
}

void TVZSComm32::SetConfigAsString(const std::string& text)
{
  std::string rest = text;
  // The items have no names, so the calls of next must follow the order in which GetConfigAsString
  // writes them.
  auto next = [&rest] {
    std::string token;
    CutToken(rest, token);
    return token;
  };
  bool changed = false;
  auto take = [&changed](auto& field, auto value) {
    if (field == value) return;
    field = value;
    changed = true;
  };

  const std::string port = next();
  // An empty item or "*" keeps the present port, so one string can serve several channels.
  if (!port.empty() && port != "*") take(commPort_, port);

  if (const auto baud = ParseDecimal(next())) {
    const auto* it = std::find(std::begin(kBaudValues), std::end(kBaudValues), *baud);
    if (it != std::end(kBaudValues)) take(baudRate_, static_cast<TBaudRate>(it - std::begin(kBaudValues)));
  }
  if (const auto bits = ParseDecimal(next()); bits && *bits >= 4 && *bits <= 8)
    take(dataBits_, static_cast<TDataBits>(*bits - 4));
  const std::string stop = next();
  for (int i = 0; i < 3; ++i)
    if (stop == kStopBitTexts[i]) take(stopBits_, static_cast<TStopBits>(i));
  const std::string parity = next();
  for (int i = 0; i < 5; ++i)
    if (parity == kParityTexts[i]) take(parity_, static_cast<TParity>(i));

  // "DTRControl/DTR RTSControl/RTS"
  const std::string lines = next();
  const size_t blank = lines.find(' ');
  // Without a blank, substr takes the whole item as the DTR part and the RTS part is empty, which
  // leaves the RTS settings alone. A part without a slash, such as "2", sets the control and keeps
  // the level.
  const std::string parts[2] = {lines.substr(0, blank), blank == std::string::npos ? "" : lines.substr(blank + 1)};
  for (int which = 0; which < 2; ++which) {
    const size_t slash = parts[which].find('/');
    const auto control = ParseDecimal(parts[which].substr(0, slash));
    const std::string level = slash == std::string::npos ? "" : parts[which].substr(slash + 1);
    if (which == 0) {
      if (control && *control >= 0 && *control <= 2 && *control != signals_.DTRControl()) {
        // The signal setters reach an open port at once, before the close at the end of this
        // method.
        signals_.SetDTRControl(static_cast<VZelSignalControl_DTR>(*control));
        changed = true;
      }
      if (const bool v = TextToBoolDef(level, signals_.DTR()); v != signals_.DTR()) {
        signals_.SetDTR(v);
        changed = true;
      }
    } else {
      if (control && *control >= 0 && *control <= 3 && *control != signals_.RTSControl()) {
        signals_.SetRTSControl(static_cast<VZelSignalControl_RTS>(*control));
        changed = true;
      }
      if (const bool v = TextToBoolDef(level, signals_.RTS()); v != signals_.RTS()) {
        signals_.SetRTS(v);
        changed = true;
      }
    }
  }

  // Five time-outs; a negative or oversized number keeps its value like any other unreadable one.
  const std::string timesItem = next();
  std::string_view times = timesItem;
  // A list that is too short yields empty items, which do not parse, so the remaining values stay
  // as they are.
  for (auto& value : timeouts_.values_) {
    std::string item;
    while (!times.empty() && times.front() == ' ') times.remove_prefix(1);
    while (!times.empty() && times.front() != ' ') {
      item += times.front();
      times.remove_prefix(1);
    }
    const auto v = ParseDecimal(item);
    if (v && *v >= 0 && *v <= 0xFFFFFFFFll) take(value, static_cast<uint32_t>(*v));
  }

  // A changed string takes effect through a new opening. Without automatic reconnection the port
  // stays closed after a change, while an unchanged string leaves an open port running.
  if (changed && IsOpen()) Close();
  if (!IsOpen() && autoReconnect_) Open();
}

// ---- worker reports (user-interface thread)

void TVZSComm32::WorkerData(uint32_t session, std::vector<uint8_t> bytes)
{
  if (session != session_) return;
  DoReceiveData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The session is compared a second time because a receive handler may have closed or reopened
  // the port.
  if ((eventMask_ & SerialEvent::RxChar) && session == session_) OnRxChar(this);
}

void TVZSComm32::WorkerError(uint32_t session, uint32_t code, bool)
{
  if (session != session_) return;
  // Closing changes session_, so a second error from the other worker of the same opening is
  // dropped.
  ClosePort(true, true);
}

void TVZSComm32::WorkerLineEvent(uint32_t session, uint32_t mask, uint32_t word)
{
  if (session == session_) HandleLineEvent(mask, word);
}

void TVZSComm32::WorkerModemPollDue(uint32_t session)
{
  if (session == session_) ModemPoll();
}

void TVZSComm32::HandleLineEvent(uint32_t mask, uint32_t word)
{
  if (mask & SerialEvent::Break) OnBreak(this);
  // A word of 0x00080010 splits into error 0x08, which raises OnErrorFrame, and line status 0x10,
  // which is CTS.
  uint32_t errors = word >> 16;
  if (errors && (mask & SerialEvent::Err)) {
    const std::pair<uint32_t, TEventNotify*> kinds[] = {{SerialLineError::Frame, &OnErrorFrame},
                                                        {SerialLineError::Overrun, &OnErrorOverrun},
                                                        {SerialLineError::Parity, &OnErrorParity},
                                                        {SerialLineError::Break, &OnErrorBreak}};
    for (auto [bit, event] : kinds)
      if (errors & bit) {
        // Known bits are taken out as they are reported, so that what remains goes to
        // OnErrorOther.
        errors &= ~bit;
        (*event)(this);
      }
    if (errors) OnErrorOther(this, errors);
  }
  const uint32_t status = word & 0xFFFF;
  if (status != modemStatus_) {
    // Going from 0x30 to 0x10 leaves 0x20, so OnChangedDSR alone is raised, with false.
    const uint32_t changedBits = status ^ modemStatus_;
    // Stored before the handlers run, so a handler that leads back here does not see the same
    // change again.
    modemStatus_ = status;
    const std::pair<uint32_t, TEventChangeLines*> lines[] = {
        {0x10, &OnChangedCTS}, {0x20, &OnChangedDSR}, {0x40, &OnRing}, {0x80, &OnChangedRLSD}};
    for (auto [bit, event] : lines)
      if (changedBits & bit) (*event)(this, (status & bit) != 0);
  }
  if (mask & SerialEvent::RxChar) OnRxChar(this);
  if (mask & SerialEvent::RxFlag) OnRxFlag(this);
  if (mask & SerialEvent::TxEmpty) OnTxEmpty(this);
}

void TVZSComm32::ModemPoll()
{
  // The cost changes only further down, so once it reaches the limit polling stays off until
  // OpenPort resets it.
  if (!IsOpen() || !hasModemLines_ || pollCost_ >= kPollCostLimit) return;
  const uint32_t before = platform::TickCount();
  // A slow driver is asked less often: a cost of 50 and a period of 100 make 150 between polls.
  if (!TimeoutElapsed(lastPollTick_, pollCost_ + modemPollPeriod_, before)) return;
  uint32_t status = 0;
  if (!ReadModemStatus(fd_, status)) {
    // The lines could be read when the port was opened, so a failure now is treated as a lost
    // port.
    ClosePort(true, true);
    return;
  }
  lastPollTick_ = platform::TickCount();
  const uint32_t d = lastPollTick_ - before;
  // The average rises quickly and falls slowly: from 0, a poll that took 100 gives 50, and a
  // following one that took 0 gives 45.
  pollCost_ = d > pollCost_ ? (pollCost_ + d) / 2 : (9 * pollCost_ + d) / 10;
  // The mask is 0 because a poll brings line changes alone, with no break, error or character
  // events.
  if (status != modemStatus_) HandleLineEvent(0, status);
}

// ---- driver names and the port list

std::string TVZSComm32::DriverNameOf(const std::string& name, const std::string& sysRoot)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  // The link's last component is the driver's name; filename() drops a leading "/dev/", so full
  // paths and bare names both work. With ec a missing link gives "?" instead of an exception.
  const fs::path driver = fs::read_symlink(fs::path(sysRoot) / fs::path(name).filename() / "device" / "driver", ec);
  if (ec || driver.filename().empty()) return "?";
  // Upper case lets a link to cdc_acm match the CDC_ACM prefix, so patterns given to ListComPorts
  // are compared with upper-case names as well.
  return Upper(driver.filename().string());
}

std::vector<TComPortInfo> TVZSComm32::ListComPorts(const std::vector<std::string>& patterns,
                                                   const std::vector<std::string>& typed, const std::string& sysRoot)
{
  namespace fs = std::filesystem;
  std::vector<TComPortInfo> ports;
  std::error_code ec;
  // An unreadable directory ends the loop through ec, and the ports found so far are kept.
  for (fs::directory_iterator it(sysRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string driver = DriverNameOf(name, sysRoot);
    if (driver == "?") continue; // virtual consoles and the like have no driver
    const bool marked = std::any_of(patterns.begin(), patterns.end(),
                                    [&](const std::string& p) { return MatchWildcard(p, driver); });
    ports.push_back({"/dev/" + name, driver, marked});
  }
  // Ordered as text, so ttyS10 comes before ttyS2.
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.Port < b.Port; });
  for (const auto& name : typed) {
    // Typed names follow the sorted ports in their own order. Since ports grows during the loop, a
    // name typed twice is also added once.
    if (name.empty() || std::any_of(ports.begin(), ports.end(), [&](const auto& p) { return p.Port == name; })) continue;
    ports.push_back({name, "?", false});
  }
  return ports;
}

#include "moc_TVZSComm32.cpp"
