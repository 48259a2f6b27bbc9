/*
 * Keeps the mode record, the enabled child node and the switchers in step, and moves the modem
 * between command and data mode. Tick works out the current step from the switchers;
 * ModeUnknownPoll then weighs the votes of the other peripherals and sends the escape, probe or
 * "ATO" that is due. Changes of the record come back through ModeChanged, which swaps the node and
 * resets the switchers. While the modem stays silent, CycleConfig tries other channel settings and
 * reports it absent after the last one.
 */
#include "modem/VZelDECTModemPerif_DataMode.h"

#include "comm/VZelCommunicationComponent.h"
#include "comm/VZelDistributor.h"
#include "foundation/ZelTokens.h"
#include "modem/VZelDECTModemModeSwitcher.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "platform/Clock.h"

#include <algorithm>

void VZelDECTModemPerif_RecordDataMode::SetActual(int32_t value)
{
  // Writes are dropped during bypass, so actual_ keeps its earlier value and shows again once
  // bypass ends.
  if (bypass_) return;
  VZelRecordI::SetActual(value);
}

void VZelDECTModemPerif_RecordDataMode::SetBypass(bool value)
{
  if (bypass_ == value) return;
  bypass_ = value;
  if (BypassHook) BypassHook();
  if (OnChange) OnChange(this, GetActual());
}

// Fields are compared in pairs until either text runs out, so a short entry matches longer
// settings: the fields * and 9600 match COM1, 9600 and 8, where 8 has no partner. An empty entry
// matches everything.
bool CommConfigMatches(const std::string& entry, const std::string& current)
{
  std::string a = entry, b = current;
  while (!a.empty() && !b.empty()) {
    std::string fa, fb;
    CutToken(a, fa);
    CutToken(b, fb);
    if (!fa.empty() && fa != "*" && fa != fb) return false;
  }
  return true;
}

VZelDECTModemPerif_DataMode::VZelDECTModemPerif_DataMode(VZelDECTModem* owner,
                                                         VZelDECTModemPerif_RecordDataMode& record,
                                                         TNotifyIntegerEvent& changed)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed)
{
  // Set before OnChange is installed, so this first value does not run ModeChanged from the
  // constructor.
  record_.SetActual(0);
  record_.OnChange = [this](VZelRecordIRO*, int32_t value) { ModeChanged(value); };
  record_.BypassHook = [] {};
}

void VZelDECTModemPerif_DataMode::ModeChanged(int32_t value)
{
  VZelDECTModem& m = *Owner();
  VZelDistributor* only = nullptr;
  if (value != VZelRecordIRO::kUndetermined) {
    only = value >= 0 && value < m.ChildNodeCount() ? m.ChildNode(value) : nullptr;
    if (!only) DebugNote("VZelDECTModemPerif_DataMode: no node for data mode " + std::to_string(value));
  }
  m.AnyNode()->EnableOnlyChild(only);
  // Outside bypass a known mode counts as an answer from the modem, which matters only while its
  // presence is not yet True.
  if (value != VZelRecordIRO::kUndetermined && !record_.GetBypass() && m.Present().GetActual() != TristateTrue)
    m.NotifyModemAnswered(m.AnyNode()->LastTime());
  ResetSwitchers();
  if (!detached_) changed_(this, value);
}

void VZelDECTModemPerif_DataMode::ResetSwitchers()
{
  uint32_t now = platform::TickCount();
  for (int i = 0; i < Owner()->SwitcherCount(); ++i) Owner()->Switcher(i)->Reset(now);
}

void VZelDECTModemPerif_DataMode::SetState(Step state)
{
  if (state == state_) return;
  // Marker 'D' is held exactly while the step is Switching; the early return above keeps it from
  // being added twice.
  if (state_ == Step::Switching) Owner()->RemoveMarker('D');
  state_ = state;
  if (state_ == Step::Switching) Owner()->AddMarker('D');
}

// Each unanswered escape doubles AfterPlus3. From 1500 ms, one silent escape gives 3000 and two
// give 6000, cut to 5300. An AfterPlus3 above 5300 is its own cap and stays unchanged.
uint32_t VZelDECTModemPerif_DataMode::EscapeWait(const VZelDECTModemTimeouts& Timeouts) const
{
  uint32_t wait = Timeouts.AfterPlus3;
  for (int i = 0; i < silentEscapes_ && wait < kLongestGuard; ++i) wait *= 2;
  return silentEscapes_ > 0 ? std::min(std::max(wait, Timeouts.AfterPlus3), std::max(kLongestGuard, Timeouts.AfterPlus3)) : wait;
}

