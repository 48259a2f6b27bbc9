#pragma once
#include "comm/VZelTopDistributor.h"
#include "foundation/ZelUtils.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemTimeouts.h"
#include "modem/VZelTerminalLineType.h"
#include "platform/Event.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VZelCommunicationComponent;
class VZelDECTModemModeSwitcher;
class VZelDECTModemPerif_Active;
class VZelDECTModemPerif_DataMode;
class VZelDECTModemPerif_RecordDataMode;
class VZelDECTModemPerif_RecordPresent;
class VZelLanguage;

enum VZelDECTModemActivity { VZelDECTModemActivity_Off, VZelDECTModemActivity_Passive, VZelDECTModemActivity_Active };

// Codes 0 to 2 are failures, 3 to 5 diagnostic lines of growing detail.
enum VZelDECTModemError {
  VZelDECTModemError_FailedSwitchToDatamode = 0,
  VZelDECTModemError_Error4Times = 1,
  VZelDECTModemError_Nothing4Times = 2,
  VZelDECTModemError_GeneralDebugLittle = 3,
  VZelDECTModemError_GeneralDebugMany = 4,
  VZelDECTModemError_GeneralDebugDebug = 5,
};

class VZelDECTModem;
using VZelDECTModemDecodeProc =
    platform::Event<void(VZelDECTModem* Modem, VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t TheTime)>;
using VZelDECTModemErrorEvent = platform::Event<void(VZelDECTModem* Sender, VZelDECTModemError ecode, const std::string& estr)>;
using TNotifyTristateEvent = platform::Event<void(void* Sender, Tristate Value)>;
using TNotifyIntegerEvent = platform::Event<void(void* Sender, int32_t Value)>;
using TNotifyDWORDEvent = platform::Event<void(void* Sender, uint32_t Value)>;

// What a subclass puts in place of the engine's own parts; each factory gives the derived class.
struct VZelDECTModemClasses {
  std::function<std::unique_ptr<VZelDECTModemTimeouts>()> Timeouts;
  std::function<std::unique_ptr<VZelDECTModemOptions>()> Options;
  std::function<std::unique_ptr<VZelDECTModemPerif_RecordDataMode>(VZelDECTModem*)> DataMode;
};

// Drives a modem through AT command lines as nodes of the distributor tree. The peripherals add the
// commands; the engine joins them into one line under the length limit, paces the lines, follows
// the echo, classifies the answers and tells each peripheral when its command ended and how. The
// mode switchers watch every byte to know whether the modem takes commands or passes data.
class VZelDECTModem : public QObject {
  Q_OBJECT
public:
  explicit VZelDECTModem(QObject* owner = nullptr, const VZelDECTModemClasses& classes = {});
  ~VZelDECTModem() override;

  // --- properties ---
  // Message boxes of the peripherals go through the application component when the owner sets
  // this; without it a plain box is shown.
  platform::Event<int(const std::string& text, uint32_t flags)> AppInfoMessageBox;
  VZelTopDistributor* GetDistributor() const { return distributor_; }
  // Hangs the engine's node "DistrAny" under the root (nullptr detaches it).
  void SetDistributor(VZelTopDistributor* root);
  QPointer<VZelLanguage> Language;
  std::string LanguageSection = "ZelDECTModem";
  VZelDECTModemTimeouts& Timeouts() { return *timeouts_; }
  const VZelDECTModemTimeouts& Timeouts() const { return *timeouts_; }
  VZelDECTModemOptions& Options() { return *options_; }
  std::string Version = "1.1";
  VZelDECTModemActivity GetActivity() const { return activity_; }
  void SetActivity(VZelDECTModemActivity value);
  VZelDECTModemPerif_RecordPresent& Present() { return *present_; }
  VZelDECTModemPerif_RecordDataMode& DataMode() { return *dataMode_; }

  TNotifyStringEvent ChangedReadyToGoHint;
  VZelDECTModemDecodeProc OnComDecodeRecvData;
  VZelDECTModemDecodeProc OnComDecodeSendData;
  VZelTerminalProc OnComTransferData;
  VZelDECTModemErrorEvent OnError;
  TNotifyTristateEvent Changed_Present;
  TNotifyIntegerEvent Changed_DataMode;
  TNotifyDWORDEvent OnIdle;

