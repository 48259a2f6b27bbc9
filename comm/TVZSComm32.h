#pragma once
#include "comm/SerialHandOver.h"
#include "comm/SerialWorkers.h"
#include "comm/VZelCommunicationComponent.h"
#include "foundation/ZelUtils.h"

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Line speeds, standing for the bits per second their names spell.
enum class TBaudRate { ____110, ____300, ____600, ___1200, ___2400, ___4800, ___9600, __14400, __19200, __28800,
                       __38400, __56000, __57600, _115200, _128000, _230400, _256000, _460800 };
enum class TParity { None, Odd, Even, Mark, Space };
// _4 is kept for stored settings; the port then runs with 8-bit bytes.
enum class TDataBits { _4, _5, _6, _7, _8 };
enum class TStopBits { _1, _1_5, _2 };
enum VZelSignalControl_DTR { VZelSignalControl_DTROff, VZelSignalControl_DTREnable, VZelSignalControl_DTRHandshake };
enum VZelSignalControl_RTS { VZelSignalControl_RTSOff, VZelSignalControl_RTSEnable, VZelSignalControl_RTSHandshake,
                             VZelSignalControl_RTSToggle };

class TVZSComm32;

// What the port-settings window shows and gives back, in the numbers of the line settings: the
// speed in bits per second, parity 0 to 4 (none, odd, even, mark, space), byte size 4 to 8, stop
// bits 0 to 2 (1, 1.5, 2), DTR control 0 to 2 and RTS control 0 to 3.
struct TCommConfigValues {
  uint32_t BaudRate = 19200;
  int Parity = 0;
  int ByteSize = 8;
  int StopBits = 0;
  int DTRControl = 1;
  int RTSControl = 1;
  bool XOnOffTransmit = false;
  bool XOnOffReceive = false;
};
// The window that edits the values of a port; false when the user cancelled.
using TCommConfigDialogProc = std::function<bool(const std::string& port, TCommConfigValues& values)>;

class ECommsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Line control. Changing a value applies it to an open port at once.
class VZSComm32Signals {
public:
  explicit VZSComm32Signals(TVZSComm32& owner) : owner_(owner) {}
  VZSComm32Signals(const VZSComm32Signals&) = delete;
  VZSComm32Signals& operator=(const VZSComm32Signals&) = delete;
  // Takes the handshakes, controls and levels (not the XON/XOFF flags), then applies them.
  void Assign(const VZSComm32Signals& other);

  bool DTR() const { return dtr_; }
  void SetDTR(bool value);
  bool RTS() const { return rts_; }
  void SetRTS(bool value);
  VZelSignalControl_DTR DTRControl() const { return dtrControl_; }
  void SetDTRControl(VZelSignalControl_DTR value);
  VZelSignalControl_RTS RTSControl() const { return rtsControl_; }
  void SetRTSControl(VZelSignalControl_RTS value);
  bool CTSHandshake() const { return ctsHandshake_; }
  void SetCTSHandshake(bool value);
  // Kept for stored settings; Linux ports have no DSR flow control.
  bool DSRHandshake() const { return dsrHandshake_; }
  bool XOnOffTransmit() const { return xonTransmit_; }
  bool XOnOffReceive() const { return xonReceive_; }

private:
  friend class TVZSComm32;
  TVZSComm32& owner_;
  bool dtr_ = true, rts_ = true;
  VZelSignalControl_DTR dtrControl_ = VZelSignalControl_DTREnable;
  VZelSignalControl_RTS rtsControl_ = VZelSignalControl_RTSEnable;
  bool ctsHandshake_ = false, dsrHandshake_ = false, xonTransmit_ = false, xonReceive_ = false;
};

class VZSComm32Chars {
public:
  explicit VZSComm32Chars(TVZSComm32& owner) : owner_(owner) {}
  VZSComm32Chars(const VZSComm32Chars&) = delete;
  VZSComm32Chars& operator=(const VZSComm32Chars&) = delete;
  void Assign(const VZSComm32Chars& other);

  char XOn = 17;
  char XOff = 19;
  char Evt = 0;

private:
  TVZSComm32& owner_;
};

class VZSComm32Options {
public:
  VZSComm32Options() = default;
  VZSComm32Options(const VZSComm32Options&) = delete;
  VZSComm32Options& operator=(const VZSComm32Options&) = delete;
  void Assign(const VZSComm32Options& other);

