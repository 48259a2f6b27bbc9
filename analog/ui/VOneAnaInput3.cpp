/*
 * Ties the settings of one three-zone analog input (low, middle, high) to its XML elements, to the
 * controls of its row and to the shared details dialog. Build makes the lasting bindings without
 * controls, and AttachControls gives them their widgets later. AttachDialog adds a second,
 * temporary set on the same settings and records how to undo it: DialogCleanup removes the
 * bindings, Snapshot brings back the values when the user cancels. The base class does the common
 * work, while the derived classes supply the levels and hystereses, stored as bytes in one and as
 * words in the other.
 */
#include "analog/ui/VOneAnaInput3.h"

#include "analog/AinPoolTables.h"
#include "analog/AnalogXml.h"
#include "analog/ui/AnalogUi.h"
#include "analog/ui/TFormAnaIn.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "foundation/ui/VZelFormTranslator.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "lists/ui/IListWindow.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/ValueConstraints.h"
#include "model/XmlNodeElement.h"
#include "model/ui/ControlEvents.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingWordBindings.h"
#include "platform/UiText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// A dependant made on a setting for the dialog, taken away (control first) when the dialog lets go.
template <class B, class Setting, class... Args>
B& DialogBinding(Setting& setting, std::vector<std::function<void()>>& cleanup, Args&&... args)
{
  // The cleanup step holds references to both the setting and the binding, so it has to run while
  // both still exist, and just once.
  B& b = setting.template MakeDependant<B>(std::forward<Args>(args)...);
  cleanup.push_back([&setting, &b] {
    b.DetachControl();
    setting.RemoveDependant(&b);
  });
  return b;
}

// A binding made after its setting got its value starts from that value, accepted and shown.
template <class B, class V> void Prime(B& binding, V value)
{
  binding.SetValue(value);
  binding.Accept();
  binding.ShowValue();
}

} // namespace

// Build is left to the derived constructors: it calls MakeLevelEdit and AddConstraints and tests
// for VOneAnaInputB, and none of these would reach the derived class from here.
VOneAnaInput3::VOneAnaInput3(const TAnaInput3Settings& settings) : VEepSettingGroup(settings.LayoutName), S(settings) {}

// The dialog and the details button can both outlive this object. The dialog is told first; the
// button's click handler, which captures this, is cleared only if it is still ours, since the
// button may have been given to another input.
VOneAnaInput3::~VOneAnaInput3()
{
  if (TFormAnaIn* dialog = TFormAnaIn::Instance()) dialog->InputDestroyed(*this);
  if (QAbstractButton* b = DetailsButton.data())
    if (ControlEvents* e = ControlEvents::Find(b); e && e->OnClick.IsSetBy(this)) e->OnClick.Clear();
}