  // --- operations ---
  // After the owner has set the properties: names the nodes, converts an older stored Version and
  // puts the full line length in force.
  void Loaded();
  // Takes the settings, links and event handlers of another engine (Source must be one, else
  // std::invalid_argument) and stops: Activity Off.
  virtual void Assign(const QObject* Source);
  void Restart();
  // Fires ChangedReadyToGoHint with the hint of the first peripheral that is not ready, or with an
  // empty text when all are.
  bool IsReadyToGo();
  template <class P> bool IsPerifReady() const
  {
    for (const auto& p : perifs_)
      if (auto* q = dynamic_cast<P*>(p.get())) return q->IsReadyForUse();
    return false;
  }
  bool LastResultOkFor(uint32_t Ms, uint32_t Now) const;
  void RaiseError(VZelDECTModemError Code, const std::string& Text);
  VZelCommunicationComponent* GetChannel() const;
  // The text of Key in LanguageSection, 8-bit in the user-interface code page; the default when
  // there is no language or no such key.
  std::string GetLanguageText(const std::string& Key, const std::u16string& Default) const;
  bool AddCommand(const std::string& Command, bool First, bool Last);
  bool SendRawNow(uint32_t Now, const std::string& Text);
  bool SendLineNow(uint32_t Now, const std::string& Text) { return SendRawNow(Now, Text + "\r"); }
  // The claimed command's answer is in: the commands still out have their own time from here.
  void ClearCommandClaim();

  // Broadcasts, also used by the peripherals.
  virtual void NotifyModemKind(uint32_t Now, bool IsGsm);
  virtual void RestartPerifs(uint32_t Now);
  virtual void ResetModes(uint32_t Now);
  // The line out got no answer in its time: nothing more is sent until the line has been quiet, and
  // an answer that comes meanwhile is still its own (Resyncing()). Then its commands are given up
  // (LineUnanswered, ResetModes).
  void LineTimedOut(uint32_t Now);
  // The line's commands are given up: a joined line's commands go one to a line from now on, and
  // each of those still out is asked alone next; a command asked alone is remembered as the one the
  // modem did not answer, and its peripheral says whether it is left out from now on.
  void LineUnanswered(uint32_t Now);
  // After a time-out the engine sends nothing until the line has been quiet (the late answer of the
  // commands that timed out is taken meanwhile as theirs).
  bool Resyncing() const { return resyncing_; }
  // The last command asked alone that the modem never answered ("+CCID"); empty when none.
  const std::string& UnansweredCommand() const { return unanswered_; }
  // The first command left unanswered that its peripheral cannot do without ("+CPIN?"): waiting
  // will not bring what it reads. Empty when none.
  const std::string& NeededUnanswered() const { return needed_; }
  virtual void NotifyModemAnswered(uint32_t Now);
  virtual bool MustWait(uint32_t Now, const VZelDECTModemPerif* Perif);

  // Asks a Yes/No question once the running poll has returned; the polls stand still until it is
  // answered. Never modal inside a poll or a received-data handler.
  void AskAfterPoll(const std::string& Text, std::function<void(bool yes)> Answer);
  bool QuestionOpen() const { return questionOpen_; }

  // Activity markers: one letter per reason the modem is busy.
  void AddMarker(char Marker);
  void RemoveMarker(char Marker);
  const std::string& Markers() const { return markers_; }

