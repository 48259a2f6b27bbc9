/*
 * Holds the default behaviour of settings tree nodes, the root that refreshes them, and the
 * collecting of load problems. Changes and requests climb parent pointers to the root, which runs
 * numbered passes back down; DoOwnPass turns each number into a virtual call. A refresh either
 * reverts, or repeats constraint passes until nothing changes; then it refreshes the nodes and
 * carries out a pending accept. Load reports go through a per-thread chain of nested scopes to the
 * innermost one that takes their kind, and are dropped when there is none.
 */
#include "model/VSetting.h"

#include "foundation/Utf8Text.h"
#include "foundation/ZelUtils.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <utility>

// Stores a back pointer without ownership and does not enter the node in the parent's list; for
// the root, AddSetting does that.
VSetting::VSetting(VSetting* parent) : Parent_(parent) {}

VSetting::~VSetting() { Parent_ = nullptr; }

// Climbs by recursion, marking each node on the way; the work starts when the root's override is
// reached.
void VSetting::RequestAccept()
{
  RefreshNeeded_ = true;
  if (Parent_) Parent_->RequestAccept();
}

void VSetting::RequestRevert()
{
  RefreshNeeded_ = true;
  if (Parent_) Parent_->RequestRevert();
}

namespace {
// The node whose control asked for the revert running now; the tree lives on the user-interface thread.
const VSetting* g_revertOwner = nullptr;
} // namespace

void VSetting::RequestOwnRevert()
{
  // Puts the previous owner back on any exit, exceptions included, so nested own reverts each see
  // their own node.
  struct Owner {
    const VSetting* previous;
    ~Owner() { g_revertOwner = previous; }
  } owner{std::exchange(g_revertOwner, this)};
  RequestRevert();
}

// With the default ChildChanged, each ancestor leaves the accepted state in turn, since that
// method calls back here.
void VSetting::BaseChildChanged(bool force)
{
  Accepted = false;
  RefreshNeeded_ = true;
  if (Parent_) Parent_->ChildChanged(this, force);
}

void VSetting::ChildChanged(VSetting*, bool force) { BaseChildChanged(force); }

bool VSetting::IsAccepted() const { return Accepted; }

void VSetting::MarkForRefresh()
{
  // A node already marked ends the climb, so repeated calls do not walk the whole path again.
  if (RefreshNeeded_) return;
  RefreshNeeded_ = true;
  if (Parent_) Parent_->MarkForRefresh();
}

std::string VSetting::getAsText(const std::string& arg, int)
{
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangled name is allocated with malloc and must be freed; on failure the pointer is null,
  // which free accepts, and the mangled name is used instead.
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string text = (status == 0 && name) ? name : mangled;
  std::free(name);
  return text + ".getAsText(" + arg + ") not implemented";
}

bool VSetting::TakesPartInPass(int) { return true; }

bool VSetting::DoOwnPass(int pass)
{
  switch (pass) {
  case spRevertIfAccepted: return RevertIfAccepted();
  case spConstraint: return ApplyConstraint();
  case spRevertAndShow: return RevertAndShow();
  case spAcceptAndShow: return AcceptAndShow();
  case spRefresh: Refresh(); return false;
  case spShowReadOnly: return ShowReadOnly();
  case spShowEditable: return ShowEditable();
  case spLanguageChanged: return LanguageChanged();
  case spLoadFromXml: return LoadFromXml();
  case spSaveToXml: return SaveToXml();
  case spFindRefused: return FindRefused();
  default: return false;
  }
}

bool VSetting::DoPass(int pass) { return DoOwnPass(pass); }

bool VSetting::RevertIfAccepted() { return IsAccepted() ? Revert() : false; }
bool VSetting::ApplyConstraint() { return false; }

bool VSetting::RevertAndShow()
{
  // What the user typed and the setting refused is theirs to take back: the revert of another control
  // (its Escape, a cancelled cell or list window) leaves it for Write to name.
  if (g_revertOwner && this != g_revertOwner && !IsAccepted() && ErrorFlag() && FindRefused()) return false;
  // The value goes back first so that ShowValue displays the restored one; with |= the second call
  // runs whatever the first returned.
  bool changed = Revert();
  changed |= ShowValue();
  return changed;
}

