/*
 * Lays out the details window of a three-state analog input and passes it from one input to the
 * next. ShowInputB and ShowInputW hand the input to Take, which detaches the one held before,
 * attaches the new one and puts the window's key filter back on top. Held_ is the state that
 * closing, Escape and the user-list buttons act on. Before a visible window changes hands, or
 * closes by OK, NamesRefused commits the focused control and keeps the window as it is if a typed
 * value was refused. Cancel skips that check.
 */
#include "analog/ui/TFormAnaIn.h"

#include "analog/ui/AnalogUi.h"
#include "analog/ui/VOneAnaInput3.h"
#include "foundation/ui/ZelFormUtils.h"
#include "model/ModelServices.h"
#include "model/VSettingVarByteArray.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/FormHelpers.h"
#include "model/ui/RefusedEdits.h"
#include "platform/UiText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using formhelpers::Named;
using formhelpers::Ui;

// Set when a window is fully built, and cleared by the destructor only if it still names that
// window; null otherwise.
TFormAnaIn* g_formAnaIn = nullptr;

} // namespace

TFormAnaIn* TFormAnaIn::Instance() { return g_formAnaIn; }

TFormAnaIn::TFormAnaIn(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormAnaIn");
  setWindowTitle(Ui("Analogový vstup"));
  SetBorderStyle(platform::BorderStyle::bsDialog);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  LabelName = Named(new QLabel(Ui("Název:"), this), "LabelName");
  editName = Named(new QLineEdit(this), "editName");
  checkSendSt = Named(new QCheckBox(Ui("Uvádět stav"), this), "checkSendSt");
  checkSendVa = Named(new QCheckBox(Ui("Uvádět hodnotu"), this), "checkSendVa");
  checkCpl = Named(new QCheckBox(Ui("Negovat"), this), "checkCpl");
  // Builds the box of one boundary: level ± hysteresis on top, then check box, user button and
  // memo of the upward transition, then those of the downward one. The controls go back through
  // the reference parameters, so each call fills its own set of members.
  const auto group = [&](const char* name, const char* caption, QCheckBox*& upCheck, const char* upName,
                         const char* upText, QPlainTextEdit*& upMemo, const char* upMemoName, QCheckBox*& downCheck,
                         const char* downName, const char* downText, QPlainTextEdit*& downMemo,
                         const char* downMemoName, QLineEdit*& level, const char* levelName, QLineEdit*& hyst,
                         const char* hystName, QToolButton*& upUsers, const char* upUsersName, QToolButton*& downUsers,
                         const char* downUsersName) {
    auto* g = Named(new QGroupBox(Ui(caption), this), name);
    upCheck = Named(new QCheckBox(Ui(upText), g), upName);
    upMemo = Named(new QPlainTextEdit(g), upMemoName);
    downCheck = Named(new QCheckBox(Ui(downText), g), downName);
    downMemo = Named(new QPlainTextEdit(g), downMemoName);
    level = Named(new QLineEdit(g), levelName);
    hyst = Named(new QLineEdit(g), hystName);
    upUsers = Named(new QToolButton(g), upUsersName);
    downUsers = Named(new QToolButton(g), downUsersName);
    for (QToolButton* b : {upUsers, downUsers}) {
      b->setText(Ui("Uživatelé..."));
      b->hide();
    }
    for (QPlainTextEdit* m : {upMemo, downMemo}) m->setFixedHeight(48);
    level->setFixedWidth(80);
    hyst->setFixedWidth(80);
    auto* grid = new QGridLayout(g);
    auto* levels = new QHBoxLayout;
    // The label is named after its edit, such as "LabeleditMHL" for editMHL. The temporary string
    // lives until the statement ends, long enough for the Named call.
    levels->addWidget(Named(new QLabel(Ui("Úroveň:"), g), (std::string("Label") + levelName).c_str()));
    levels->addWidget(level);
    levels->addWidget(new QLabel(Ui("±"), g));
    levels->addWidget(hyst);
    levels->addStretch();
    grid->addLayout(levels, 0, 0, 1, 2);
    grid->addWidget(upCheck, 1, 0);
    grid->addWidget(upUsers, 1, 1);
    grid->addWidget(upMemo, 2, 0, 1, 2);
    grid->addWidget(downCheck, 3, 0);
    grid->addWidget(downUsers, 3, 1);
    grid->addWidget(downMemo, 4, 0, 1, 2);
    return g;
  };
  GroupMH = group("GroupMH", "Střední / vysoká", checkEventMH, "checkEventMH", "Zpráva střední->vysoká", memoMH, "memoMH",
                  checkEventHM, "checkEventHM", "Zpráva vysoká->střední", memoHM, "memoHM", editMHL, "editMHL", editMHH,
                  "editMHH", BtnUListMH, "BtnUListMH", BtnUListHM, "BtnUListHM");
  GroupLM = group("GroupLM", "Nízká / střední", checkEventLM, "checkEventLM", "Zpráva nízká->střední", memoLM, "memoLM",
                  checkEventML, "checkEventML", "Zpráva střední->nízká", memoML, "memoML", editLML, "editLML", editLMH,
                  "editLMH", BtnUListLM, "BtnUListLM", BtnUListML, "BtnUListML");
  LabelStateL = Named(new QLabel(Ui("Stav L:"), this), "LabelStateL");
  editStateL = Named(new QLineEdit(this), "editStateL");
  LabelStateM = Named(new QLabel(Ui("Stav M:"), this), "LabelStateM");
  editStateM = Named(new QLineEdit(this), "editStateM");
  LabelStateH = Named(new QLabel(Ui("Stav H:"), this), "LabelStateH");
  editStateH = Named(new QLineEdit(this), "editStateH");
  LabelValueType = Named(new QLabel(this), "LabelValueType");
  ComboValueType = Named(new QComboBox(this), "ComboValueType");
  // These two are put in no layout; hidden explicitly, they stay hidden when the window is shown.
  LabelValueType->hide();
  ComboValueType->hide();
  BtnOK = Named(new QPushButton(Ui("OK"), this), "BtnOK");
  BtnCancel = Named(new QPushButton(Ui("Storno"), this), "BtnCancel");
  for (QPushButton* b : {BtnOK, BtnCancel}) b->setAutoDefault(false);

  auto* main = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(LabelName, 0, 0);
  top->addWidget(editName, 0, 1, 1, 3);
  top->addWidget(checkSendSt, 1, 1);
  top->addWidget(checkSendVa, 1, 2);
  top->addWidget(checkCpl, 1, 3);
  main->addLayout(top);
  const auto stateRow = [&](QLabel* label, QLineEdit* edit) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit);
    main->addLayout(row);
  };
  // The rows run from high to low, so each boundary box lies between the two states it separates.
  stateRow(LabelStateH, editStateH);
  main->addWidget(GroupMH);
  stateRow(LabelStateM, editStateM);
  main->addWidget(GroupLM);
  stateRow(LabelStateL, editStateL);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  main->addLayout(buttons);
  // At least 420 wide, otherwise as large as the layout asks: a hint of 380 x 600 gives 420 x 600.
  setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

  connect(BtnOK, &QPushButton::clicked, this, [this] { analogui::Guard("BtnOKClick", [this] { BtnOKClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { analogui::Guard("BtnCancelClick", [this] { BtnCancelClick(); }); });
  const auto users = [this](QToolButton* b, int transition) {
    connect(b, &QToolButton::clicked, this, [this, transition] {
      analogui::Guard("BtnUListClick", [&] {
        // The cast gives null when no input is held or it is not a VOneAnaInputB; the click then
        // does nothing.
        if (auto* in = dynamic_cast<VOneAnaInputB*>(Held_)) in->OpenUsers(transition, Windows ? Windows->users : nullptr);
      });
    });
  };
  // The transition numbers: 0 and 1 are up and down between low and middle, 2 and 3 between middle
  // and high.
  users(BtnUListLM, 0);
  users(BtnUListML, 1);
  users(BtnUListMH, 2);
  users(BtnUListHM, 3);
  // The window sees Enter and Escape before its controls.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  FitFormToWorkArea(this);
  g_formAnaIn = this;
}

TFormAnaIn::~TFormAnaIn()
{
  // The held input is detached here, while the controls still exist; the base class destroys them
  // later.
  Take(nullptr);
  if (g_formAnaIn == this) g_formAnaIn = nullptr;
}

void TFormAnaIn::Take(VOneAnaInput3* input)
{
  if (Held_) Held_->DetachDialog();
  Held_ = input;
  if (!input) return;
  input->AttachDialog(*this);
  // The bindings hook the controls' keys: the window's filter goes on top again, so it sees them first.
  for (QWidget* w : findChildren<QWidget*>()) {
    w->removeEventFilter(this);
    w->installEventFilter(this);
  }
}

// Climbs from the input's Name setting to the root of its setting tree and asks for the refused
// edits of that whole tree.
std::vector<TRefusedEdit> TFormAnaIn::RefusedHere()
{
  std::vector<TRefusedEdit> here;
  VSetting* top = Held_ ? Held_->Settings().Name : nullptr;
  if (!top) return here;
  while (top->Parent()) top = top->Parent();
  // The root may cover settings edited elsewhere, so only edits whose control lies inside this
  // window are kept.
  for (TRefusedEdit& e : RefusedEdits(*top))
    if (e.control && isAncestorOf(e.control)) here.push_back(std::move(e));
  return here;
}

bool TFormAnaIn::NamesRefused()
{
  if (!Held_) return false;
  // The focused edit may hold text not yet taken; committing it first lets a refusal of it show up
  // in RefusedHere.
  CommitFocusedControl(this);
  const std::vector<TRefusedEdit> here = RefusedHere();
  if (here.empty()) return false;
  analogui::KeepOpenForRefused(nullptr, RefusedEditLines(here, modelsvc::Text("AnalogDialogs", "RefusedLine", "%1: „%2“")));
  return true;
}

// Asking for the input already held only shows the window, so its controls stay attached. Another
// input gets the window only if nothing typed in the visible window was refused.
void TFormAnaIn::ShowInputB(VOneAnaInputB* input)
{
  if (input && input == Held_) {
    show();
    return;
  }
  if (!input && !Held_) return;
  if (input && Held_ && isVisible() && NamesRefused()) return;
  Take(input);
  show();
}

void TFormAnaIn::ShowInputW(VOneAnaInputW* input)
{
  if (input && input == Held_) {
    show();
    return;
  }
  if (!input && !Held_) return;
  if (input && Held_ && isVisible() && NamesRefused()) return;
  Take(input);
  show();
}

void TFormAnaIn::InputDestroyed(VOneAnaInput3& input)
{
  // The input must still be whole when it calls this, since Take calls its DetachDialog.
  if (&input != Held_) return;
  Take(nullptr);
  hide();
}

// The refused check and the detaching are left to closeEvent, so OK and the title bar's close
// button end alike.
void TFormAnaIn::BtnOKClick() { close(); }

void TFormAnaIn::BtnCancelClick()
{
  if (VOneAnaInput3* in = Held_) {
    // Take clears Held_, hence the copy in `in`. The input is detached before CancelDialog runs.
    // hide() sends no close event, so refused texts do not keep a cancelled window open.
    Take(nullptr);
    in->CancelDialog();
  }
  hide();
}

void TFormAnaIn::closeEvent(QCloseEvent* event)
{
  bool stays = false;
  analogui::Guard("FormClose", [&] {
    // If the check throws, `stays` keeps its false and the window closes.
    stays = NamesRefused();
    if (!stays) Take(nullptr);
  });
  if (stays) event->ignore();
  else event->accept();
}

bool TFormAnaIn::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      // In a field that holds a refused value, Escape takes back that value alone (its binding does).
      bool refused = false;
      analogui::Guard("FormKeyPress", [&] {
        // An edit counts only if the key was meant for it: a refused value in another field does
        // not stop Escape from cancelling.
        for (const TRefusedEdit& e : RefusedHere()) refused = refused || e.control == watched;
      });
      if (refused) return platform::Form::eventFilter(watched, event);
      analogui::Guard("FormKeyPress", [this] { BtnCancelClick(); });
      return true;
    }
    // The filter sits on every child, the memos included, so Enter acts as OK there too and adds
    // no line break.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The edit takes its text before the window closes.
      if (auto* w = qobject_cast<QWidget*>(watched)) w->clearFocus();
      analogui::Guard("FormKeyPress", [this] { BtnOKClick(); });
      return true;
    }
  }
  return platform::Form::eventFilter(watched, event);
}

#include "moc_TFormAnaIn.cpp"