// Makes the lasting bindings in the order in which their XML elements should stand. Settings that
// are null are skipped, and without an XML node the bindings are made without elements. The
// indexes given to check, edit and level are the slots that AttachControls fills, so both places
// must change together.
void VOneAnaInput3::Build()
{
  const std::string number = std::to_string(S.Number + 1);
  if (S.XmlNode) XmlView = std::make_unique<XmlNodeElement>(*S.XmlNode);
  // Elements in the order of the stored files.
  const auto element = [&](const char* name) -> IXmlElement* {
    if (!XmlView) return nullptr;
    // Adding the element first makes sure that the lookup in the view finds one.
    analogxml::FindOrAddElement(S.XmlNode, name);
    return XmlView->FindChild(name);
  };
  // The transition texts have no control in the row, so they are bound straight to their XML
  // elements; the dialog adds memos for them later.
  const auto text = [&](VSettingVarByteArray* s, const char* name) {
    if (s && S.XmlNode) s->MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(S.XmlNode, name));
  };
  const auto check = [&](int i, VSettingBit* bit, const char* key, const char* def, const char* xml) {
    if (!bit) return;
    Checks[size_t(i)] = &bit->MakeDependant<VSettingBit2Check>(nullptr, BitCheckTexts::Hint(key, def, number));
    if (IXmlElement* e = element(xml)) Checks[size_t(i)]->SetXmlNode(e);
  };
  const auto edit = [&](int i, VSettingVarByteArray* s, const char* xml) {
    if (!s) return;
    Edits[size_t(i)] = &s->MakeDependant<VSVBA2TEdit>(nullptr);
    if (IXmlElement* e = element(xml)) Edits[size_t(i)]->SetXmlNode(e);
  };
  // The byte inputs store the two message flags under other element names than the word inputs.
  // The test works because Build runs inside the derived constructor's body, where the object
  // already counts as that class.
  const bool isB = dynamic_cast<VOneAnaInputB*>(this) != nullptr;
  text(S.TextLM, "TextOnTransitionLM");
  text(S.TextML, "TextOnTransitionML");
  text(S.TextMH, "TextOnTransitionMH");
  text(S.TextHM, "TextOnTransitionHM");
  check(0, S.MentionValue, "HintAnaInMentV", "Ve zprávě o stavu uvádět hodnotu analogového vstupu %1",
        isB ? "InStateMessage" : "ValueInState");
  check(1, S.MentionState, "HintAnaInMentS", "Ve zprávě o stavu uvádět zónu analogového vstupu %1",
        isB ? "InStateMessageState" : "MentionInState");
  edit(0, S.Name, "Name");
  check(2, S.Negate, "HintAnaInCpl", "Negovat analogový vstup %1", "Negate");
  edit(1, S.StateL, "StateL");
  check(3, S.SendLM, "HintAnaInLM", "Odeslat zprávu, když analogový vstup %1 přejde z nízké do střední",
        "SendOnTransitionLM");
  check(4, S.SendML, "HintAnaInML", "Odeslat zprávu, když analogový vstup %1 přejde ze střední do nízké",
        "SendOnTransitionML");
  const auto level = [&](int i, const char* xml) {
    LevelEdits[size_t(i)] = MakeLevelEdit(i, nullptr, nullptr);
    IXmlElement* e = element(xml);
    if (!e) return;
    // MakeLevelEdit returns the common base type, so the casts find out whether this is a byte or
    // a word binding. For a level without a setting the pointer is null and both casts fail.
    if (auto* b = dynamic_cast<VSettingByte2TEdit*>(LevelEdits[size_t(i)])) b->SetXmlNode(e);
    if (auto* w = dynamic_cast<VSettingWord2TEdit*>(LevelEdits[size_t(i)])) w->SetXmlNode(e);
  };
  level(0, "Level1");
  level(1, "Hyst1");
  edit(2, S.StateM, "StateM");
  check(5, S.SendMH, "HintAnaInMH", "Odeslat zprávu, když analogový vstup %1 přejde ze střední do vysoké",
        "SendOnTransitionMH");
  check(6, S.SendHM, "HintAnaInHM", "Odeslat zprávu, když analogový vstup %1 přejde z vysoké do střední",
        "SendOnTransitionHM");
  level(2, "Level2");
  level(3, "Hyst2");
  edit(3, S.StateH, "StateH");
  if (S.ExtraByte) ExtraEdit = &S.ExtraByte->MakeDependant<VSettingByte2Interval2>(nullptr, 0, 255);
  if (S.Name) {
    if (S.ReservedWords) S.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*S.ReservedWords);
    S.Name->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{ainpool::NameCharacters, "", true});
  }
  // The thresholds restrict one another, so the derived class adds these rules for the whole set
  // and not level by level.
  AddConstraints();
}