  // State the peripherals read.
  int32_t LastResult() const { return lastResult_; }
  int32_t LastResultCopy() const { return lastResultCopy_; }
  uint32_t LastResultTick() const { return lastResultTick_; }
  // When the modem's last bytes came, a line finished or not: a modem still sending is alive.
  uint32_t LastByteReceived() const { return lastByteReceived_; }
  // The last final result line as the modem sent it, without its line end ("BUSY", "NO ANSWER").
  const std::string& LastResultLine() const { return lastResultLine_; }
  const std::string& Pending() const { return pending_; }
  // The command a peripheral took and that awaits its answer; empty when none is.
  std::string ClaimedCommand() const { return claimed_ ? claimedCommand_ : std::string(); }
  // A result came as a number (V0): text results are asked for with the next line, once.
  void NumericResultTaken()
  {
    if (!v1Sent_) v1Wanted_ = true;
  }
  // A result line ended by its CR put the modem into data mode: an LF that comes next is the rest of
  // that line's end, not the call's first byte.
  void LfOfSwitchDue(bool Due) { lfOfSwitchDue_ = Due; }
  // The modem gave numeric results (V0) after it was asked for text results (V1): it cannot be read.
  bool GivesNumericResults() const { return numericAfterV1_; }
  bool Scanning() const { return scanning_; }
  int PerifCount() const { return int(perifs_.size()); }
  VZelDECTModemPerif* Perif(int index) const { return perifs_.at(size_t(index)).get(); }
  int SwitcherCount() const { return int(switchers_.size()); }
  VZelDECTModemModeSwitcher* Switcher(int index) const { return switchers_.at(size_t(index)).get(); }
  VZelDECTModemPerif_Active& PresencePerif() const { return *presencePerif_; }
  VZelDECTModemPerif_DataMode& DataModePerif() const { return *dataModePerif_; }
  VZelDistributor* AnyNode() const { return any_.get(); }
  // Child nodes by index: 0 "DistrLines", 1 "DistrData", then a subclass's own.
  int ChildNodeCount() const { return int(childNodes_.size()); }
  VZelDistributor* ChildNode(int index) const;

protected:
  // Appends a peripheral or a switcher; a new peripheral starts restarted.
  VZelDECTModemPerif* AddPerif(std::unique_ptr<VZelDECTModemPerif> perif);
  // Puts a restarted peripheral in place of the one at index (2 and up); the old one is detached.
  VZelDECTModemPerif* ReplacePerif(int index, std::unique_ptr<VZelDECTModemPerif> perif);
  void AddSwitcher(std::unique_ptr<VZelDECTModemModeSwitcher> switcher);
  VZelDistributor* AddChildNode(const char* name, TDistributorPollProc::Handler timerPoll);

  // Handlers of the child nodes; a subclass routes its own nodes (index 2 and up) first.
  virtual void ChildRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  virtual void ChildRecvPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                             std::string_view Data, bool& Processed);
  virtual void ChildRecvTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                 std::string_view Data, VZelGeneralDistributor* Lowest, bool Weak);
  virtual void ChildSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  virtual void ChildSendPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                             std::string_view Data, bool& Processed);
  virtual void ChildSendTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                 std::string_view Data, VZelGeneralDistributor* Lowest, bool Weak);
  virtual void LinesRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  virtual void DataRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  virtual void DataSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);

  virtual void AddResponseTimes(uint32_t& Budget, std::string Commands);
  // The time the modem may take for the command at the head of Commands, when no peripheral timed it.
  virtual uint32_t CommandBudget(const std::string& Commands) const;
  virtual void TickPerifs(uint32_t& Now);
  virtual void PassivePoll(uint32_t Now);
  virtual void ActivePoll(uint32_t Now);
  virtual void PollModeUnknown(uint32_t Now);
  virtual int32_t ClassifyFinalResult(const std::string& Line);
  virtual void LineReceived(uint32_t Now, const std::string& Line);
  // A line that is no echo, offered to the commands out.
  void TakeAnswerLine(uint32_t Now, const std::string& Line);
  virtual void LineSent(uint32_t Now, const std::string& Line);
  virtual void NextCommand(uint32_t Now);
  virtual void DataPoll(uint32_t Now);
  virtual void DataReceived(uint32_t Now, std::string_view Data);
  virtual void DataSent(uint32_t Now, std::string_view Data);
  virtual void VersionLoaded(int Major, int Minor) {}

  // Runs `call` for every peripheral in list order; a peripheral that throws is reported and
  // the others still run.
  void ForEachPerif(const char* what, const std::function<void(VZelDECTModemPerif&)>& call);
  // Sets the last result and its pacing copy.
  void SetLastResult(int32_t code, int32_t copy, uint32_t Now);

  void SendRaw(uint32_t Now, std::string_view Text);
  // The poll of a subclass's own node (no command lines there) is a pass of its own, with room
  // for one raw send.
  void BeginRawPass() { lineClosed_ = false; }
  // The received lines and final results of the line that is out.
  virtual void OfferLine(uint32_t Now, const std::string* Line, bool& Final, bool& Handled);
  void ReportTraffic(uint32_t Now, std::string_view Data, bool LineBreak, VZelTerminal_LineType Type);

