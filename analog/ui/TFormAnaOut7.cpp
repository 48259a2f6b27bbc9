/*
 * Shows one analog output at a time: its kind, its number format and its table of linear points.
 * ShowOutput takes the output, attaches the combos to its bindings and sets change handlers on its
 * settings; Release undoes this when the window lets go. A new kind runs through KindChanged,
 * which asks the user, rebuilds the output's tables and reports the change to the pool, and
 * RefreshLinear then brings rows and buttons in line with the data. The window holds a plain
 * pointer to the output, so it must hear of its destruction through OutputDestroyed.
 */
#include "analog/ui/TFormAnaOut7.h"

#include "analog/AinDialogRules.h"
#include "analog/AnalogKinds.h"
#include "analog/VOneAnaOutput7.h"
#include "analog/ui/AnaBindings.h"
#include "analog/ui/AnalogUi.h"
#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "model/VSettingVarByteArray.h"
#include "model/ui/FormHelpers.h"
#include "model/ui/VSettingByteControls.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"
#include "platform/ui/TabPages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

using platform::VirtualNode;

namespace {

using formhelpers::Named;
using formhelpers::Ui;

// Section under which the caption, the kind question and the table texts are looked up.
const char* const kAnaOut7Section = "FormAnaOut7";

} // namespace