bool VSetting::AcceptAndShow()
{
  Accepted = true;
  bool changed = Accept();
  changed |= ShowValue();
  ErrorFlag_ = false;
  // A control that is black already is not repainted; any other colour, red or blue included,
  // gives way to the normal one.
  if (CurrentColour_ != clBlack) {
    CurrentColour_ = NormalColour_;
    ShowColour();
  }
  return changed;
}

// Changes this node alone: unlike BaseChildChanged it neither tells the parent nor asks for a
// refresh.
void VSetting::KeepRefused()
{
  Accepted = false;
  ErrorFlag_ = true;
  if (CurrentColour_ != clRed) {
    CurrentColour_ = clRed;
    ShowColour();
  }
}

bool VSetting::ShowReadOnly() { return false; }
bool VSetting::ShowEditable() { return false; }
bool VSetting::LanguageChanged() { return false; }

void VSetting::Refresh()
{
  RefreshNeeded_ = false;
  const TColor old = CurrentColour_;
  TColor colour;
  if (IsAccepted()) {
    // An accepted node may rewrite its control. In the pending branch below the control is left
    // alone, so typing in progress survives the refresh.
    ShowValue();
    colour = DiffersFromAccepted() ? clBlue : NormalColour_;
  } else {
    colour = (ControlDiffers(false) || ErrorFlag_) ? clRed : NormalColour_;
  }
  CurrentColour_ = colour;
  // Repaints on a change of colour only; Refresh runs often, mostly with the same result.
  if (colour != old) ShowColour();
}

void VSetting::DetachControl() {}
bool VSetting::DiffersFromAccepted() { return false; }
bool VSetting::Accept() { return false; }
bool VSetting::Revert() { return false; }
bool VSetting::ControlDiffers(bool) { return false; }
bool VSetting::ShowValue() { return false; }
bool VSetting::TakeFromControl(bool&) { return false; }
void VSetting::ShowColour() {}
// Unlike the other defaults, the two XML passes answer true, so a node without XML of its own does
// not read as a failure or as "nothing done".
bool VSetting::LoadFromXml() { return true; }
bool VSetting::SaveToXml() { return true; }
bool VSetting::FindRefused() { return false; }

namespace {
// The loads run on the user-interface thread; a worker never reports.
thread_local LoadProblemScope* g_loadScope = nullptr;
} // namespace

LoadProblemScope::LoadProblemScope(std::vector<TLoadProblem>& list) : LoadProblemScope(list, false) {}

LoadProblemScope::LoadProblemScope(std::vector<TLoadProblem>& list, bool changes)
    : List(list), Previous(g_loadScope), Changes(changes)
{
  g_loadScope = this;
}

// Scopes must end in the reverse order of their creation, on the same thread, or the chain would
// point at a dead one.
LoadProblemScope::~LoadProblemScope() { g_loadScope = Previous; }

LoadProblemScope* LoadProblemScope::Taking(bool changes)
{
  // Walks outwards past scopes of the other sort: with a change scope opened inside a problem
  // scope, a problem still reaches the outer one.
  LoadProblemScope* scope = g_loadScope;
  while (scope && scope->Changes != changes) scope = scope->Previous;
  return scope;
}

