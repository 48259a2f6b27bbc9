/*
 * Reads the modem's maker, model, revision, IMEI, IMSI and ICCID into a record that announces each
 * change. ActivePoll queues a query for what is still missing, TakeCommand recognises the query as
 * it goes out and notes which variant is awaited, and LineReceived takes the answer line and then
 * the final result. Support, the alone flags and the variant table share one index, the enumerator
 * less one. A variant that fails is marked, so the next poll picks the next form of the same
 * query.
 */
#include "modem/VZelModemPerif_Identity.h"

#include "modem/AtText.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModemPerifResults.h"
#include "modem/VZelModemPerif_CPIN.h"

#include <cctype>
#include <initializer_list>
#include <utility>

namespace {

using attext::HeadIs;
using attext::Upper;

std::string Trimmed(const std::string& s)
{
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

using Awaited = VZelModemPerif_Identity::Awaited;

// The variants in the order of their enumerators.
struct Variant {
  const char* command;
  VZelModemPerifRecord_Identity::Field field;
  const char* prefix1; // removed first when present
  const char* prefix2;
};

// Row i belongs to the enumerator with value i + 1: CIMI is 9 and stands in row 8. A new variant
// needs its row, its enumerator and kVariants changed together. The ICCID rows need a first
// prefix, in upper case, because StoreAnswer makes a string of it and compares it with an
// upper-cased line.
const std::array<Variant, VZelModemPerif_Identity::kVariants> kVariantTable = {{
    {"+GMI", VZelModemPerifRecord_Identity::fManufacturer, "+CGMI:", "+GMI:"},
    {"+CGMI", VZelModemPerifRecord_Identity::fManufacturer, "+CGMI:", nullptr},
    {"+GMM", VZelModemPerifRecord_Identity::fModel, "+CGMM:", "+GMM:"},
    {"+CGMM", VZelModemPerifRecord_Identity::fModel, "+CGMM:", nullptr},
    {"+GMR", VZelModemPerifRecord_Identity::fRevision, "+CGMR:", "+GMR:"},
    {"+CGMR", VZelModemPerifRecord_Identity::fRevision, "+CGMR:", nullptr},
    {"+GSN", VZelModemPerifRecord_Identity::fIMEI, "+CGSN:", "+GSN:"},
    {"+CGSN", VZelModemPerifRecord_Identity::fIMEI, "+CGSN:", nullptr},
    {"+CIMI", VZelModemPerifRecord_Identity::fIMSI, nullptr, nullptr},
    {"+CCID", VZelModemPerifRecord_Identity::fICCID, "+CCID: ", nullptr},
    {"+CXXCID", VZelModemPerifRecord_Identity::fICCID, "+CXXCID: ", nullptr},
    {"^SCID", VZelModemPerifRecord_Identity::fICCID, "^SCID: ", nullptr},
}};

} // namespace

// --- record ---

bool VZelModemPerifRecord_Identity::MakerModelRevisionValid() const
{
  return values_[fManufacturer].Valid && values_[fModel].Valid && values_[fRevision].Valid;
}

void VZelModemPerifRecord_Identity::Set(Field f, bool Valid, const std::string& Text)
{
  Value& v = values_.at(size_t(f));
  // An equal pair ends here without OnChange, so clearing an empty record stays silent.
  if (v.Valid == Valid && v.Text == Text) return;
  const bool watched = f == fManufacturer || f == fModel || f == fRevision;
  // Taken before the new value goes in, so the debug line below appears only when the last of
  // maker, model and revision becomes valid, not on later text changes.
  const bool before = MakerModelRevisionValid();
  v.Valid = Valid;
  v.Text = Text;
  if (watched && !before && MakerModelRevisionValid() && Owner)
    Owner->RaiseError(VZelDECTModemError_GeneralDebugLittle, "GMI=" + values_[fManufacturer].Text + ", GMM=" +
                                                                 values_[fModel].Text + ", GMR=" +
                                                                 values_[fRevision].Text);
  if (OnChange) OnChange();
}

void VZelModemPerifRecord_Identity::Clear()
{
  // Goes through Set, so each field that held something announces its own change.
  for (int f = 0; f < FieldCount; ++f) Set(Field(f), false, {});
}

// --- peripheral ---

VZelModemPerif_Identity::VZelModemPerif_Identity(VZelDECTModem* owner, VZelModemPerifRecord_Identity& record,
                                                 TNotifyEvent& changed, const VZelModemPerifRecord_CPIN& cpin)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed), cpin_(cpin)
{
  record_.OnChange = [this] {
    if (!detached_) changed_(Owner());
  };
}