TFormAnaOut7::TFormAnaOut7(IAnalogDialogHost* host, QWidget* parent)
    : TFormAnaDialog(host, parent, "FormAnaOut7", "Analogový výstup", "Stavy")
{
  // The output's states are not edited here.
  platform::SetTabShown(*PageControl1, 1, false);

  QWidget* p = SheetTypPrep;
  LabelKind = Named(new QLabel(Ui("Typ výstupu:"), p), "LabelKind");
  ComboAoutKind = Named(new QComboBox(p), "ComboAoutKind");
  const TImageList& images = analogui::OutputKindImages();
  ComboAoutKind->setMinimumHeight(images.Height + 8);
  ComboAoutKind->setMinimumWidth(240);
  LabelUnitsPoint = Named(new QLabel(Ui("Formát čísla:"), p), "LabelUnitsPoint");
  AOutTemplPts = Named(new QComboBox(p), "AOutTemplPts");
  MakeLinearTree(p, "Výstup", 40, 40);
  SBtnLinearAdd = Named(new QToolButton(p), "SBtnLinearAdd");
  SBtnLinearAdd->setText(Ui("Přidat bod"));
  SBtnLinearRem = Named(new QToolButton(p), "SBtnLinearRem");
  SBtnLinearRem->setText(Ui("Odebrat bod"));

  auto* grid = new QGridLayout(p);
  grid->addWidget(LabelKind, 0, 0);
  grid->addWidget(ComboAoutKind, 0, 1);
  grid->addWidget(LabelUnitsPoint, 1, 0);
  grid->addWidget(AOutTemplPts, 1, 1);
  grid->addWidget(VSTLinear, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SBtnLinearAdd);
  buttons->addWidget(SBtnLinearRem);
  buttons->addStretch();
  grid->addLayout(buttons, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  FinishPages(430, 330);

  connect(SBtnLinearAdd, &QToolButton::clicked, this, [this] { analogui::Guard("SBtnLinearAddClick", [this] { LinearAdd(); }); });
  connect(SBtnLinearRem, &QToolButton::clicked, this, [this] { analogui::Guard("SBtnLinearRemClick", [this] { LinearRemove(); }); });
}

// Lets go of the output while this class's Release can still be reached; once the base destructor
// runs, the override is gone and the output's handlers would keep a pointer to a dead window.
TFormAnaOut7::~TFormAnaOut7() { ShowOutput(nullptr); }

// Undoes what ShowOutput attached. The accept request goes out first, while the combos are still
// attached, and Output_ is cleared last. With no output held it returns at once, so a second call
// has no effect.
void TFormAnaOut7::Release()
{
  VOneAnaOutput7* out = Output_;
  if (!out) return;
  if (out->Pool) out->Pool->RequestAccept();
  VOneAnaOutput7Bindings& b = VOneAnaOutput7Bindings::Of(*out);
  b.KindCombo->AttachControl(nullptr);
  // The handlers go only if this window set them, so one that another owner has put there
  // meanwhile stays.
  out->Kind.OnChange.ClearIfSetBy(this);
  out->ValueFormat.OnChange.ClearIfSetBy(this);
  b.DecimalsCombo->AttachControl(nullptr);
  b.ShowDetailsOpen(false);
  // An output with a kind question still open stays followed, so that its destruction during the
  // question can still clear Asking_.
  if (out != Asking_) Follow(out, this, false);
  Output_ = nullptr;
}

void TFormAnaOut7::ShowOutput(VOneAnaOutput7* output)
{
  // Everything below dereferences output, so Take has to answer false when there is none.
  if (!Take(this, Output_, output)) return;
  // Keeps RefreshLinear from working on a half-prepared window while the combos are filled and
  // attached. The count must drop again before the explicit refresh below, which would otherwise
  // return at once.
  ++Updating;
  ResetLinearTree(int(output->Linear.Items.size()), kAnaOut7Section, "Výstup");
  VOneAnaOutput7Bindings& b = VOneAnaOutput7Bindings::Of(*output);
  const TImageList& images = analogui::OutputKindImages();
  FillItems(ComboAoutKind, "EEPROM", "ComboAoutKind", {"Napětí 0-5 V", "Izolovaný digitální"}, &images);
  ComboAoutKind->setIconSize(QSize(images.Width, images.Height));
  b.KindCombo->AttachControl(ComboAoutKind);
  FillItems(AOutTemplPts, "EEPROM", "AOutTemplPts", {"xxxxx", "xxxx.x", "xxx.xx", "xx.xxx", "x.xxxx"});
  b.DecimalsCombo->AttachControl(AOutTemplPts);
  // Both handlers are set after the combos are attached, so the attaching cannot set them off.
  output->ValueFormat.OnChange.Set(this, [this](VSettingByte&, bool, uint8_t&, uint8_t) {
    analogui::Guard("ValueFormatChanged", [this] { RefreshLinear(); });
  });
  output->Kind.OnChange.Set(this, [this](VSettingByte&, bool force, uint8_t& value, uint8_t old) {
    analogui::Guard("KindChanged", [&] { KindChanged(true, force, old, value); });
  });
  --Updating;
  uint8_t kind = output->Kind.GetValue();
  // With equal kinds and both flags false this sets the unit text without asking, emptying the
  // tables or marking the configuration changed.
  KindChanged(false, false, kind, kind);
  RefreshLinear();
  SetCaption(*output, output->NameSetting.GetBytes());
  show();
}

void TFormAnaOut7::OutputDestroyed(VOneAnaOutput7& output)
{
  Forget(output, Output_, Asking_);
}

// Ignores outputs other than the one shown. Number counts from zero and the caption from one:
// Number 2 named "Pump" ends in "3 - Pump", while an empty name picks the pattern that has no
// place for it.
void TFormAnaOut7::SetCaption(VOneAnaOutput7& output, const std::string& name)
{
  if (&output != Output_) return;
  const std::string pattern = name.empty() ? modelsvc::Text(kAnaOut7Section, "CaptionE", "Analogový výstup č. %1")
                                           : modelsvc::Text(kAnaOut7Section, "Caption", "Analogový výstup č. %1 - %2");
  setWindowTitle(platform::UiToQString(FormatArgs(pattern, {output.Number + 1, name})));
}

// Reports an edit made in place: the pool's setting is marked changed, then the pool is told. An
// output without a pool reports nothing.
void TFormAnaOut7::Changed()
{
  if (!Output_ || !Output_->Pool) return;
  Output_->Pool->GetEepSetting()->MarkChanged(true);
  Output_->Pool->ChildChanged(Output_->Pool, false);
}

void TFormAnaOut7::KindChanged(bool bySetting, bool force, uint8_t oldKind, uint8_t& newKind)
{
  if (Building() || !Output_) return;
  if (bySetting) {
    const std::string text = modelsvc::Text(
        kAnaOut7Section, "ChangingJumpers",
        "Při změně typu výstupu se ztratí jeho současné nastavení.\r\nNezapomeňte přepojit propojky uvnitř "
        "zařízení.\r\nOpravdu chcete změnit typ výstupu?");
    // The output may be destroyed while the question is open, so any answer but Yes returns before
    // Output_ is used again.
    const KindAnswer answer = AskKindChange(this, Output_, Asking_, text, oldKind, newKind);
    if (answer == KindAnswer::No) VSTLinear->Invalidate();
    if (answer != KindAnswer::Yes) return;
  }
  // With force the tables are rebuilt even when the kind stays the same.
  const bool changed = force || newKind != oldKind;
  if (changed) {
    // The old points and states belong to the old kind, so both tables are emptied before the
    // constraints for the new one are applied. The sizes are read only afterwards. The state count
    // is capped to fit its byte: 300 states would give 255, where a bare cast would give 44.
    Output_->States.Items.clear();
    Output_->Linear.Items.clear();
    Output_->ApplyKindConstraints();
    Output_->StateCount.SetValue(uint8_t(std::min<size_t>(Output_->States.Items.size(), 255)));
    VSTLinear->SetRootNodeCount(uint32_t(Output_->Linear.Items.size()));
  }
  VSTLinear->SetColumnText(1, newKind < AoutKindsCount ? analogui::UnitText(KindUnitUtf8(AoutKindRow(newKind))) : "");
  // Opening the window is no change: only a kind the user chose marks the configuration changed.
  if (bySetting || changed) Changed();
  RefreshLinear();
}

void TFormAnaOut7::RefreshLinear()
{
  if (Updating > 0 || !Output_) return;
  const int points = int(Output_->Linear.Items.size());
  if (int(VSTLinear->RootNodeCount()) != points) VSTLinear->SetRootNodeCount(uint32_t(points));
  const bool logic = Output_->Kind.GetValue() == 1;
  // A table shorter than AinDialogMinPoints can only grow and a longer one only shrink; at exactly
  // that size both buttons are off, as they are for kind 1.
  SBtnLinearAdd->setEnabled(!logic && points < AinDialogMinPoints);
  SBtnLinearRem->setEnabled(!logic && points > AinDialogMinPoints);
  LabelUnitsPoint->setEnabled(!logic);
  // The format and the table are for viewing here, so they stay disabled for either kind.
  AOutTemplPts->setEnabled(false);
  VSTLinear->setEnabled(false);
  VSTLinear->Invalidate();
}

std::string TFormAnaOut7::LinearCellText(int row, int column) const
{
  // The tree can still hold its old row count after the points were cleared, so a row past the end
  // gives an empty text.
  if (!Output_ || row < 0 || row >= int(Output_->Linear.Items.size())) return {};
  // The kind comes from the combo, not from the setting; with nothing chosen the index is -1 and
  // the cells stay empty.
  const int kind = ComboAoutKind->currentIndex();
  if (kind != 0 && kind != 1) return {};
  const TAinLinearPoint& point = Output_->Linear.Items[size_t(row)];
  switch (column) {
  case 0:
    // A digital output shows a logic level instead of a number: 2047 gives L, 2048 to 32767 give
    // H, and anything above gives L again.
    if (kind == 1) return (point.Orig >= 2048 && point.Orig <= 32767) ? "H" : "L";
    return modelsvc::UiDefaultLossy(AoutRawToText(point.Orig, kind, analogui::Separator()));
  case 1: return analogui::UnitText(KindUnitUtf8(AoutKindRow(kind)));
  case 3: return UserValueToText(point.Fixed, Output_->ValueFormat.GetValue(), analogui::Separator());
  case 4: return "%";
  default: return {};
  }
}

void TFormAnaOut7::LinearAdd()
{
  if (!Output_) return;
  AoutAddPoint(Output_->Linear.Items);
  Changed();
  RefreshLinear();
}

void TFormAnaOut7::LinearRemove()
{
  if (!Output_) return;
  VirtualNode* node = VSTLinear->FocusedNode();
  // Without a focused row the index is -1. When no point is removed, the user is refused and
  // nothing is reported as changed.
  if (!AinRemovePoint(Output_->Linear.Items, node ? int(node->Index) : -1)) {
    Refuse();
    return;
  }
  Changed();
  RefreshLinear();
}

#include "moc_TFormAnaOut7.cpp"