// Gives the bindings from Build their widgets. It may be called again with other controls: the
// bindings move over and the previous details button loses its handler.
void VOneAnaInput3::AttachControls(const TAnaInput3Controls& c)
{
  NumberLabel = c.Number;
  if (c.Number) c.Number->setText(QString::number(S.Number + 1));
  // The three arrays follow the slot numbers used in Build: slot 3 is SendLM, slot 4 SendML. A
  // different order would tie a box to the wrong setting without any error.
  const std::array<QWidget*, 7> checks{c.MentionValue, c.MentionState, c.Negate, c.SendLM, c.SendML, c.SendMH, c.SendHM};
  for (size_t i = 0; i < Checks.size(); ++i)
    if (Checks[i]) Checks[i]->AttachControl(checks[i]);
  const std::array<QLineEdit*, 4> edits{c.Name, c.StateL, c.StateM, c.StateH};
  for (size_t i = 0; i < Edits.size(); ++i)
    if (Edits[i]) Edits[i]->AttachControl(edits[i]);
  const std::array<QLineEdit*, 4> levels{c.LevelLM, c.HystLM, c.LevelMH, c.HystMH};
  for (size_t i = 0; i < LevelEdits.size(); ++i) AttachLevelEdit(LevelEdits[i], levels[i]);
  if (auto* extra = dynamic_cast<VSettingByte2TEdit*>(ExtraEdit)) extra->AttachControl(c.ExtraByte);

  // The old button is released before the new one is stored; otherwise a click on it would still
  // open this input. A handler that another input has set there since is left alone.
  if (QAbstractButton* old = DetailsButton.data())
    if (ControlEvents* e = ControlEvents::Find(old); e && e->OnClick.IsSetBy(this)) e->OnClick.Clear();
  DetailsButton = c.Details;
  if (!c.Details) return;
  ControlEvents::Of(c.Details).OnClick.Set(this, [this] { analogui::Guard("AnaInputDetails", [this] { ShowDialog(); }); });
  VZelFormTranslator::SetComponentHint(
      c.Details, FormatArgs(modelsvc::SuffixedText("EEPROM", "HintAnaInDetails", "Podrobnosti pro analogový vstup %1"),
                            {S.Number + 1}));
}

