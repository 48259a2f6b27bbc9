/*
 * Runs a modem's command dialogue over a tree of distributor nodes: a parent node shows the raw
 * bytes to the mode switchers, and two child nodes cut the traffic into lines (index 0) or data
 * units (index 1). In an active poll the peripherals add commands, which are joined into one AT
 * line and sent; when that line comes by on the send side its commands become pending, and a
 * peripheral claims the first. Received lines are offered to the peripherals, and a final result
 * settles the claimed command and those still pending. A line that times out passes through a
 * resync wait before its commands are given up.
 */
#include "modem/VZelDECTModem.h"

#include "comm/VZelTopDistributor.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelScanners.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModemModeSwitcher.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PostedCall.h"
#include "platform/Questions.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

namespace {

using attext::kCr;
using attext::kEsc;
using attext::kLf;

// The OK and ERROR counts stop here, far above the 3 the code tests for, so a long run cannot
// overflow them.
constexpr int kCounterCap = 100;
// A received line is offered again while peripherals end commands without a result code; a
// peripheral that keeps adding commands from its handler cannot hold the engine in that loop.
constexpr int kMaxFinalRepeats = 100;
// A buffer longer than this without a line end is claimed whole as a weak unit; otherwise it would
// grow for as long as no terminator came.
constexpr size_t kMaxUnterminated = 400;
constexpr size_t kDataUnit = 8;
constexpr uint32_t kPlus3Quiet = 500;

bool StartsWithLetter(const std::string& s)
{
  return !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Strips separators from the front only. Callers depend on it to turn a rest such as " ; " into an
// empty string, which is how they see that no command is left.
void TrimCommandSeparators(std::string& s)
{
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == ';')) ++i;
  s.erase(0, i);
}

// Leaves the separator in place, so a caller has to trim again: "+CSQ;+CREG?" becomes ";+CREG?".
void RemoveHeadCommand(std::string& s)
{
  const size_t end = s.find_first_of(" ;");
  s.erase(0, end == std::string::npos ? s.size() : end);
}

// The commands of a line, as the peripherals add them ("+CSQ;+CREG?" or "H +CLCC").
std::vector<std::string> SplitCommands(std::string s)
{
  std::vector<std::string> commands;
  // The trimmed text starts with a character that is no separator, so each round removes at least
  // one and the loop ends.
  for (TrimCommandSeparators(s); !s.empty(); TrimCommandSeparators(s)) {
    const size_t end = s.find_first_of(" ;");
    commands.push_back(s.substr(0, end));
    RemoveHeadCommand(s);
  }
  return commands;
}

bool Listed(const std::vector<std::string>& list, const std::string& command)
{
  return std::find(list.begin(), list.end(), command) != list.end();
}

bool StartsWithAt(std::string_view s)
{
  return s.size() >= 2 && std::toupper(static_cast<unsigned char>(s[0])) == 'A' &&
         std::toupper(static_cast<unsigned char>(s[1])) == 'T';
}

std::string WhatFailed(std::exception_ptr e)
{
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
  }
  return "unknown exception";
}

} // namespace

// The order counts. The records exist before the peripherals that refer to them, the data mode
// peripheral before the switchers that get it, and any_ before the child nodes hung below it. The
// lines node must be added before the data node, because a node's index is compared with the data
// mode's actual value: 0 for lines, 1 for data.
VZelDECTModem::VZelDECTModem(QObject* owner, const VZelDECTModemClasses& classes) : QObject(owner)
{
  timeouts_ = classes.Timeouts ? classes.Timeouts() : std::make_unique<VZelDECTModemTimeouts>();
  options_ = classes.Options ? classes.Options() : std::make_unique<VZelDECTModemOptions>();
  const uint32_t now = platform::TickCount();
  lastLineSent_ = lastLineReceived_ = lastByteSent_ = lastByteReceived_ = now;

  any_.reset(new VZelDistributor); // owned through any_ alone, so a pending release is never cut short
  any_->setObjectName("DistrAny");
  any_->OnTimerPoll().Set(this, [this](VZelGeneralDistributor* s, uint32_t& t) { AnyTimerPoll(s, t); });
  // While the mode is unknown the parent claims received bytes itself, in units of 100 and not
  // before that many have gathered: of 250 bytes in the buffer it claims 100.
  any_->OnAdvancedRecvDecode().Set(this, [this](VZelGeneralDistributor* s, TChannelKey ch, uint32_t&) {
    if (ch != channelFilter_ || !ModeUndetermined()) return;
    if (s->GetComBuffer(ch, VZelGeneralDistributor::DirRecv).size() >= 100) {
      s->SetClaimedLength(ch, VZelGeneralDistributor::DirRecv, 100);
      s->SetFailed(ch, VZelGeneralDistributor::DirRecv, false);
    }
  });
  // Sent bytes need no minimum: whatever is buffered goes out as one unit while the mode is
  // unknown.
  any_->OnAdvancedSendDecode().Set(this, [this](VZelGeneralDistributor* s, TChannelKey ch, uint32_t&) {
    if (ch != channelFilter_ || !ModeUndetermined()) return;
    const size_t n = s->GetComBuffer(ch, VZelGeneralDistributor::DirSend).size();
    if (n == 0) return;
    s->SetClaimedLength(ch, VZelGeneralDistributor::DirSend, int32_t(n));
    s->SetFailed(ch, VZelGeneralDistributor::DirSend, false);
  });
  any_->OnAdvancedRecvCharPoll().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t& t, uint8_t c) {
    if (ch != channelFilter_) return;
    // The byte after a switch's CR is here: an LF among it was taken with the line or by the data node.
    lfOfSwitchDue_ = false;
    // The switchers run before the stamp below, so during ReceivedChar lastByteReceived_ still
    // holds the time of the byte before this one.
    for (auto& s : switchers_) s->ReceivedChar(*dataMode_, c, t);
    lastByteReceived_ = t;
  });
  any_->OnAdvancedSendCharPoll().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t& t, uint8_t c) {
    if (ch != channelFilter_) return;
    for (auto& s : switchers_) s->SentChar(*dataMode_, c, t);
    lastByteSent_ = t;
  });
  // Reports only while the mode is unknown. Once it is known the child nodes report the traffic
  // they carry.
  any_->OnAdvancedRecvTransfer().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t& t,
                                                  std::string_view d, VZelGeneralDistributor*, bool) {
    if (ch == channelFilter_ && ModeUndetermined()) ReportTraffic(t, d, true, VZelTerminal_ltInLine);
  });
  any_->OnAdvancedSendTransfer().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t& t,
                                                  std::string_view d, VZelGeneralDistributor*, bool) {
    if (ch == channelFilter_ && ModeUndetermined()) ReportTraffic(t, d, true, VZelTerminal_ltOutLine);
  });

  lastResultTick_ = now;
  present_ = std::make_unique<VZelDECTModemPerif_RecordPresent>(this);
  dataMode_ = classes.DataMode ? classes.DataMode(this) : std::make_unique<VZelDECTModemPerif_RecordDataMode>(this);
  // Presence takes index 0 and data mode index 1. ReplacePerif refuses both, since presencePerif_
  // and dataModePerif_ point at them without owning them.
  auto presence = std::make_unique<VZelDECTModemPerif_Active>(this, *present_, Changed_Present);
  presencePerif_ = presence.get();
  perifs_.push_back(std::move(presence));
  auto dataPerif = std::make_unique<VZelDECTModemPerif_DataMode>(this, *dataMode_, Changed_DataMode);
  dataModePerif_ = dataPerif.get();
  perifs_.push_back(std::move(dataPerif));
  AddSwitcher(std::make_unique<VZelDECTModemModeSwitcher_Plus3OKrn>(*dataModePerif_));
  AddSwitcher(std::make_unique<VZelDECTModemModeSwitcher_UATXrOKrn>(*dataModePerif_));
  any_->EnableOnlyChild(nullptr);
  AddChildNode("DistrLines", [this](VZelGeneralDistributor* s, uint32_t& t) { LinesTimerPoll(s, t); });
  AddChildNode("DistrData", [this](VZelGeneralDistributor* s, uint32_t& t) { DataTimerPoll(s, t); });
  Restart();
}