void VZelModemPerif_Identity::SetWaiting(Awaited state)
{
  waiting_ = state;
  // Only a variant's answer line needs the claim on the command; it is given up when nothing or
  // just the final result is awaited.
  if (state == Awaited::Nothing || state == Awaited::FinalResult) Owner()->ClearCommandClaim();
}

void VZelModemPerif_Identity::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  // A restart forgets which forms failed, so the basic forms are tried first again.
  support_.fill(0);
  alone_.fill(false);
  // Once detached the record may be gone (the engine restarts its peripherals as it goes).
  if (detached_) return;
  record_.Clear();
  // Fired even when Clear found nothing to change, so listeners hear of the restart in either
  // case.
  changed_(Owner());
}

void VZelModemPerif_Identity::Stop(uint32_t Now)
{
  waiting_ = Awaited::Nothing;
  // Without this, an error on a later line would mark queries of the stopped one to be asked
  // alone.
  inLine_.fill(false);
  SetBusy(false);
}

void VZelModemPerif_Identity::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  // Goes by the model in the record, not by the arguments. While no model is known, maker and
  // revision are queued as first commands too.
  const std::string& m = record_.Model().Text;
  makerFirst_ = m.empty() || m.find("35i") != std::string::npos || m.find("ME45") != std::string::npos ||
                m.find("Gipsy") != std::string::npos;
}

void VZelModemPerif_Identity::ActivePoll(uint32_t Now)
{
  if (!record_.Enabled) return;
  if (GetBusy()) {
    // A busy result set the start tick; nothing is asked until the pause after an error has passed
    // since then.
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().Ready || Owner()->MustWait(Now, this)) return;
  // The first variant not known to fail, or Nothing when all failed.
  auto pick = [this](std::initializer_list<Awaited> variants) {
    // If +GMM has failed, +CGMM is picked; if both have, Nothing is returned and queue drops it.
    for (const Awaited v : variants)
      if (Support(v) != 2) return v;
    return Awaited::Nothing;
  };
  auto queue = [this](Awaited variant, bool first) {
    if (!IsVariant(variant)) return;
    const size_t i = size_t(variant) - 1;
    // The flag is set only when the command was accepted for the line, so a later failure of the
    // line touches just the queries that were on it.
    if (AddCommand(kVariantTable[i].command, first || alone_[i], alone_[i])) inLine_[i] = true;
  };
  if (!record_.Model().Valid) queue(pick({Awaited::GMM, Awaited::CGMM}), true);
  if (!record_.Manufacturer().Valid) queue(pick({Awaited::GMI, Awaited::CGMI}), makerFirst_);
  if (!record_.Revision().Valid) queue(pick({Awaited::GMR, Awaited::CGMR}), makerFirst_);
  if (!record_.IMEI().Valid) queue(pick({Awaited::GSN, Awaited::CGSN}), false);
  // The IMSI waits until the PIN peripheral is ready, while the ICCID needs only a known card
  // state other than no card.
  if (!record_.IMSI().Valid && Owner()->IsPerifReady<VZelModemPerif_CPIN>()) queue(pick({Awaited::CIMI}), false);
  if (!record_.ICCID().Valid && cpin_.State() != vzmpCPIN_Unknown && cpin_.State() != vzmpCPINNoCard)
    queue(pick({Awaited::CCID, Awaited::CXXCID, Awaited::SCID}), false);
}

void VZelModemPerif_Identity::TakeCommand(uint32_t Now, std::string& Commands)
{
  for (size_t i = 0; i < kVariantTable.size(); ++i) {
    const Awaited variant = Awaited(i + 1);
    const std::string name = kVariantTable[i].command;
    if (!HeadIs(Commands, name.c_str())) continue;
    // The SIM queries must stand alone; the names of the others are no prefix of another command.
    const bool whole = Commands.size() == name.size() || Commands[name.size()] == ' ' || Commands[name.size()] == ';';
    // For example "+CCID=?" is no query for the value: it stays in the line and no answer is
    // awaited.
    if (variant >= Awaited::CIMI && !whole) continue;
    SetWaiting(variant);
    Commands.erase(0, name.size());
    return;
  }
}