// Binds the dialog's widgets to this input and records its state for CancelDialog. Bindings from
// an earlier opening are removed first, so a setting does not get two sets, and the saved mark is
// read before anything here touches the settings.
void VOneAnaInput3::AttachDialog(TFormAnaIn& d)
{
  DetachDialog();
  SavedAtOpen = modelsvc::ConfigurationSaved();
  const std::string number = std::to_string(S.Number + 1);
  d.setWindowTitle(platform::UiToQString(
      FormatArgs(modelsvc::SuffixedText("EEPROM", "AnalogInput", "Analogový vstup %1"), {S.Number + 1})));
  const auto check = [&](VSettingBit* bit, QCheckBox* box, const char* key, const char* def) {
    // The setting already has its value when this binding is made, so the binding is primed with
    // it; the row's bindings are made in Build without this step.
    if (!bit) return;
    Prime(DialogBinding<VSettingBit2Check>(*bit, DialogCleanup, box, BitCheckTexts::Hint(key, def, number)), bit->GetValue());
  };
  const auto edit = [&](VSettingVarByteArray* s, QLineEdit* e) {
    if (s) Prime(DialogBinding<VSVBA2TEdit>(*s, DialogCleanup, e), s->GetBytes());
  };
  const auto memo = [&](VSettingVarByteArray* s, QPlainTextEdit* m) {
    if (s) Prime(DialogBinding<VSVBA2TMemo>(*s, DialogCleanup, m), s->GetBytes());
  };
  check(S.MentionState, d.checkSendSt, "HintAnaInSendSt", "Ve zprávě o stavu uvádět název stavu analogového vstupu %1");
  check(S.MentionValue, d.checkSendVa, "HintAnaInSendVa", "Ve zprávě o stavu uvádět hodnotu analogového vstupu %1");
  edit(S.Name, d.editName);
  // A hidden negation box is not bound, and its setting is left out of the snapshot below as well.
  d.checkCpl->setVisible(!HideNegate);
  if (!HideNegate) check(S.Negate, d.checkCpl, "HintAnaInCpl", "Negovat analogový vstup %1");
  edit(S.StateL, d.editStateL);
  check(S.SendML, d.checkEventML, "HintAnaInEvtML", "Analogový vstup %1: oznamovat přechod střední->nízká");
  check(S.SendLM, d.checkEventLM, "HintAnaInEvtLM", "Analogový vstup %1: oznamovat přechod nízká->střední");
  MakeLevelEdit(0, d.editLML, &DialogCleanup);
  MakeLevelEdit(1, d.editLMH, &DialogCleanup);
  memo(S.TextLM, d.memoLM);
  memo(S.TextML, d.memoML);
  edit(S.StateM, d.editStateM);
  check(S.SendMH, d.checkEventMH, "HintAnaInEvtMH", "Analogový vstup %1: oznamovat přechod střední->vysoká");
  check(S.SendHM, d.checkEventHM, "HintAnaInEvtHM", "Analogový vstup %1: oznamovat přechod vysoká->střední");
  MakeLevelEdit(2, d.editMHL, &DialogCleanup);
  MakeLevelEdit(3, d.editMHH, &DialogCleanup);
  memo(S.TextMH, d.memoMH);
  memo(S.TextHM, d.memoHM);
  edit(S.StateH, d.editStateH);
  AttachUserButtons(d);

  // Each entry captures its value by copy, so later edits in the dialog do not alter what Cancel
  // brings back. The list is emptied first, as it still holds the entries of the previous opening.
  Snapshot.clear();
  for (VSettingBit* bit : {S.MentionState, S.MentionValue, S.SendML, S.SendLM, S.SendMH, S.SendHM})
    if (bit) Snapshot.push_back([bit, v = bit->GetValue()] { bit->LoadValue(v); });
  if (S.Negate && !HideNegate) Snapshot.push_back([bit = S.Negate, v = S.Negate->GetValue()] { bit->LoadValue(v); });
  for (VSettingVarByteArray* s : {S.Name, S.StateL, S.StateM, S.StateH, S.TextLM, S.TextML, S.TextMH, S.TextHM})
    if (s) Snapshot.push_back([s, v = s->GetBytes()] { s->SetValue(v); });
  // CancelDialog calls the entries without testing them, so LevelSnapshot and UsersSnapshot must
  // return something callable even when there is nothing to restore; an empty std::function would
  // throw.
  for (int i = 0; i < 4; ++i) Snapshot.push_back(LevelSnapshot(i));
  Snapshot.push_back(UsersSnapshot());
  AcceptAll();
}

void VOneAnaInput3::DetachDialog()
{
  // The list is swapped out before it runs, so a nested call to DetachDialog finds it empty and no
  // binding is removed twice.
  std::vector<std::function<void()>> cleanup;
  cleanup.swap(DialogCleanup);
  for (auto& f : cleanup) f();
  if (TFormAnaIn* d = TFormAnaIn::Instance()) DetachUserButtons(*d);
}

// Writes back the values from the opening, then accepts them. The saved mark comes last, so that
// the writes before it cannot override it. The bindings stay in place; removing them is left to
// DetachDialog.
void VOneAnaInput3::CancelDialog()
{
  for (auto& restore : Snapshot) restore();
  AcceptAll();
  modelsvc::PutBackSavedMark(SavedAtOpen);
}

// Climbs from the name setting to the topmost parent and requests the accept there, so it goes to
// the whole tree and not just to this input. Without a name setting there is no way up and nothing
// happens.
void VOneAnaInput3::AcceptAll()
{
  VSetting* top = S.Name;
  if (!top) return;
  while (top->Parent()) top = top->Parent();
  top->RequestAccept();
}

// ---------------------------------------------------------------------------------------------