// Takes things down against the order of construction: the switchers go before the data mode
// peripheral they refer to, and the child nodes before any_, their parent. The peripherals are
// detached first because the restart still calls each of them.
VZelDECTModem::~VZelDECTModem()
{
  // The last restart below must not reach handlers of objects that may be going with this one.
  OnIdle.Clear();
  ChangedReadyToGoHint.Clear();
  Changed_Present.Clear();
  Changed_DataMode.Clear();
  OnError.Clear();
  OnComTransferData.Clear();
  for (auto& p : perifs_) p->Detach();
  RestartPerifs(platform::TickCount());
  switchers_.clear();
  perifs_.clear();
  while (!childNodes_.empty()) childNodes_.pop_back();
  any_.reset();
}

// Both children share the Child handlers, which find the calling node by its index. The new node's
// index is the size of childNodes_ before the push, so with the mode known as 1 only the second
// node starts enabled.
VZelDistributor* VZelDECTModem::AddChildNode(const char* name, TDistributorPollProc::Handler timerPoll)
{
  VZelDistributorPtr node(new VZelDistributor);
  node->setObjectName(name);
  node->OnTimerPoll().Set(this, std::move(timerPoll));
  node->OnAdvancedRecvDecode().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t) {
    ChildRecvDecode(s, c, t);
  });
  node->OnAdvancedRecvPoll().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t,
                                              std::string_view d, bool& p) { ChildRecvPoll(s, c, t, d, p); });
  node->OnAdvancedRecvTransfer().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t,
                                                  std::string_view d, VZelGeneralDistributor* l, bool w) {
    ChildRecvTransfer(s, c, t, d, l, w);
  });
  node->OnAdvancedSendDecode().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t) {
    ChildSendDecode(s, c, t);
  });
  node->OnAdvancedSendPoll().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t,
                                              std::string_view d, bool& p) { ChildSendPoll(s, c, t, d, p); });
  node->OnAdvancedSendTransfer().Set(this, [this](VZelGeneralDistributor* s, TChannelKey c, uint32_t& t,
                                                  std::string_view d, VZelGeneralDistributor* l, bool w) {
    ChildSendTransfer(s, c, t, d, l, w);
  });
  node->SetDistributor(any_.get());
  // A new child starts enabled; it takes traffic only once the data mode selects it.
  for (int d : {0, 1}) node->SetDirectionEnabled(d, dataMode_->Known() && dataMode_->GetActual() == int(childNodes_.size()));
  childNodes_.push_back(std::move(node));
  return childNodes_.back().get();
}

VZelDistributor* VZelDECTModem::ChildNode(int index) const
{
  return index >= 0 && size_t(index) < childNodes_.size() ? childNodes_[size_t(index)].get() : nullptr;
}

// Gives -1 for a node not in the list; the decode and poll handlers then do nothing with the call.
int VZelDECTModem::ChildIndex(const VZelGeneralDistributor* node) const
{
  for (size_t i = 0; i < childNodes_.size(); ++i)
    if (childNodes_[i].get() == node) return int(i);
  return -1;
}

// Makes the same three calls in the same order as Restart, so a peripheral added late starts from
// the same state as the others. The engine owns it; the returned pointer holds until ReplacePerif
// puts another in its place or the engine goes.
VZelDECTModemPerif* VZelDECTModem::AddPerif(std::unique_ptr<VZelDECTModemPerif> perif)
{
  const uint32_t now = platform::TickCount();
  perif->Restart(now);
  perif->RestartDone(now);
  perif->SetStartTick(now);
  perifs_.push_back(std::move(perif));
  return perifs_.back().get();
}

// Throws for index 0 or 1, for an index past the end and for null. The new peripheral is started
// before the old one is detached, so if its restart throws, the old one stays in use. Pointers to
// the old one are dead after the return.
VZelDECTModemPerif* VZelDECTModem::ReplacePerif(int index, std::unique_ptr<VZelDECTModemPerif> perif)
{
  if (index < 2 || size_t(index) >= perifs_.size() || !perif) throw std::out_of_range("VZelDECTModem::ReplacePerif");
  const uint32_t now = platform::TickCount();
  perif->Restart(now);
  perif->RestartDone(now);
  perif->SetStartTick(now);
  perifs_[size_t(index)]->Detach();
  perifs_[size_t(index)] = std::move(perif);
  return perifs_[size_t(index)].get();
}

// Owner is set before Reset so that the switcher can already reach the engine from there.
void VZelDECTModem::AddSwitcher(std::unique_ptr<VZelDECTModemModeSwitcher> switcher)
{
  switcher->Owner = this;
  uint32_t now = platform::TickCount();
  switcher->Reset(now);
  switchers_.push_back(std::move(switcher));
}

void VZelDECTModem::SetDistributor(VZelTopDistributor* root)
{
  distributor_ = root;
  any_->SetDistributor(root);
}

// Off closes the receive direction alone; the send direction stays as it was. The timer polls read
// activity_ to choose between passive and active work.
void VZelDECTModem::SetActivity(VZelDECTModemActivity value)
{
  any_->SetDirectionEnabled(VZelGeneralDistributor::DirRecv, value != VZelDECTModemActivity_Off);
  activity_ = value;
}

// A source of the wrong type throws before anything has changed. Afterwards the activity is Off
// whatever the source had, so the caller has to switch the engine on again.
void VZelDECTModem::Assign(const QObject* Source)
{
  const auto* src = dynamic_cast<const VZelDECTModem*>(Source);
  if (!src) throw std::invalid_argument("Cannot assign non-VZelDECTModem to VZelDECTModem.");
  SetActivity(VZelDECTModemActivity_Off);
  AppInfoMessageBox = src->AppInfoMessageBox;
  SetDistributor(src->GetDistributor());
  Language = src->Language;
  LanguageSection = src->LanguageSection;
  // The peripherals' part: the records the engine owns.
  present_->Assign(*src->present_);
  ChangedReadyToGoHint = src->ChangedReadyToGoHint;
  Changed_DataMode = src->Changed_DataMode;
  Changed_Present = src->Changed_Present;
  OnComDecodeRecvData = src->OnComDecodeRecvData;
  OnComDecodeSendData = src->OnComDecodeSendData;
  OnComTransferData = src->OnComTransferData;
  OnError = src->OnError;
  OnIdle = src->OnIdle;
}