void VZelModemPerif_Identity::CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict)
{
  // A form that hangs is given up as one refused: the next form is asked, and no call waits for it.
  if (!IsVariant(waiting_)) return;
  support_[size_t(waiting_) - 1] = 2;
  Verdict = VZelUnansweredVerdict::GoOnWithout;
}

void VZelModemPerif_Identity::StoreAnswer(std::string line)
{
  const Variant& v = kVariantTable[size_t(waiting_) - 1];
  uint8_t& support = support_[size_t(waiting_) - 1];
  // Up to CIMI the answer may come with or without a prefix, and a line without one is stored
  // whole. "+CGMM: ABC" becomes "ABC".
  if (waiting_ <= Awaited::CIMI) {
    if (v.prefix1 && line.rfind(v.prefix1, 0) == 0) line.erase(0, std::string(v.prefix1).size());
    if (v.prefix2 && line.rfind(v.prefix2, 0) == 0) line.erase(0, std::string(v.prefix2).size());
    record_.Set(v.field, true, Trimmed(line));
    support = 1;
    // Runs after the maker as well as after the model, so one of the two texts may still be empty.
    if (waiting_ <= Awaited::CGMM && OnIdentified) OnIdentified(record_.Manufacturer().Text, record_.Model().Text);
    return;
  }
  // Upper case makes the prefix match in any case; the stored ICCID is upper-cased with it.
  line = Trimmed(Upper(line));
  const std::string prefix = v.prefix1;
  if (line.rfind(prefix, 0) != 0) return; // not the answer; asked again later
  std::string rest = Trimmed(line.substr(prefix.size()));
  if (waiting_ == Awaited::CCID) {
    // The first token; blank, comma or tab end it, double quotes are dropped.
    std::string token;
    // A quoted value ends at the next quote, or at the end of the line when none follows: "8942",1
    // gives 8942.
    if (!rest.empty() && rest[0] == '"') {
      const size_t end = rest.find('"', 1);
      token = rest.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    } else {
      token = rest.substr(0, rest.find_first_of(" ,\t"));
    }
    rest = token;
  }
  record_.Set(v.field, true, rest);
  support = 1;
}

void VZelModemPerif_Identity::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  // With a line, -1 marks an answer line and -2 a failed joined line; without a line the code is
  // the final result.
  const int32_t code = Owner()->LastResult();
  if (Line && code == -2) {
    // A joined line failed somewhere: whatever of it was asked is asked again, alone.
    for (size_t i = 0; i < inLine_.size(); ++i)
      if (std::exchange(inLine_[i], false)) alone_[i] = true;
    if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
    return;
  }
  if (Line && code == -1) {
    if (!IsVariant(waiting_)) return;
    const std::string text = Trimmed(*Line);
    // Blank lines are passed over, so the variant goes on waiting for its text.
    if (text.empty()) return;
    Handled = true;
    SetStartTick(Now);
    StoreAnswer(text);
    SetWaiting(Awaited::FinalResult);
    return;
  }
  if (Line) return;
  if (IsVariant(waiting_)) {
    inLine_[size_t(waiting_) - 1] = false;
    uint8_t& support = support_[size_t(waiting_) - 1];
    // Still awaiting a variant here means no answer line came. An OK then counts as a failure if
    // support was not known, so the next form is tried; a variant that answered before keeps its
    // 1.
    if (code == 0 && support == 0) support = 2;
    else if (IsErrorResult(code)) {
      support = 2;
      Handled = true;
    } else if (IsBusyResult(code)) {
      // Support stays as it was: a busy modem has not refused the command, and it is asked again
      // after the pause.
      SetBusy(true);
      SetStartTick(Now);
    }
  }
  if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
}

std::string VZelModemPerif_Identity::GetHint() { return Owner()->GetLanguageText("HintIdentity", u"Identity"); }

bool VZelModemPerif_Identity::IsReady()
{
  // Only the model is waited for, or the failure of both its forms; the other values may still be
  // missing.
  return !record_.Enabled || record_.Model().Valid || (Support(Awaited::GMM) == 2 && Support(Awaited::CGMM) == 2);
}