VOneAnaInputB::VOneAnaInputB(const TAnaInput3Settings& settings, const Levels& levels, const Users& users)
    : VOneAnaInput3(settings), L(levels), U(users)
{
  // Must stay in the constructor body: by then L and U are set, and Build's calls reach this
  // class.
  Build();
}

// An input without user lists: the four pointers are null, so its list buttons stay hidden,
// OpenUsers returns at once and there is no list state to restore.
VOneAnaInputB::VOneAnaInputB(const TAnaInput3Settings& settings, const Levels& levels)
    : VOneAnaInputB(settings, levels, Users{})
{
}

VOneAnaInputB::~VOneAnaInputB() = default;

// Serves two callers: Build passes no cleanup and gets a binding that lasts, the dialog passes its
// list and gets one that is removed on detaching. Both show the stored range 0 to 255 as ShownMin
// to ShownMax.
VSetting* VOneAnaInputB::MakeLevelEdit(int i, QLineEdit* edit, std::vector<std::function<void()>>* cleanup)
{
  // Slots 0 to 3 are lower level, its hysteresis, upper level, its hysteresis; i is not checked,
  // so callers must stay in that range.
  VSettingByte* byte = std::array{L.LevelLM, L.HystLM, L.LevelMH, L.HystMH}[size_t(i)];
  if (!byte) return nullptr;
  const auto make = [&]() -> VSettingByte2IntervalShrinked& {
    if (cleanup)
      return DialogBinding<VSettingByte2IntervalShrinked>(*byte, *cleanup, edit, S.ShownMin, S.ShownMax, S.Suffix,
                                                          S.Decimals, uint8_t(0), uint8_t(255));
    return byte->MakeDependant<VSettingByte2IntervalShrinked>(edit, S.ShownMin, S.ShownMax, S.Suffix, S.Decimals,
                                                             uint8_t(0), uint8_t(255));
  };
  VSettingByte2IntervalShrinked& b = make();
  if (cleanup) Prime(b, byte->GetValue());
  return &b;
}

// A null binding or one of another type fails the cast and is passed over, so AttachControls need
// not test its slots.
void VOneAnaInputB::AttachLevelEdit(VSetting* binding, QLineEdit* edit)
{
  if (auto* b = dynamic_cast<VSettingByte2TEdit*>(binding)) b->AttachControl(edit);
}

std::function<void()> VOneAnaInputB::LevelSnapshot(int i)
{
  VSettingByte* byte = std::array{L.LevelLM, L.HystLM, L.LevelMH, L.HystMH}[size_t(i)];
  if (!byte) return [] {};
  return [byte, v = byte->GetValue()] { byte->LoadValue(v); };
}

// The rules compare all four thresholds, so an input that lacks one gets none of them.
void VOneAnaInputB::AddConstraints()
{
  if (L.LevelLM && L.HystLM && L.LevelMH && L.HystMH) AddThresholdConstraints(ByteThresholds{L.LevelLM, L.HystLM, L.LevelMH, L.HystMH});
}

void VOneAnaInputB::ShowDialog()
{
  if (TFormAnaIn* d = TFormAnaIn::Instance()) d->ShowInputB(this);
}

// Transitions are numbered LM, ML, MH, HM, so 2 opens the list for middle to high.
void VOneAnaInputB::OpenUsers(int transition, IListWindow* w)
{
  VUserList* list = std::array{U.LM, U.ML, U.MH, U.HM}[size_t(transition)];
  if (!list || !w) return;
  // The window's result is not used here; edits to a list are taken back by UsersSnapshot if the
  // whole dialog is cancelled.
  w->Open(list, [](bool) {});
}

void VOneAnaInputB::AttachUserButtons(TFormAnaIn& d)
{
  d.BtnUListLM->setVisible(U.LM);
  d.BtnUListML->setVisible(U.ML);
  d.BtnUListMH->setVisible(U.MH);
  d.BtnUListHM->setVisible(U.HM);
}