void VZelDECTModem::Loaded()
{
  const std::string name = objectName().toStdString();
  any_->setObjectName(QString::fromStdString(name + "_DistrAny"));
  for (auto& node : childNodes_) {
    const std::string own = node->objectName().toStdString();
    // Drops an earlier prefix before adding the present one, so a second call does not stack them:
    // with the name "M", "DistrLines" becomes "M_DistrLines" and then stays so.
    const size_t cut = own.rfind('_');
    node->setObjectName(QString::fromStdString(name + "_" + (cut == std::string::npos ? own : own.substr(cut + 1))));
  }
  int pos = 0;
  const int major = NextInteger(pos, Version, 0, true);
  int minor = 0;
  if (MatchStrAt(pos, Version, ".", true)) minor = NextInteger(pos, Version, 0, true);
  // Has to see the numbers that were loaded, so it runs before Version is overwritten. A text with
  // no dot after the major number is passed on with minor 0.
  VersionLoaded(major, minor);
  Version = "1.1";
  ForEachPerif("AfterLoad", [](VZelDECTModemPerif& p) { p.AfterLoad(); });
  options_->CurrentLimit = options_->MaxCommandLength;
}

// Also forgets what was learned about single commands: the suspects, those left out and the needed
// one. RestartPerifs alone keeps these lists, so a command given up stays given up until this full
// restart.
void VZelDECTModem::Restart()
{
  const uint32_t now = platform::TickCount();
  v1Wanted_ = v1Sent_ = numericAfterV1_ = false;
  unanswered_.clear();
  needed_.clear();
  suspects_.clear();
  left_.clear();
  RestartPerifs(now);
  ForEachPerif("SetStartTick", [now](VZelDECTModemPerif& p) { p.SetStartTick(now); });
  dataMode_->SetBypass(false);
}

// Stops at the first peripheral that is not ready and reports its hint; later ones are not asked.
// The event fires on each call, with an empty text when all are ready, and not just on a change.
bool VZelDECTModem::IsReadyToGo()
{
  for (auto& p : perifs_) {
    if (!p->IsReady()) {
      ChangedReadyToGoHint(this, p->GetHint());
      return false;
    }
  }
  ChangedReadyToGoHint(this, std::string());
  return true;
}

// Only the first switcher of this type is asked: it must be idle, have succeeded, and have done so
// at least Ms ago. Without such a switcher the answer is false.
bool VZelDECTModem::LastResultOkFor(uint32_t Ms, uint32_t Now) const
{
  for (const auto& s : switchers_)
    if (auto* u = dynamic_cast<const VZelDECTModemModeSwitcher_UATXrOKrn*>(s.get()))
      return u->ExprPointer() == VZelDECTModemModeSwitcher_UATXrOKrn::psIdle && u->Success() && TimeoutElapsed(u->Stamp(), Ms, Now);
  return false;
}

void VZelDECTModem::RaiseError(VZelDECTModemError Code, const std::string& Text) { OnError(this, Code, Text); }

VZelCommunicationComponent* VZelDECTModem::GetChannel() const
{
  return distributor_ ? distributor_->ComHandler() : nullptr;
}

std::string VZelDECTModem::GetLanguageText(const std::string& Key, const std::u16string& Default) const
{
  const std::string fallback = VZelLanguage::WideToStr(Default, -1);
  if (!Language) return fallback;
  return Language->GetText(LanguageSection, Key, fallback);
}

// Puts the question off until after the poll that asks it. Until it is answered, questionOpen_
// keeps the three timer polls from working. A second question asked meanwhile is dropped, and its
// Answer is not called.
void VZelDECTModem::AskAfterPoll(const std::string& Text, std::function<void(bool yes)> Answer)
{
  if (questionOpen_) return;
  questionOpen_ = true;
  platform::AskLater(this, [this, Text, Answer = std::move(Answer)] {
    int result;
    try {
      result = AppInfoMessageBox ? AppInfoMessageBox(Text, platform::MB_YESNO | platform::MB_ICONQUESTION)
                                 : platform::MessageBox(Text, GetLanguageText("ErrorCaption", u"Error"),
                                                        platform::MB_YESNO | platform::MB_ICONQUESTION);
    } catch (...) {
      // Without this a message box that throws would leave the flag set and the timer polls
      // stopped for good.
      questionOpen_ = false;
      throw;
    }
    // Cleared before Answer runs, so that Answer can itself put the next question.
    questionOpen_ = false;
    Answer(result == platform::IDYES);
  });
}

// The same marker may be added more than once, and each one needs its own removal: after two
// additions of 'a', OnIdle waits for two removals.
void VZelDECTModem::AddMarker(char Marker)
{
  markers_.push_back(Marker);
  ++markerCount_;
}

void VZelDECTModem::RemoveMarker(char Marker)
{
  // Only a marker that was added counts down, so OnIdle fires once when the last one goes.
  const size_t at = markers_.find(Marker);
  if (at == std::string::npos) return;
  markers_.erase(at, 1);
  if (markerCount_ > 0 && --markerCount_ == 0 && OnIdle) OnIdle(this, any_->LastTime());
}

// --- broadcasts ---

void VZelDECTModem::ForEachPerif(const char* what, const std::function<void(VZelDECTModemPerif&)>& call)
{
  // Goes by index and reads the size anew each round, so a handler may add a peripheral during the
  // broadcast; it is reached in the same broadcast.
  for (size_t i = 0; i < perifs_.size(); ++i) {
    // The try is inside the loop: one peripheral that throws is reported, and those after it still
    // get the call.
    try {
      call(*perifs_[i]);
    } catch (...) {
      const std::string text =
          std::string("VZelDECTModem: peripheral ") + std::to_string(i) + " failed in " + what + ": " + WhatFailed(std::current_exception());
      DebugNote(text);
      RaiseError(VZelDECTModemError_GeneralDebugLittle, text);
    }
  }
}

void VZelDECTModem::NotifyModemKind(uint32_t Now, bool IsGsm)
{
  ForEachPerif("ModemKindKnown", [&](VZelDECTModemPerif& p) { p.ModemKindKnown(Now, IsGsm); });
}

void VZelDECTModem::RestartPerifs(uint32_t Now)
{
  // Nothing sent before counts as out: no old command takes an answer after the restart.
  first_.clear();
  middle_.clear();
  last_.clear();
  lineClosed_ = false;
  lineCommands_ = sentCommands_ = 0;
  pending_.clear();
  claimed_ = false;
  claimedCount_ = 0;
  claimedCommand_.clear();
  resyncing_ = false;
  lineOut_ = lineEchoed_ = echoOff_ = awaitEcho_ = timedOutEchoed_ = false;
  ForEachPerif("Restart", [&](VZelDECTModemPerif& p) { p.Restart(Now); });
  // A second round, so that in RestartDone a peripheral finds the others already restarted.
  ForEachPerif("RestartDone", [&](VZelDECTModemPerif& p) { p.RestartDone(Now); });
}