uint32_t VZelDECTModemPerif_DataMode::QuietBeforeEscape(const VZelDECTModemTimeouts& Timeouts) const
{
  return silentEscapes_ > 0 ? std::max(Timeouts.AfterBoot, EscapeWait(Timeouts)) : Timeouts.AfterBoot;
}

void VZelDECTModemPerif_DataMode::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  silentEscapes_ = 0;
  record_.SetActual(VZelRecordIRO::kUndetermined);
  // The search in CycleConfig starts at the last entry; an empty list gives -1, which is read
  // there as 0.
  configIndex_ = int(record_.CommConfigs.size()) - 1;
  attempts_ = 0;
}

void VZelDECTModemPerif_DataMode::Stop(uint32_t Now)
{
  VZelDECTModemPerif::Stop(Now);
  SetState(Step::Nothing);
}

void VZelDECTModemPerif_DataMode::Tick(uint32_t& Now)
{
  Step b;
  if ((state_ == Step::Nothing || state_ == Step::WantCommand) && !record_.Known()) b = Step::WantCommand;
  else if (state_ == Step::Plus3Silent) b = Step::SendNulEsc;
  else if (state_ == Step::Nothing || state_ == Step::Switching || state_ == Step::ProbeOut) b = Step::Nothing;
  else b = state_;
  for (int i = 0; i < Owner()->SwitcherCount(); ++i) {
    VZelDECTModemModeSwitcher* s = Owner()->Switcher(i);
    // The first busy switcher overrides the step worked out so far, except that a probe already
    // out keeps ProbeOut.
    if (!s->IsIdle()) {
      b = state_ == Step::ProbeOut ? Step::ProbeOut : Step::Switching;
      break;
    }
    if (dynamic_cast<VZelDECTModemModeSwitcher_Plus3OKrn*>(s)) {
      using Escape = VZelDECTModemModeSwitcher_Plus3OKrn;
      if (s->ExprPointer() == Escape::psEscapeMay && b == Step::WantCommand) b = Step::EscapeMay;
      else if (s->ExprPointer() == Escape::psReply && b == Step::EscapeMay) b = Step::Plus3Sent;
    }
  }
  if (b != state_) {
    SetState(b);
    Now = platform::TickCount();
  }
}

void VZelDECTModemPerif_DataMode::ModeUnknownPoll(uint32_t Now)
{
  VZelDECTModem& m = *Owner();
  if (!Elapsed(m.Timeouts().GetAfterCommand(), Now)) return;
  if (!Elapsed(m.Timeouts().AfterPlus3, Now) && record_.GetActual() != 0) return;

  bool unready = false, wantData = false;
  for (int i = 0; i < m.PerifCount(); ++i)
    if (m.Perif(i) != this) m.Perif(i)->CollectDataModeVotes(unready, wantData);
  const int32_t mode = record_.GetActual();
  bool want;
  // An unknown mode must first return to command mode. A single vote decides alone; with both
  // votes data mode is only kept, not entered; with none the wanted value decides, or else the
  // present mode stays.
  if (!record_.Known()) want = false;
  else if (unready != wantData) want = wantData;
  else if (unready && wantData) want = mode == 1;
  else if (record_.GetWantedValid()) want = record_.WantedValue == 1;
  else want = mode == 1;

  // Nothing to do when the line is already as wanted: mode 0 with want false, or any other known
  // mode with want true.
  if (record_.Known() && (mode == 0) != want) return;

  if (want) {
    if (!m.Present().Ready) return;
    if (oTaken_) {
      // The first "ATO" sets the count to 0, and polls 1 to 3 without success repeat it. The
      // fourth gives up and makes the mode undetermined, so the next polls aim for command mode.
      if (++oCount_ >= kMaxOAttempts) {
        oTaken_ = false;
        record_.SetActual(VZelRecordIRO::kUndetermined);
        m.RaiseError(VZelDECTModemError_FailedSwitchToDatamode, "");
      } else {
        SendLine(Now, "ATO");
        SetStartTick(Now);
      }
    } else {
      SendLine(Now, "ATO");
      oCount_ = 0;
    }
    return;
  }

  switch (state_) {
  case Step::Nothing: SetState(Step::WantCommand); break;
  case Step::EscapeMay:
    // Out of a call the escape is repeated until its longest wait has been tried.
    if (attempts_ < 2 || (record_.GetActual() == 1 && silentEscapes_ < kEscapeSteps)) {
      SendRaw(Now, "+++");
    } else if (SendLine(Now, "AT")) {
      ProbeSent = true;
    }
    break;
  case Step::SendNulEsc:
    if (attempts_ == 0) {
      // The length is given because the text starts with a NUL, at which a plain C string would
      // end.
      SendRaw(Now, std::string("\0\x1B", 2));
    } else if (SendLine(Now, "AT")) {
      ProbeSent = true;
    }
    break;
  case Step::Probe:
    if (SendLine(Now, "AT")) ProbeSent = true;
    break;
  case Step::NextConfig: CycleConfig(Now); break;
  default: break;
  }
}