namespace {

// A message names the value; a whole 16 MB text would only bury it. Cut between whole UTF-8 characters.
std::string Shown(const std::string& text)
{
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return text;
  // The byte at cut is the first one left out. If it is a continuation byte, the cut moves back: a
  // two-byte letter at bytes 39 and 40 gives cut 39, so the letter is dropped whole.
  size_t cut = kShown;
  while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

bool TellsChangedText(TLoadProblem::TKind kind)
{
  return kind == TLoadProblem::lpLetters || kind == TLoadProblem::lpPlain || kind == TLoadProblem::lpCut ||
         kind == TLoadProblem::lpAdjusted;
}

// The pointer leads into the vector, so it holds only until the list is next added to or erased
// from.
TLoadProblem* FindProblem(std::vector<TLoadProblem>& list, const std::string& where, bool (*kinds)(TLoadProblem::TKind))
{
  for (TLoadProblem& p : list)
    if (p.where == where && kinds(p.kind)) return &p;
  return nullptr;
}

bool IsFolded(TLoadProblem::TKind kind) { return kind == TLoadProblem::lpLetters || kind == TLoadProblem::lpPlain; }
bool IsRefused(TLoadProblem::TKind kind) { return kind == TLoadProblem::lpValue; }
bool IsNotCarried(TLoadProblem::TKind kind) { return kind == TLoadProblem::lpNotCarried; }

// A change without a key is told once; a keyed one is replaced by the key's later line, or withdrawn
// by an empty one: a rule that runs on the load's passes between states speaks by its last pass.
void TellChange(std::vector<TLoadProblem>& list, std::string key, const std::string& lineUi)
{
  if (key.empty()) {
    if (lineUi.empty()) return;
    for (const TLoadProblem& p : list)
      if (p.text == lineUi) return;
    list.push_back({TLoadProblem::lpChanged, {}, lineUi, {}});
    return;
  }
  // Matches by key alone, so a later line overwrites the text in place and keeps its position in
  // the list.
  const auto told = std::find_if(list.begin(), list.end(), [&](const TLoadProblem& p) { return p.where == key; });
  if (told == list.end()) {
    if (!lineUi.empty()) list.push_back({TLoadProblem::lpChanged, std::move(key), lineUi, {}});
  } else if (lineUi.empty()) {
    list.erase(told);
  } else {
    told->text = lineUi;
  }
}

} // namespace

void ReportLoadProblem(TLoadProblem::TKind kind, std::string where, const std::string& textUtf8,
                       TLoadProblem::TReason reason)
{
  // Changes go to their own sort of scope, unshortened, and skip the rules below about one line
  // per element.
  if (kind == TLoadProblem::lpChanged) {
    if (LoadProblemScope* scope = LoadProblemScope::Taking(true)) TellChange(scope->List, std::move(where), textUtf8);
    return;
  }
  LoadProblemScope* scope = LoadProblemScope::Taking(false);
  if (!scope) return;
  std::vector<TLoadProblem>& list = scope->List;
  if (kind == TLoadProblem::lpAdjusted && FindProblem(list, where, IsFolded)) return;
  // A rule that meets the same fault on each of the load's passes tells it once.
  if (kind == TLoadProblem::lpNotCarried && FindProblem(list, where, IsNotCarried)) return;
  // A text not taken keeps the value held: a line saying how it was changed would contradict it.
  if (TellsChangedText(kind) && FindProblem(list, where, IsRefused)) return;
  // The reverse order of the rule above: a refusal that comes after lines about a changed text
  // withdraws them.
  if (kind == TLoadProblem::lpValue)
    std::erase_if(list, [&](const TLoadProblem& p) { return p.where == where && TellsChangedText(p.kind); });
  list.push_back({kind, std::move(where), Shown(textUtf8), {}, reason});
}

void ReportRefusedText(std::string where, const std::string& textUtf8, const std::u16string& refused)
{
  LoadProblemScope* scope = LoadProblemScope::Taking(false);
  if (!scope) return;
  // where is copied, not moved, because the lookup below needs it to find the line just told.
  ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8);
  if (TLoadProblem* told = FindProblem(scope->List, where, IsRefused); told && told->letters.empty())
    told->letters = WideToUtf8(refused);
}

void ReportFoldedLetters(std::string where, const std::string& textUtf8, const std::u16string& folded, bool plain)
{
  LoadProblemScope* scope = LoadProblemScope::Taking(false);
  if (!scope || folded.empty() || FindProblem(scope->List, where, IsRefused)) return;
  if (TLoadProblem* told = FindProblem(scope->List, where, IsFolded)) {
    // Merges into the line already told without repeats: "é" on record and "čé" reported gives
    // "éč". The kind can go from lpLetters to lpPlain but not back.
    std::u16string letters = Utf8ToWide(told->letters);
    for (char16_t ch : folded)
      if (letters.find(ch) == std::u16string::npos) letters += ch;
    told->letters = WideToUtf8(letters);
    if (plain) told->kind = TLoadProblem::lpPlain;
    return;
  }
  const auto kind = plain ? TLoadProblem::lpPlain : TLoadProblem::lpLetters;
  scope->List.push_back({kind, std::move(where), Shown(textUtf8), WideToUtf8(folded), TLoadProblem::lrInvalid});
}