private:
  void TimeTick(uint32_t& Now);
  void AnyTimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime);
  void LinesTimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime);
  void DataTimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime);
  void LinesRecvPoll(uint32_t Now, VZelGeneralDistributor* Sender, TChannelKey Channel, std::string_view Data,
                     bool& Processed);
  void LinesSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  int ChildIndex(const VZelGeneralDistributor* node) const;
  bool ModeUndetermined() const;

  std::unique_ptr<VZelDECTModemTimeouts> timeouts_;
  std::unique_ptr<VZelDECTModemOptions> options_;
  VZelDECTModemActivity activity_ = VZelDECTModemActivity_Passive;
  QPointer<VZelTopDistributor> distributor_;
  VZelDistributorPtr any_;
  std::vector<VZelDistributorPtr> childNodes_;
  std::unique_ptr<VZelDECTModemPerif_RecordPresent> present_;
  std::unique_ptr<VZelDECTModemPerif_RecordDataMode> dataMode_;
  std::vector<std::unique_ptr<VZelDECTModemPerif>> perifs_;
  std::vector<std::unique_ptr<VZelDECTModemModeSwitcher>> switchers_;
  VZelDECTModemPerif_Active* presencePerif_ = nullptr;
  VZelDECTModemPerif_DataMode* dataModePerif_ = nullptr;
  const TChannelKey channelFilter_ = NilChannelKey;

  // The command line of this pass.
  std::string first_, middle_, last_;
  bool firstLetter_ = false, middleLetter_ = false, lineClosed_ = false;
  // Commands sent and not settled, ";" between them.
  std::string pending_;
  int lineCommands_ = 0, sentCommands_ = 0; // commands put in the line being built, and in the line out
  std::string unanswered_;
  std::vector<std::string> suspects_; // out when a joined line hung: each goes alone next time
  std::vector<std::string> left_;     // unanswered alone and left out of every line until a restart
  std::string needed_;
  std::string claimedCommand_; // the command a peripheral took last, awaiting its result
  bool claimed_ = false;
  int claimedCount_ = 0;

  int32_t lastResult_ = -1;
  int32_t lastResultCopy_ = -1;
  uint32_t lastResultTick_ = 0;
  std::string lastResultLine_;
  int okCount_ = 0;
  int errorCount_ = 0;

  std::string markers_;
  int markerCount_ = 0;

  bool timeStepped_ = false;
  uint32_t lastTimeStep_ = 0;
  uint32_t lastLineSent_ = 0, lastLineReceived_ = 0, lastByteSent_ = 0, lastByteReceived_ = 0;
  bool scanning_ = false;
  bool questionOpen_ = false;
  bool crAlone_ = false; // the last unit received ended in a CR without its LF
  bool lfOfSwitchDue_ = false;
  // A line ending in a CR alone is taken once the modem has been quiet this long after it.
  static constexpr uint32_t kBareCrQuiet = 100;
  size_t recvSize_ = 0;   // the received bytes waiting when the lines' decoder last looked
  uint32_t recvGrew_ = 0; // when they last grew
  // Numeric results seen: "V1" goes out with the next line, once; numeric results after it mean
  // a modem that stays in V0.
  bool v1Wanted_ = false, v1Sent_ = false, numericAfterV1_ = false;
  bool BareCrLineDue(size_t n, uint32_t Now);

  // Back in step after a time-out: nothing goes out until the line has been quiet for the resync
  // bound, and the commands out stay out meanwhile, so a late answer is taken by them and by no
  // other line's; only then are they given up.
  bool resyncing_ = false;
  uint32_t timedOutAt_ = 0;
  bool lineOut_ = false;        // a command line awaits its final result
  bool lineEchoed_ = false;     // and its echo came
  bool echoOff_ = false;        // the modem answered a line it did not echo
  bool timedOutEchoed_ = false; // the line that timed out was echoed
  bool awaitEcho_ = false;      // the first line after a given-up wait: what precedes its echo is late
  // Quiet wait after a time-out: a modem that echoes shows by its echo where the next line's answer
  // begins, one that does not is given longer, since the next line's answer could not be told apart.
  static constexpr uint32_t kResyncQuiet = 2000, kResyncQuietNoEcho = 5000, kResyncByteQuiet = 300;
  static constexpr uint32_t kResyncMax = 60000; // a line that never falls quiet
  uint32_t LineBudget(const std::string& Commands, size_t LineLength);
  bool HoldForResync(uint32_t Now);
  void EndResync(uint32_t Now);
};