// Records the state of the four lists through the table they belong to. One table is asked for all
// of them, the one of the last list that has any, so the lists are expected to share it.
std::function<void()> VOneAnaInputB::UsersSnapshot()
{
  const std::vector<VUserList*> lists{U.LM, U.ML, U.MH, U.HM};
  VGlobalUserList* table = nullptr;
  for (VUserList* l : lists)
    if (l && l->Table()) table = l->Table();
  if (!table) return [] {};
  return [table, state = table->TakeState(lists)] { table->PutBackState(state); };
}

void VOneAnaInputB::DetachUserButtons(TFormAnaIn& d)
{
  for (QToolButton* b : {d.BtnUListLM, d.BtnUListML, d.BtnUListMH, d.BtnUListHM}) b->hide();
}

// ---------------------------------------------------------------------------------------------

VOneAnaInputW::VOneAnaInputW(const TAnaInput3Settings& settings, const Levels& levels)
    : VOneAnaInput3(settings), L(levels)
{
  Build();
}

VOneAnaInputW::~VOneAnaInputW() = default;

VSetting* VOneAnaInputW::MakeLevelEdit(int i, QLineEdit* edit, std::vector<std::function<void()>>* cleanup)
{
  VSettingWord* word = std::array{L.LevelLM, L.HystLM, L.LevelMH, L.HystMH}[size_t(i)];
  if (!word) return nullptr;
  // A hysteresis is a distance, not a position, so its ranges start at 0 and are as wide as the
  // level's. With shown limits -50 and 150 and stored limits 100 and 900, a level maps -50..150 to
  // 100..900, but a hysteresis maps 0..200 to 0..800.
  const bool hyst = i == 1 || i == 3;
  const int editMin = hyst ? 0 : S.ShownMin, editMax = hyst ? S.ShownMax - S.ShownMin : S.ShownMax;
  const int wordMin = hyst ? 0 : L.StoredMin, wordMax = hyst ? L.StoredMax - L.StoredMin : L.StoredMax;
  // The word binding takes suffix and decimals before the ranges, while the byte binding takes the
  // shown range first. Many of these arguments are plain numbers, so a swap could compile
  // unnoticed.
  VSettingWord2IntervalShrinked& b =
      cleanup ? DialogBinding<VSettingWord2IntervalShrinked>(*word, *cleanup, edit, S.Suffix, S.Decimals, editMin,
                                                            editMax, wordMin, wordMax)
              : word->MakeDependant<VSettingWord2IntervalShrinked>(edit, S.Suffix, S.Decimals, editMin, editMax, wordMin,
                                                                  wordMax);
  if (cleanup) Prime(b, word->GetValue());
  return &b;
}

void VOneAnaInputW::AttachLevelEdit(VSetting* binding, QLineEdit* edit)
{
  if (auto* w = dynamic_cast<VSettingWord2TEdit*>(binding)) w->AttachControl(edit);
}

// Captures the word's present value for CancelDialog; a missing level gets a step that does
// nothing, so the list can be run without tests.
std::function<void()> VOneAnaInputW::LevelSnapshot(int i)
{
  VSettingWord* word = std::array{L.LevelLM, L.HystLM, L.LevelMH, L.HystMH}[size_t(i)];
  if (!word) return [] {};
  return [word, v = word->GetValue()] { word->SetValue(v); };
}

// Besides the thresholds, the word rules get the stored limits, because a word input may use just
// part of the word's range.
void VOneAnaInputW::AddConstraints()
{
  if (L.LevelLM && L.HystLM && L.LevelMH && L.HystMH)
    AddThresholdConstraints(WordThresholds{L.LevelLM, L.HystLM, L.LevelMH, L.HystMH}, WordRange{L.StoredMin, L.StoredMax});
}

void VOneAnaInputW::ShowDialog()
{
  if (TFormAnaIn* d = TFormAnaIn::Instance()) d->ShowInputW(this);
}