// Unlike RestartPerifs, this leaves the commands being gathered for the next line alone and sends
// Stop instead of Restart.
void VZelDECTModem::ResetModes(uint32_t Now)
{
  // The commands of a line that got no answer are given up: a late or next answer is never theirs.
  pending_.clear();
  claimed_ = false;
  claimedCount_ = 0;
  uint32_t t = Now;
  for (auto& s : switchers_) s->Reset(t);
  ForEachPerif("Stop", [&](VZelDECTModemPerif& p) { p.Stop(Now); });
}

// Only opens the wait. The commands stay pending until EndResync, so a late answer can still reach
// the peripheral that asked.
void VZelDECTModem::LineTimedOut(uint32_t Now)
{
  resyncing_ = true;
  timedOutAt_ = Now;
  // The line after a wait never showed its echo: the modem no longer echoes, and nothing more is
  // dropped for want of one.
  if (awaitEcho_) echoOff_ = true;
  awaitEcho_ = false;
  // Kept apart because LineSent clears lineEchoed_ for the new line before it calls EndResync,
  // which still has to know about the old one.
  timedOutEchoed_ = lineEchoed_;
  lineOut_ = false;
}

// True while sending has to wait. The wait ends at kResyncMax at the latest, or sooner once enough
// time has passed both since the time-out and since the last received byte. Bytes that keep
// trickling in therefore prolong it, but not past the maximum. A modem that does not echo has a
// quiet time of its own, since no echo can part its late answer from the next one.
bool VZelDECTModem::HoldForResync(uint32_t Now)
{
  if (!resyncing_) return false;
  const uint32_t quiet = echoOff_ ? kResyncQuietNoEcho : kResyncQuiet;
  const bool over = TimeoutElapsed(timedOutAt_, kResyncMax, Now);
  if (!over && (!TimeoutElapsed(timedOutAt_, quiet, Now) || !TimeoutElapsed(lastByteReceived_, kResyncByteQuiet, Now)))
    return true;
  EndResync(Now);
  return false;
}

void VZelDECTModem::EndResync(uint32_t Now)
{
  // No late answer settled the line: its commands are given up.
  resyncing_ = false;
  // A line the modem echoed shows it takes commands; of one it did not echo the switchers judge
  // whether the mode is still known.
  uint32_t t = Now;
  if (!timedOutEchoed_)
    for (auto& s : switchers_) s->Tick(*dataMode_, t, *timeouts_);
  // Must come before ResetModes, which clears the pending text and the claim that this call reads.
  LineUnanswered(Now);
  ResetModes(Now);
  presencePerif_->LineGivenUp();
  // An answer that still comes precedes the next line's echo, when the modem echoed the line that
  // timed out: it is dropped.
  awaitEcho_ = !echoOff_ && timedOutEchoed_;
}

// Settles the commands of a line given up. A joined line only yields suspects; a single command is
// put to the peripherals for a verdict. AskAgain changes nothing, while the other verdicts enter
// the command in left_, after which AddCommand accepts it without sending it.
void VZelDECTModem::LineUnanswered(uint32_t Now)
{
  std::vector<std::string> out = SplitCommands(pending_);
  // NextCommand has already cut the claimed command off pending_, so it is put back in front.
  if (claimed_ && !claimedCommand_.empty()) out.insert(out.begin(), claimedCommand_);
  if (out.empty()) return; // a bare "AT": no command to name
  // Counts the commands the line was sent with, not those left. If "+CSQ;+CREG?" got an answer to
  // the first only, out holds one entry but the count is 2, so +CREG? becomes a suspect and is not
  // yet given up.
  if (sentCommands_ > 1) {
    // Which command hung is not known: each is asked on a line of its own from now on, and those
    // still out go alone even once lines are joined again.
    okCount_ = errorCount_ = 0;
    // With a limit of 0 AddCommand refuses a second command on a line. As both counts start again,
    // joining returns after three OKs, or after one OK and one ERROR in either order.
    options_->CurrentLimit = 0;
    for (const std::string& c : out)
      if (!Listed(suspects_, c)) suspects_.push_back(c);
    return;
  }
  unanswered_ = out.front();
  RaiseError(VZelDECTModemError_GeneralDebugLittle, "no answer to " + unanswered_);
  VZelUnansweredVerdict verdict = VZelUnansweredVerdict::AskAgain;
  ForEachPerif("CommandUnanswered", [&](VZelDECTModemPerif& p) { p.CommandUnanswered(Now, verdict); });
  if (verdict == VZelUnansweredVerdict::AsRefused) {
    // Its peripheral hears ERROR, as from the modem, and no error pause follows.
    SetLastResult(4, 0, Now);
    bool final = false, handled = false;
    ForEachPerif("LineReceived", [&](VZelDECTModemPerif& p) {
      if (&p != presencePerif_ && &p != dataModePerif_) p.LineReceived(Now, nullptr, final, handled);
    });
    verdict = VZelUnansweredVerdict::GoOnWithout;
  }
  if (verdict == VZelUnansweredVerdict::AskAgain) return;
  left_.push_back(unanswered_);
  // The first needed command is kept; a later one is entered in left_ but does not replace it.
  if (verdict == VZelUnansweredVerdict::Needed && needed_.empty()) needed_ = unanswered_;
}

void VZelDECTModem::NotifyModemAnswered(uint32_t Now)
{
  ForEachPerif("ModemAnswered", [&](VZelDECTModemPerif& p) { p.ModemAnswered(Now); });
}

void VZelDECTModem::PollModeUnknown(uint32_t Now)
{
  lineClosed_ = false; // each poll is a pass of its own
  ForEachPerif("ModeUnknownPoll", [&](VZelDECTModemPerif& p) { p.ModeUnknownPoll(Now); });
}

void VZelDECTModem::TickPerifs(uint32_t& Now)
{
  ForEachPerif("Tick", [&](VZelDECTModemPerif& p) { p.Tick(Now); });
}

void VZelDECTModem::PassivePoll(uint32_t Now)
{
  ForEachPerif("PassivePoll", [&](VZelDECTModemPerif& p) { p.PassivePoll(Now); });
}

void VZelDECTModem::DataPoll(uint32_t Now)
{
  // Without this, one SendRawNow in a data poll would bar those in later polls, since it closes
  // the line.
  lineClosed_ = false;
  ForEachPerif("DataPoll", [&](VZelDECTModemPerif& p) { p.DataPoll(Now); });
}

void VZelDECTModem::DataReceived(uint32_t Now, std::string_view Data)
{
  ForEachPerif("DataReceived", [&](VZelDECTModemPerif& p) { p.DataReceived(Now, Data); });
}

void VZelDECTModem::DataSent(uint32_t Now, std::string_view Data)
{
  ForEachPerif("DataSent", [&](VZelDECTModemPerif& p) { p.DataSent(Now, Data); });
}

void VZelDECTModem::OfferLine(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  ForEachPerif("LineReceived", [&](VZelDECTModemPerif& p) { p.LineReceived(Now, Line, Final, Handled); });
}