void VZelDECTModemPerif_DataMode::CycleConfig(uint32_t Now)
{
  VZelDECTModem& m = *Owner();
  VZelCommunicationComponent* channel = m.GetChannel();
  std::vector<std::string>& list = record_.CommConfigs;
  const std::string current = channel ? channel->GetConfigAsString() : std::string();
  int i = configIndex_ < 0 ? 0 : configIndex_;
  const int n = int(list.size());
  if (i < n) {
    // Looks for the entry the channel is using now, from configIndex_ on and around the end;
    // without a match i stays where it was.
    for (int k = 0; k < n; ++k) {
      const int j = (i + k) % n;
      if (CommConfigMatches(list[size_t(j)], current)) {
        i = j;
        break;
      }
    }
  } else {
    list.insert(list.begin(), current);
    i = 0;
  }
  // Two calls keep the settings and the third moves on. With three entries and i = 2 the next
  // index is 0, and as i was the last entry the modem is reported absent.
  if (++attempts_ > 2) {
    attempts_ = 0;
    const int count = int(list.size());
    configIndex_ = (i + 1) % count;
    if (configIndex_ != i && channel) {
      // Reconfiguring reopens the channel when the settings changed.
      channel->SetConfigAsString(list[size_t(configIndex_)]);
      if (!channel->IsOpen()) channel->Open();
    }
    if (i == count - 1) {
      if (m.Present().GetActual() == TristateFalse) m.Changed_Present(&m, TristateFalse);
      else m.Present().SetActual(false);
      if (record_.GetBypass()) SetState(Step::Nothing);
    }
  }
  ResetSwitchers();
  SetState(Step::Nothing);
}

void VZelDECTModemPerif_DataMode::TakeCommand(uint32_t Now, std::string& Commands)
{
  // Set anew for every line taken, so a later command cannot be mistaken for the "O". The letter
  // is cut off and the rest left in Commands.
  oTaken_ = !Commands.empty() && (Commands[0] == 'O' || Commands[0] == 'o');
  if (oTaken_) Commands.erase(0, 1);
  SetStartTick(Now);
}

void VZelDECTModemPerif_DataMode::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  // A result that is not accepted leaves oTaken_ set, which makes ModeUnknownPoll count another
  // attempt.
  if (!oTaken_ || !record_.AcceptsResult(Owner()->LastResult())) return;
  // A successful "O" ends the count, so that later returns to data mode start afresh.
  oTaken_ = false;
  oCount_ = 0;
  record_.SetActual(1);
}

bool VZelDECTModemPerif_DataMode::IsReady()
{
  return record_.Known() && (!record_.GetWantedValid() || record_.GetActual() == record_.WantedValue);
}

bool VZelDECTModemPerif_DataMode::IsBusy()
{
  if (!record_.Known()) return true;
  for (int i = 0; i < Owner()->SwitcherCount(); ++i)
    if (!Owner()->Switcher(i)->IsIdle()) return true;
  return false;
}

std::string VZelDECTModemPerif_DataMode::GetHint() { return Owner()->GetLanguageText("HintDataMode", u"Data mode"); }