  // Kept for stored settings; device paths need no name prefix here.
  Tristate EnhancedName = TristateTrue;
  VZSComm32SkipEvents SkipEvents = 0;
};

// Time-outs in milliseconds, the first five indexed 0 to 4. They travel in the configuration string;
// the read thread hands bytes on as soon as they arrive, so they shape no read.
class VZSComm32Timeouts {
public:
  enum Index { ReadInterval, ReadTotalConst, ReadTotalMult, WriteTotalConst, WriteTotalMult };
  explicit VZSComm32Timeouts(TVZSComm32& owner) : owner_(owner) {}
  VZSComm32Timeouts(const VZSComm32Timeouts&) = delete;
  VZSComm32Timeouts& operator=(const VZSComm32Timeouts&) = delete;
  void Assign(const VZSComm32Timeouts& other);

  uint32_t Get(Index i) const { return values_[i]; }
  void Set(Index i, uint32_t value);
  void SetModemPollPeriod(uint32_t value);

private:
  friend class TVZSComm32;
  TVZSComm32& owner_;
  std::array<uint32_t, 5> values_{10, 0, 0, 0, 0};
};

// One serial port of the machine as the port list gives it.
struct TComPortInfo {
  std::string Port;   // device path, such as "/dev/ttyUSB0"
  std::string Info;   // driver name in upper case ("?" for a name the user typed)
  bool Marked = false; // the driver name matched one of the patterns
};

// The byte channel over a serial port (termios). An open port has a read and a write thread that
// report only through posted calls; line events, modem lines and state changes are raised on the
// user-interface thread.
class TVZSComm32 : public VZelCommunicationComponent, private SerialWorkerClient, private SerialHandOverClient {
  Q_OBJECT
public:
  using TEventNotify = platform::Event<void(QObject* sender)>;
  using TEventChangeLines = platform::Event<void(QObject* sender, bool value)>;
  using TEventError = platform::Event<void(QObject* sender, uint32_t error)>;

  // How long closing waits for each worker to end.
  static constexpr uint32_t kThreadStopMs = 10000;

  explicit TVZSComm32(QObject* owner = nullptr);
  ~TVZSComm32() override;

  // Byte channel.
  std::string GetConfigAsString() const override;
  // A negative or unreadable time-out keeps its value; the other items are taken as usual.
  void SetConfigAsString(const std::string& text) override;
  bool Open() override;
  void Close() override;
  bool Send(std::string_view data) override;
  bool IsOpen() const override { return handle_ == Handle::Valid; }
  TCommState GetState() const override;
  // Shows the port-settings window (CommConfigDialog) for CommPort and applies what the user
  // confirmed: true on cancel, else whether the open port took the settings; false when the
  // program has no such window.
  bool ConfigDialog() override;
  // The window the program offers; the window layer sets it.
  static TCommConfigDialogProc& CommConfigDialog();
  TCommConfigValues GetCommConfigValues() const;
  // Takes the values that are in range (the others leave their setting), stores them without
  // reopening the port and applies them to an open port; the result is that of UpdateDCB.
  bool TakeCommConfigValues(const TCommConfigValues& values);
  void SetOnStateChange(const void* owner, TEventChangeState::Handler handler) override;
  void SetOnAdvancedStateChange(const void* owner, TAdvancedEventChangeState::Handler handler) override;

  // Copies the settings and every event handler of another serial channel (not its port or Grab).
  void Assign(const TVZSComm32& other);