// Tells a peripheral to hold back while the pause after the last result runs or another peripheral
// is busy. Results 0, -1 and -2 take the response pause, 4 the error pause, and 9 has none. Perif
// is left out of the scan so that its own wait does not block it; null asks them all.
bool VZelDECTModem::MustWait(uint32_t Now, const VZelDECTModemPerif* Perif)
{
  uint32_t pause = 0;
  bool hasPause = true;
  if (lastResultCopy_ == 0 || lastResultCopy_ == -1 || lastResultCopy_ == -2) pause = timeouts_->AfterResponse;
  else if (lastResultCopy_ == 4) pause = timeouts_->AfterError;
  else hasPause = false;
  if (hasPause && !TimeoutElapsed(lastResultTick_, pause, Now)) return true;
  // Set while the peripherals are being asked and cleared on each way out, a throw from IsBusy
  // included.
  scanning_ = true;
  try {
    for (auto& p : perifs_) {
      if (p.get() == Perif) continue;
      if (p->IsBusy()) {
        scanning_ = false;
        return true;
      }
    }
  } catch (...) {
    scanning_ = false;
    throw;
  }
  scanning_ = false;
  return false;
}

// --- time ---

bool VZelDECTModem::ModeUndetermined() const { return !dataMode_->Known(); }

void VZelDECTModem::TimeTick(uint32_t& Now)
{
  // Both the parent and the lines node step the time, so a second call with the same tick value
  // returns here. The flag covers the first call, when lastTimeStep_ holds no time yet.
  if (timeStepped_ && Now == lastTimeStep_) return;
  timeStepped_ = true;
  lastTimeStep_ = Now;
  for (auto& s : switchers_) s->Tick(*dataMode_, Now, *timeouts_);
  TickPerifs(Now);
}

void VZelDECTModem::AnyTimerPoll(VZelGeneralDistributor*, uint32_t& TheTime)
{
  if (questionOpen_) return;
  TimeTick(TheTime);
  if (activity_ == VZelDECTModemActivity_Active && ModeUndetermined()) PollModeUnknown(TheTime);
}

void VZelDECTModem::LinesTimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime)
{
  if (questionOpen_ || !Sender->GetDirectionEnabled(VZelGeneralDistributor::DirRecv)) return;
  TimeTick(TheTime);
  // Bypass holds back the polls that may send commands, but the time step above has run, so
  // switchers and peripherals still see time pass.
  if (dataMode_->GetBypass()) return;
  if (activity_ == VZelDECTModemActivity_Passive) PassivePoll(TheTime);
  else if (activity_ == VZelDECTModemActivity_Active) ActivePoll(TheTime);
}

void VZelDECTModem::DataTimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime)
{
  if (questionOpen_ || !Sender->GetDirectionEnabled(VZelGeneralDistributor::DirRecv)) return;
  if (dataMode_->GetBypass() || activity_ != VZelDECTModemActivity_Active) return;
  DataPoll(TheTime);
}

// --- command lines ---

bool VZelDECTModem::AddCommand(const std::string& Command, bool First, bool Last)
{
  // False means the command was not taken in this pass, and the peripheral has to offer it again
  // in a later one.
  if (lineClosed_) return false;
  // Never answered alone: the peripheral goes on as if it had gone out.
  if (Listed(left_, Command)) return true;
  const int parts = !first_.empty() + !middle_.empty() + !last_.empty();
  // Out when a joined line hung: alone on its line, so its silence is its own.
  if (Listed(suspects_, Command)) {
    if (parts > 0) return false;
    First = Last = true;
  }
  if (parts > 0) {
    // The length already gathered, with one separator between parts; the test adds one more for
    // the new command. With "+CSQ" present (4) and "+CREG?" offered (6) the sum is 11, so a limit
    // of 11 refuses it and 12 takes it. The first command of a line is not measured at all.
    const size_t present = first_.size() + middle_.size() + last_.size() + size_t(parts - 1);
    if (int64_t(Command.size() + present + 1) >= int64_t(options_->CurrentLimit)) return false;
  }
  // First asks for the head of the line and Last for its end, and each place holds one command.
  // Both together ask for a line of its own, which needs an empty line and then closes it.
  if (First && !first_.empty()) return false;
  if (First && Last && parts > 0) return false;
  if (!First && Last && !last_.empty()) return false;
  ++lineCommands_;
  if (First && Last) {
    middle_ = Command;
    middleLetter_ = StartsWithLetter(Command);
    lineClosed_ = true;
  } else if (First) {
    first_ = Command;
    firstLetter_ = StartsWithLetter(Command);
  } else if (Last) {
    last_ = Command;
  } else {
    // The separator depends on the command before it: a blank after one that starts with a letter,
    // a semicolon after others. "H" then "+CLCC" gives "H +CLCC"; "+CSQ" then "+CREG?" gives
    // "+CSQ;+CREG?".
    middle_ = middle_.empty() ? Command : middle_ + (middleLetter_ ? " " : ";") + Command;
    middleLetter_ = StartsWithLetter(Command);
  }
  return true;
}

bool VZelDECTModem::SendRawNow(uint32_t Now, const std::string& Text)
{
  // One line per pass: a second one would follow the first without the modem's answer.
  if (lineClosed_ || !first_.empty() || !middle_.empty() || !last_.empty()) return false;
  // Raw text counts as a single command, so LineUnanswered takes a silence as that command's own.
  sentCommands_ = 1;
  SendRaw(Now, Text);
  lineClosed_ = true;
  return true;
}

// Without a distributor the text is dropped, though the time of sending is still noted.
void VZelDECTModem::SendRaw(uint32_t Now, std::string_view Text)
{
  lastLineSent_ = Now;
  if (!distributor_) return;
  uint32_t t = Now;
  distributor_->SendComData(t, Text);
}

void VZelDECTModem::ActivePoll(uint32_t Now)
{
  lineClosed_ = false;
  if (HoldForResync(Now)) {
    // A modem found lost is restarted all the same.
    presencePerif_->ActivePoll(Now);
    return;
  }
  // A modem answering in numbers is set to text results with the next line.
  if (v1Wanted_ && !MustWait(Now, nullptr) && AddCommand("V1", true, false)) {
    v1Wanted_ = false;
    v1Sent_ = true;
  }
  ForEachPerif("ActivePoll", [&](VZelDECTModemPerif& p) { p.ActivePoll(Now); });
  // Built from the back, each separator chosen by the part in front of it: first "H", middle
  // "+CSQ" and last "+CREG?" become "ATH +CSQ;+CREG?" and a CR.
  std::string line = last_;
  if (!middle_.empty()) line = line.empty() ? middle_ : middle_ + (middleLetter_ ? " " : ";") + line;
  if (!first_.empty()) line = line.empty() ? first_ : first_ + (firstLetter_ ? " " : ";") + line;
  first_.clear();
  middle_.clear();
  last_.clear();
  if (!line.empty()) {
    // Set only when a line goes out, so a pass that adds nothing keeps the count of the line still
    // waiting for its answer.
    sentCommands_ = lineCommands_;
    SendRaw(Now, "AT" + line + "\r");
  }
  lineCommands_ = 0;
}