// ---------------------------------------------------------------------------------------------

namespace {
// Shared by all roots: rises with every refresh that does work and decays per idle call, so a
// refresh storm (nodes re-requesting refreshes from their own handlers) gets noticed.
int g_refreshStorm = 0;

// Clears the flag even when a pass throws; otherwise the root would refuse all later refreshes.
class RefreshingGuard {
public:
  explicit RefreshingGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~RefreshingGuard() { flag_ = false; }

private:
  bool& flag_;
};
} // namespace

VSettingTop::VSettingTop() : VSetting(nullptr) {}

VSettingTop::~VSettingTop()
{
  // Destroys the nodes in index order while the root is still whole, so their parent pointers stay
  // valid meanwhile.
  for (auto& s : Settings) s.reset();
}

// The flag is set before Refresh. When a refresh is already running, the nested call returns at
// once and the flag waits for the accept step or a later refresh.
void VSettingTop::RequestAccept()
{
  AcceptRequested = true;
  VSetting::RequestAccept();
  Refresh();
}

void VSettingTop::RequestRevert()
{
  RevertRequested = true;
  VSetting::RequestRevert();
  Refresh();
}

// Marks the configuration unsaved and the root stale; no pass runs until Refresh is called.
void VSettingTop::ChildChanged(VSetting* child, bool force)
{
  if (IMainWindow* w = GetModelServices().mainWindow) w->SetSaved(false);
  VSetting::ChildChanged(child, force);
}

bool VSettingTop::DoPass(int pass)
{
  // The root goes before its nodes, and no result cuts the loop short, so a change in one node
  // does not keep the pass from the others.
  bool changed = DoOwnPass(pass);
  for (auto& s : Settings)
    if (s && s->TakesPartInPass(pass)) changed |= s->DoPass(pass);
  return changed;
}

void VSettingTop::Refresh()
{
  // Each outside call takes off 1 and each working one adds 10, so from zero, working calls in a
  // row reach 10, 19, 28 and so on, passing 100 at the twelfth.
  if (g_refreshStorm > 0 && !Refreshing_) --g_refreshStorm;
  if (Refreshing_ || !(RefreshNeeded_ || AcceptRequested || RevertRequested)) return;
  g_refreshStorm += 10;
  if (g_refreshStorm > 100) {
    DebugNote("neco kurvis...");
    // Far below zero the note stays silent: about a thousand working refreshes are needed to climb
    // back.
    g_refreshStorm = -10000;
  }
  RefreshingGuard guard(Refreshing_);
  // Cleared before the passes, so a change made during them marks the root again and the next call
  // does not skip it.
  RefreshNeeded_ = false;
  if (RevertRequested) {
    RevertRequested = false;
    DoPass(spRevertAndShow);
  } else {
    DoPass(spRevertIfAccepted);
    // Bounds rules that keep undoing each other: 5 settings allow at most 15 rounds. Normally the
    // first round without a change ends the loop.
    const int rounds = int(Settings.size()) + 10;
    for (int r = 0; r < rounds; ++r) {
      PassRound = r;
      if (!DoPass(spConstraint)) break;
    }
    // Outside the rounds -1 tells nodes that no constraint round is running.
    PassRound = -1;
  }
  for (auto& s : Settings)
    if (s) s->Refresh();
  // Comes last so that what is accepted already includes the results of the constraints or of the
  // revert.
  if (AcceptRequested) {
    AcceptRequested = false;
    DoPass(spAcceptAndShow);
  }
}

int VSettingTop::AddSetting(std::unique_ptr<VSetting> setting)
{
  if (!setting) throw std::invalid_argument("VSettingTop::AddSetting: no setting");
  // Parent first: the node can reach the root as soon as it is in the list. Nodes are appended at
  // the end, so indexes given earlier stay valid.
  setting->SetParent(this);
  Settings.push_back(std::move(setting));
  return int(Settings.size()) - 1;
}

void VSettingTop::RunLanguagePass() { DoPass(spLanguageChanged); }