  // Settings.
  void SetAutoReconnect(bool value);
  const std::string& CommPort() const { return commPort_; }
  virtual void SetCommPort(const std::string& value);
  TBaudRate BaudRate() const { return baudRate_; }
  void SetBaudRate(TBaudRate value);
  TParity Parity() const { return parity_; }
  void SetParity(TParity value);
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits value);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits value);
  VZSComm32Signals& Signals() { return signals_; }
  VZSComm32Chars& Chars() { return chars_; }
  VZSComm32Options& Options() { return options_; }
  VZSComm32Timeouts& Timeouts() { return timeouts_; }
  VZelCommGrabCommand Grab() const { return grab_; }
  void SetGrab(VZelCommGrabCommand command);

  // False on a port without modem lines (a pseudo-terminal): the channel stays open, raises no
  // line-change events and does not poll.
  bool HasModemLines() const { return hasModemLines_; }
  // This channel's part in the port hand-over (its queue entry, for diagnostics and tests).
  SerialHandOver& HandOver() { return *handOver_; }

  // The applied settings of an open port (termios); false when the port refused them.
  bool UpdateDCB();
  bool UpdateDCB2();
  // Ends a call the modem did not hang up: DTR dropped whatever the driver, HUPCL set so that the
  // close drops it as well, and the port closed.
  void DropLine();
  // The DTR level the port is given: as asked, but raised on drivers of the USB modem class (some
  // of those modems hang up without it) unless the line is being dropped.
  static bool DtrRaised(bool asked, const std::string& driverName, bool droppingLine);
  // The DTR level last given to the open port (a port without modem lines takes none).
  bool AppliedDTR() const { return appliedDtr_; }
  // Where the drivers of ports are looked up at each open (tests give a tree of their own).
  void SetTtyClassRoot(const std::string& root) { ttyClassRoot_ = root; }

  // Driver of a serial device path, in upper case; "?" when it has none.
  static std::string DriverNameOf(const std::string& name, const std::string& sysRoot = "/sys/class/tty");
  // Serial ports with a driver under `sysRoot`, sorted by path, then each name in `typed` that is not
  // listed yet. An entry is marked when its driver name matches a pattern ("*" and "?").
  static std::vector<TComPortInfo> ListComPorts(const std::vector<std::string>& patterns,
                                                const std::vector<std::string>& typed = {},
                                                const std::string& sysRoot = "/sys/class/tty");
  static uint32_t BaudRateValue(TBaudRate rate);

  TEventNotify OnBreak, OnErrorFrame, OnErrorOverrun, OnErrorParity, OnErrorBreak, OnRxChar, OnRxFlag, OnTxEmpty;
  TEventChangeLines OnChangedCTS, OnChangedDSR, OnRing, OnChangedRLSD;
  TEventError OnErrorOther;

protected:
  // Raises the events of one line report: the event mask, and the line errors (high 16 bits) with
  // the modem status (low 16 bits).
  void HandleLineEvent(uint32_t mask, uint32_t word);

private:
  friend class VZSComm32Signals;
  friend class VZSComm32Timeouts;
  enum class Handle { None, Invalid, Valid };

  bool OpenPort(bool reopen);
  void ClosePort(bool asFailed, bool releaseQueue);
  bool OpenDevice();
  void StartThreads();
  // Stops both workers, each within kThreadStopMs; false when one had to be left behind.
  bool StopThreads();
  void ApplyLines();
  void ReopenIfAuto();
  void ModemPoll();

  // SerialWorkerClient
  void WorkerData(uint32_t session, std::vector<uint8_t> bytes) override;
  void WorkerError(uint32_t session, uint32_t code, bool lineEvents) override;
  void WorkerLineEvent(uint32_t session, uint32_t mask, uint32_t word) override;
  void WorkerModemPollDue(uint32_t session) override;
  // SerialHandOverClient
  bool HandOverIsOpen() const override { return IsOpen(); }
  bool HandOverReopen() override { return OpenPort(true); }
  void HandOverClose() override { ClosePort(false, false); }

  bool autoReconnect_ = true;
  std::string commPort_;  // none until a port is chosen: an open fails, naming none
  TBaudRate baudRate_ = TBaudRate::__19200;
  TParity parity_ = TParity::None;
  TDataBits dataBits_ = TDataBits::_8;
  TStopBits stopBits_ = TStopBits::_1;
  VZSComm32Signals signals_{*this};
  VZSComm32Chars chars_{*this};
  VZSComm32Options options_;
  VZSComm32Timeouts timeouts_{*this};
  VZelCommGrabCommand grab_ = vzcgcNone;

  Handle handle_ = Handle::None;
  int fd_ = -1;
  std::string driverName_;
  std::string ttyClassRoot_ = "/sys/class/tty";
  bool droppingLine_ = false;
  bool appliedDtr_ = false;
  bool suppressStatePosts_ = false;
  uint32_t session_ = 0; // reports of earlier openings are dropped
  std::unique_ptr<SerialStopEvent> stop_;
  std::unique_ptr<TReadThread> reader_;
  std::unique_ptr<TWriteThread> writer_;
  uint32_t eventMask_ = 0;

  bool hasModemLines_ = false;
  uint32_t modemStatus_ = 0;
  uint32_t lastPollTick_ = 0;
  uint32_t modemPollPeriod_ = 10;
  uint32_t pollCost_ = 0;

  std::unique_ptr<SerialHandOver> handOver_;
};