// Each peripheral may cut the commands it knows off the text and add their time. When a whole
// round changes nothing, the head command gets the default time and is cut here, so the loop moves
// on even with commands nobody knows.
void VZelDECTModem::AddResponseTimes(uint32_t& Budget, std::string Commands)
{
  TrimCommandSeparators(Commands);
  while (!Commands.empty()) {
    const std::string before = Commands;
    ForEachPerif("AddResponseTime", [&](VZelDECTModemPerif& p) { p.AddResponseTime(Budget, Commands); });
    TrimCommandSeparators(Commands);
    if (Commands == before) {
      Budget += CommandBudget(Commands);
      RemoveHeadCommand(Commands);
      TrimCommandSeparators(Commands);
    }
  }
}

uint32_t VZelDECTModem::CommandBudget(const std::string&) const { return timeouts_->RawAfterCommand(); }

// Two ticks for each character plus the commands' times, less one RawAfterCommand. "AT+CSQ" with
// its CR has 7 characters, so a command timed with that default alone comes to 14.
uint32_t VZelDECTModem::LineBudget(const std::string& Commands, size_t LineLength)
{
  uint32_t budget = uint32_t(2 * LineLength);
  AddResponseTimes(budget, Commands);
  budget -= timeouts_->RawAfterCommand();
  // The subtraction above is unsigned, and a sum below RawAfterCommand wraps to a huge number. A
  // bare "AT" with its CR gives 6; were RawAfterCommand 1000, the wrapped value would fail this
  // test and 1000 be used instead.
  return budget <= 0x7FFFFFFFu ? budget : timeouts_->RawAfterCommand();
}

// Sees what the lines node cuts from the sent bytes and makes an AT line's commands pending.
// EndResync has to come before pending_ is set, since it clears that text; after it, the new
// line's first command is claimed at once.
void VZelDECTModem::LineSent(uint32_t Now, const std::string& Line)
{
  claimedCount_ = 0;
  if (StartsWithAt(Line) && Line.back() == kCr) {
    // Drops "AT" in front and the CR behind: "AT+CSQ" and CR is 7 characters, and the 4 from index
    // 2 are "+CSQ".
    const std::string commands = Line.substr(2, Line.size() - 3);
    timeouts_->ExtraResponseTime = LineBudget(commands, Line.size());
    lineOut_ = true;
    lineEchoed_ = false;
    // A line sent by anyone in the wait after a time-out ends it: what follows is this line's.
    if (resyncing_) EndResync(Now);
    // A new line's answers are its own: nothing still pending from an earlier line is carried on.
    pending_ = commands;
    // Going out alone settles a suspect either way: it is answered, or its silence is judged as
    // its own.
    if (const std::vector<std::string> out = SplitCommands(commands); out.size() == 1) std::erase(suspects_, out.front());
    claimed_ = false;
    NextCommand(Now);
    return;
  }
  if (claimed_ && pending_.empty()) claimed_ = false;
  // Text that is no AT line leaves the pending commands as they are and goes to the peripherals as
  // raw text.
  ForEachPerif("RawLineSent", [&](VZelDECTModemPerif& p) { p.RawLineSent(Now, Line); });
}

// Shows the pending text to the peripherals, which claim a command by cutting it off the front. If
// none does, the head command is dropped without a claim and the rest stays pending.
void VZelDECTModem::NextCommand(uint32_t Now)
{
  std::string s = pending_;
  TrimCommandSeparators(s);
  if (s.empty()) {
    pending_.clear();
    return;
  }
  const std::string before = s;
  std::string rest = s;
  ForEachPerif("TakeCommand", [&](VZelDECTModemPerif& p) {
    p.TakeCommand(Now, s);
    // The text is restored after each cut, so each peripheral sees it whole. If several cut it,
    // the last one decides what is left.
    if (s != before) {
      rest = s;
      s = before;
    }
  });
  TrimCommandSeparators(rest);
  if (rest == before) {
    RemoveHeadCommand(rest);
  } else {
    claimed_ = true;
    // The modem answers a line's commands in turn: the time left is that of the commands still out,
    // counted from the answer of the one before (the presence test's stamp).
    if (++claimedCount_ > 1) timeouts_->ExtraResponseTime = LineBudget(before, 0);
    // The claimed command is what was cut off the front: "+CSQ;+CREG?" is 11 characters and the
    // rest "+CREG?" is 6, so 5 remain, "+CSQ;", and the loop below takes off the separator.
    claimedCommand_ = before.substr(0, before.size() > rest.size() ? before.size() - rest.size() : 0);
    while (!claimedCommand_.empty() && (claimedCommand_.back() == ' ' || claimedCommand_.back() == ';'))
      claimedCommand_.pop_back();
  }
  pending_ = rest;
}

// Frees the line for the next pending command, which NextCommand claims when a line arrives. The
// time is counted anew for the commands left, with length 0 because the line has already been
// sent.
void VZelDECTModem::ClearCommandClaim()
{
  claimed_ = false;
  if (!pending_.empty()) timeouts_->ExtraResponseTime = LineBudget(pending_, 0);
}

// The code says what the result was, the copy which pause MustWait takes. They differ where a
// failure should not cost the error pause, as in 4 with copy 0.
void VZelDECTModem::SetLastResult(int32_t code, int32_t copy, uint32_t Now)
{
  lastResult_ = code;
  lastResultCopy_ = copy;
  lastResultTick_ = Now;
}

// Compares whole lines, letter case and CR LF included: "OK" with its line end is 0, while "ok" or
// an "OK" without the end is -1, an information line.
int32_t VZelDECTModem::ClassifyFinalResult(const std::string& Line)
{
  if (Line == "OK\r\n") return 0;
  if (Line == "ERROR\r\n") return 4;
  if (Line == "WAIT\r\n") return 9;
  return -1;
}

void VZelDECTModem::LineReceived(uint32_t Now, const std::string& Line)
{
  // The echo of a line: it names the commands out, should nobody have sent them through the engine.
  if (StartsWithAt(Line)) {
    size_t end = std::string::npos;
    if (Line.size() >= 5 && Line.compare(Line.size() - 3, 3, "\r\r\n") == 0) end = Line.size() - 3;
    else if (Line.size() >= 4 && Line.compare(Line.size() - 2, 2, "\r\n") == 0) end = Line.size() - 2;
    if (end != std::string::npos) {
      // The echo of "AT+CSQ" ending in CR CR LF has 9 characters, so end is 6 and the text "+CSQ".
      const std::string text = Line.substr(2, end - 2);
      lineEchoed_ = lineOut_;
      awaitEcho_ = false;
      if (resyncing_) return; // the timed-out line's own echo, come late
      // Once a command is claimed, pending_ lacks it and differs from the echo; copying the echo
      // then would queue that command a second time.
      if (!claimed_ && pending_ != text) pending_ = text;
      return;
    }
  }
  if (awaitEcho_ && lineOut_) {
    // Before the echo of the line out: the end of an answer given up, which no command takes. The
    // line out is timed from these bytes.
    RaiseError(VZelDECTModemError_GeneralDebugLittle, "late answer dropped: " + Line.substr(0, Line.find_last_not_of("\r\n") + 1));
    presencePerif_->AnswerArriving();
    return;
  }
  TakeAnswerLine(Now, Line);
  // An information line alone does not end the wait: it takes a final result, with nothing claimed
  // or pending any more.
  if (resyncing_ && !claimed_ && pending_.empty() && lastResult_ != -1) {
    // The late answer settled the line: its commands are answered after all.
    resyncing_ = false;
    RaiseError(VZelDECTModemError_GeneralDebugLittle, "late answer taken");
  }
}

// Handles three cases: an information line goes to the claimed command, an OK to each command
// still out, and other results to the claimed command or, on a joined line, to the peripherals as
// a joint failure.
void VZelDECTModem::TakeAnswerLine(uint32_t Now, const std::string& Line)
{
  const int32_t code = ClassifyFinalResult(Line);
  SetLastResult(code, code, Now);
  if (code != -1) lastResultLine_ = Line.substr(0, Line.find_last_not_of("\r\n") + 1);
  // WAIT (9) is left out because it does not finish the line, which stays out until another result
  // comes.
  if (code != -1 && code != 9 && lineOut_) {
    // A line answered without its echo: the modem does not echo.
    echoOff_ = !lineEchoed_;
    lineOut_ = false;
  }
  bool final = false, handled = false;

  if (code == -1) {
    // A peripheral sets final when its command ends without a result of its own. It is then given
    // an OK made here, the next command is claimed, and the same line is offered again. So if a
    // set command is claimed and the line answers the query after it, the second round delivers it
    // to that query.
    for (int round = 0;; ++round) {
      if (round == kMaxFinalRepeats) {
        DebugNote("VZelDECTModem: a line kept ending commands: " + Line);
        break;
      }
      final = false;
      handled = false;
      if (!claimed_) NextCommand(Now);
      OfferLine(Now, &Line, final, handled);
      if (!final) break;
      claimed_ = false;
      // With no command left behind it, the last one gets its result from the modem, so none is
      // made up.
      if (pending_.empty()) break;
      lastResult_ = 0;
      OfferLine(Now, nullptr, final, handled);
      NextCommand(Now);
      // Back to -1 before the next round, since the line being offered is still an information
      // line.
      lastResult_ = -1;
    }
    return;
  }

  if (code == 0) {
    if (okCount_ < kCounterCap) ++okCount_;
    if (okCount_ >= 3 || errorCount_ > 0) options_->CurrentLimit = options_->MaxCommandLength;
    int round = 0;
    // One OK covers all commands still out. With one claimed and one pending the loop runs twice:
    // the first hears the OK, then the second is claimed and hears it too.
    do {
      if (++round > kMaxFinalRepeats) {
        DebugNote("VZelDECTModem: commands kept coming after OK");
        pending_.clear();
        break;
      }
      if (!claimed_) NextCommand(Now);
      OfferLine(Now, nullptr, final, handled);
      claimed_ = false;
    } while (!pending_.empty());
    return;
  }

  if (lastResultCopy_ == 4) {
    if (errorCount_ < kCounterCap) ++errorCount_;
    if (okCount_ > 0) options_->CurrentLimit = options_->MaxCommandLength;
  }
  // Takes the failed command off the pending text if nobody had claimed it, so that what remains
  // below is only what followed it on the line.
  if (!claimed_) NextCommand(Now);
  claimed_ = false;
  if (!pending_.empty()) {
    // A joined line failed and nothing tells at which command: every peripheral repeats its own.
    okCount_ = errorCount_ = 0;
    pending_.clear();
    // The code -2 marks the joint failure, on which VZelAwaitingPerif drops its wait so that the
    // command is asked again. If no peripheral handles it, the limit of 0 below puts each command
    // on a line of its own.
    SetLastResult(-2, 0, Now);
    OfferLine(Now, &Line, final, handled);
    if (!handled) options_->CurrentLimit = 0;
    return;
  }
  OfferLine(Now, nullptr, final, handled);
  // An ERROR that a peripheral has dealt with costs only the response pause.
  if (lastResultCopy_ == 4 && handled) lastResultCopy_ = 0;
}

// --- distributor handlers ---

void VZelDECTModem::ReportTraffic(uint32_t Now, std::string_view Data, bool LineBreak, VZelTerminal_LineType Type)
{
  OnComTransferData(this, Now, Data, LineBreak, Type);
}

void VZelDECTModem::ChildRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  if (Channel != channelFilter_) return;
  const int i = ChildIndex(Sender);
  if (i == 0) LinesRecvDecode(Sender, Channel, TheTime);
  else if (i == 1) DataRecvDecode(Sender, Channel, TheTime);
}

void VZelDECTModem::ChildRecvPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, bool& Processed)
{
  if (Channel != channelFilter_) return;
  const int i = ChildIndex(Sender);
  if (i == 0) {
    LinesRecvPoll(TheTime, Sender, Channel, Data, Processed);
  } else if (i == 1) {
    DataReceived(TheTime, Data);
    Processed = true;
  }
}

void VZelDECTModem::ChildRecvTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                      std::string_view Data, VZelGeneralDistributor* Lowest, bool Weak)
{
  if (Channel != channelFilter_) return;
  // Traffic of the data node is shown as binary unless the lines node is the lowest one, in which
  // case it counts as text.
  if (ChildIndex(Sender) == 1 && Lowest != ChildNode(0)) ReportTraffic(TheTime, Data, Lowest != nullptr, VZelTerminal_ltInBin);
  else ReportTraffic(TheTime, Data, Lowest != nullptr, VZelTerminal_ltInLine);
}

void VZelDECTModem::ChildSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  if (Channel != channelFilter_) return;
  const int i = ChildIndex(Sender);
  if (i == 0) LinesSendDecode(Sender, Channel, TheTime);
  else if (i == 1) DataSendDecode(Sender, Channel, TheTime);
}

void VZelDECTModem::ChildSendPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, bool& Processed)
{
  if (Channel != channelFilter_) return;
  const int i = ChildIndex(Sender);
  if (i == 0) LineSent(TheTime, std::string(Data));
  else if (i == 1) DataSent(TheTime, Data);
  else return;
  Processed = true;
}

void VZelDECTModem::ChildSendTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                                      std::string_view Data, VZelGeneralDistributor* Lowest, bool Weak)
{
  if (Channel != channelFilter_) return;
  if (ChildIndex(Sender) == 1) ReportTraffic(TheTime, Data, Lowest != nullptr, VZelTerminal_ltOutBin);
  else ReportTraffic(TheTime, Data, !Weak, VZelTerminal_ltOutLine);
}

namespace {

// A weak claim marks the unit as failed, and LinesRecvPoll passes over such units. Bytes can so be
// set apart without being read as an answer line.
void Claim(VZelGeneralDistributor* node, TChannelKey channel, int direction, size_t length, bool strong)
{
  node->SetClaimedLength(channel, direction, int32_t(length));
  node->SetFailed(channel, direction, !strong);
}

} // namespace

// Claims the first complete unit at the front of the buffer; returning without a claim means
// waiting for more bytes. The short special forms are tested before the scan, which would not see
// the prompt as complete.
void VZelDECTModem::LinesRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  const int dir = VZelGeneralDistributor::DirRecv;
  const std::string& d = Sender->GetComBuffer(Channel, dir);
  const size_t n = d.size();
  if (n == 0) return;
  if (n == 1 && d[0] == kCr) return Claim(Sender, Channel, dir, 1, true);
  // An LF first ends no line of its own: it is the rest of a CR LF whose CR went as a line, or the
  // start of a line of a modem that ends its lines in LF alone.
  if (d[0] == kLf) return Claim(Sender, Channel, dir, 1, false);
  // The prompt has no line end to wait for, so it is recognised only when it is the whole buffer.
  if (n == 2 && d[0] == '>' && d[1] == ' ') return Claim(Sender, Channel, dir, 2, true);
  size_t nuls = 0;
  while (nuls < n && d[nuls] == 0) ++nuls;
  // Two or more leading NULs, or a buffer of nothing else, go as one weak unit. A single NUL
  // before other bytes is left to the scan, which claims it weakly at i = 0.
  if (nuls == n || nuls >= 2) return Claim(Sender, Channel, dir, nuls, false);
  // Asked on each call and not just at a CR, because it also notes when the buffer last changed
  // size.
  const bool quiet = BareCrLineDue(n, TheTime);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = uint8_t(d[i]);
    // A NUL or a byte above 127 ends the unit with itself included: after "OK" it gives a strong
    // unit of 3 bytes, at the very front a weak one of 1.
    if (c == 0 || c >= 128) return Claim(Sender, Channel, dir, i + 1, i > 0);
    if (c == kCr) {
      // CR LF, CR CR LF and a CR alone each end a line; a CR last may yet get its LF.
      size_t end = i + 1;
      if (end < n && d[end] == kCr) ++end;
      // For "OK", CR, LF the CR is at 2 and end is 3, so 4 bytes are claimed.
      if (end < n && d[end] == kLf) return Claim(Sender, Channel, dir, end + 1, true);
      // A CONNECT goes at once: the call's data, not an LF, may come next.
      if (end < n || quiet || d.compare(0, 7, "CONNECT") == 0) return Claim(Sender, Channel, dir, end, true);
      break;
    }
    if (c == kLf) return Claim(Sender, Channel, dir, i + 1, true);
    if (c == '+' && i + 2 < n && d[i + 1] == '+' && d[i + 2] == '+') return Claim(Sender, Channel, dir, i + 3, true);
  }
  if (n > kMaxUnterminated) Claim(Sender, Channel, dir, n, false);
}

// True once the buffer has kept its size for kBareCrQuiet. LinesRecvPoll sets recvSize_ to 0 after
// a unit, so the next one is timed afresh even if it has the same length.
bool VZelDECTModem::BareCrLineDue(size_t n, uint32_t Now)
{
  if (n != recvSize_) {
    recvSize_ = n;
    recvGrew_ = Now;
    return false;
  }
  return TimeoutElapsed(recvGrew_, kBareCrQuiet, Now);
}

void VZelDECTModem::LinesRecvPoll(uint32_t Now, VZelGeneralDistributor* Sender, TChannelKey Channel,
                                  std::string_view Data, bool& Processed)
{
  crAlone_ = !Data.empty() && Data.back() == kCr;
  recvSize_ = 0;
  if (Sender->GetFailed(Channel, VZelGeneralDistributor::DirRecv)) return; // a weak unit is no line
  lastLineReceived_ = Now;
  Processed = true;
  // A CR alone stays as it came: the blank line of a CR LF whose LF is on its way.
  std::string line = Data == "\r" ? std::string(Data) : attext::WithLineEnd(std::string(Data));
  // A number ended by a CR alone is a numeric result (V0): read as its text, and the modem is set
  // to text results.
  if (crAlone_ && line.size() >= 3) {
    // With its line end "0" has three characters; cutting the last two leaves the number to look
    // up.
    const std::string verbose = attext::VerboseResult(line.substr(0, line.size() - 2));
    if (!verbose.empty()) {
      line = verbose;
      // Once V1 has been sent a further number is only noted, so the engine does not send V1 again
      // and again.
      if (v1Sent_) numericAfterV1_ = true;
      else v1Wanted_ = true;
    }
  }
  LineReceived(Now, line);
}

void VZelDECTModem::LinesSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t&)
{
  if (dataMode_->GetActual() != 0) return;
  const int dir = VZelGeneralDistributor::DirSend;
  const std::string& d = Sender->GetComBuffer(Channel, dir);
  const size_t n = d.size();
  if (n == 0) return;
  if (n == 1 && d[0] == kCr) return Claim(Sender, Channel, dir, 1, true);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = uint8_t(d[i]);
    if (c == kEsc) return Claim(Sender, Channel, dir, i + 1, false);
    // A CR ends a sent line at once, with no wait for an LF: ActivePoll ends its lines in CR
    // alone.
    if (c == kCr || c >= 128) return Claim(Sender, Channel, dir, i + 1, true);
    if (c == '+' && i + 2 < n && d[i + 1] == '+' && d[i + 2] == '+') return Claim(Sender, Channel, dir, i + 3, false);
  }
  if (n > kMaxUnterminated) Claim(Sender, Channel, dir, n, false);
}

void VZelDECTModem::DataRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  if (dataMode_->GetBypass()) return;
  if (lfOfSwitchDue_) {
    const std::string& d = Sender->GetComBuffer(Channel, VZelGeneralDistributor::DirRecv);
    if (!d.empty()) {
      lfOfSwitchDue_ = false;
      // The LF gets a unit of its own, so the units after it start at the next byte. The flag is
      // cleared by the first byte whatever it is, so a later LF counts as data.
      if (d[0] == kLf) return Claim(Sender, Channel, VZelGeneralDistributor::DirRecv, 1, true);
    }
  }
  if (OnComDecodeRecvData) {
    OnComDecodeRecvData(this, Sender, Channel, TheTime);
    return;
  }
  if (Sender->GetComBuffer(Channel, VZelGeneralDistributor::DirRecv).size() > kDataUnit - 1)
    Claim(Sender, Channel, VZelGeneralDistributor::DirRecv, kDataUnit, false);
}

void VZelDECTModem::DataSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime)
{
  if (dataMode_->GetActual() != 1) return;
  const int dir = VZelGeneralDistributor::DirSend;
  const std::string& d = Sender->GetComBuffer(Channel, dir);
  const size_t n = d.size();
  // After a quiet spell a "+++" at the end is split from the data before it: "abc+++" claims the
  // first 3 bytes, and the "+++" left over is then claimed alone. This stands before the bypass
  // test, so it works in bypass too.
  if (n > 2 && TimeoutElapsed(lastByteSent_, kPlus3Quiet - 1, TheTime) && d.compare(n - 3, 3, "+++") == 0)
    Claim(Sender, Channel, dir, n == 3 ? 3 : n - 3, false);
  if (dataMode_->GetBypass()) return;
  if (OnComDecodeSendData) OnComDecodeSendData(this, Sender, Channel, TheTime);
  else if (n >= kDataUnit) Claim(Sender, Channel, dir, kDataUnit, false);
}

#include "moc_VZelDECTModem.cpp"
