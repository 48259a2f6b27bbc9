/*
 * Shows an analog input on two pages, the kind with its linear table and the zones with their
 * transitions, and writes edits into the input's data. ShowInput fills the controls and hooks
 * bindings and handlers; Release takes them off again. Handlers change the input, call Changed and
 * redraw through RefreshZones or RefreshLinear. While Updating is above zero, refreshes and edit
 * handlers return at once, so text set by code is not read as typing. A level or hysteresis is
 * pending in EditLevelChange until EditLevelExit commits it. Refused texts are held by flags and
 * RefusedBoundary.
 */
#include "analog/ui/TFormAnaIn7.h"

#include "analog/AinDialogRules.h"
#include "analog/AnalogKinds.h"
#include "analog/VOneAnaInput7.h"
#include "analog/ui/AnaBindings.h"
#include "analog/ui/AnalogUi.h"
#include "foundation/NumberText.h"
#include "foundation/ZelFormat.h"
#include "foundation/ui/ZelFormUtils.h"
#include "lists/UserTreeRules.h"
#include "lists/ui/VActionList2Form.h"
#include "model/ModelServices.h"
#include "model/VSettingVarByteArray.h"
#include "model/ValueCodings.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/FormHelpers.h"
#include "model/ui/RefusedEdits.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingByteControls.h"
#include "platform/Questions.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using platform::TextType;
using platform::VirtualNode;
using platform::VirtualStringTree;

namespace {

using formhelpers::Named;
using formhelpers::Ui;

const char* const kAnaIn7Section = "FormAnaIn7";

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) { return Named(new QLabel(Ui(text), parent), name); }

// A width of 0 leaves the width to the layout.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int width = 0)
{
  auto* e = Named(new QLineEdit(parent), name);
  if (width) e->setFixedWidth(width);
  return e;
}

QToolButton* MakeTool(QWidget* parent, const char* name, const char* text)
{
  auto* b = Named(new QToolButton(parent), name);
  b->setText(Ui(text));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// The closed list is made 8 pixels higher than its pictures, so a 32-pixel picture gets a combo at
// least 40 high.
QComboBox* MakeKindCombo(QWidget* parent, const char* name, const TImageList& images)
{
  auto* c = Named(new QComboBox(parent), name);
  c->setIconSize(QSize(images.Width, images.Height));
  c->setMinimumHeight(images.Height + 8);
  c->setMinimumWidth(260);
  return c;
}

// The picture and text of the fixed-divider voltage list, drawn as the list's own items.
class Kind255Delegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TImageList& images = analogui::Kind255Images();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // The view's painter is shared by its items: font, pen and clip set here must not reach the
    // next one.
    painter->save();
    painter->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    // Centres the picture, rounding up: a row 41 high with a 32-pixel picture starts it at 5.
    const int b = (r.height() - images.Height + 1) / 2;
    images.Draw(*painter, r.left() + 2, r.top() + b, index.row());
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(selected);
    painter->setFont(font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(r);
    // The picture begins 2 pixels in, so an offset of width + 5 leaves a gap of 3. The rectangle
    // reaches past the item's right edge; the clip set above cuts the text there.
    painter->drawText(QRect(r.left() + images.Width + 5, r.top() + b + 1, r.width(), r.height()),
                      Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The extra 37 is the text offset used by paint for a 32-pixel picture (32 + 5), and 34 leaves
    // room for the picture's height.
    return {s.width() + 37, std::max(s.height(), 34)};
  }
};

// Keys that open a cell editor when typed on a focused cell: backspace (8), digits, plain letters
// and underscore. All are ASCII, so the later cast of EditKey to char loses nothing.
bool StartsEdit(char16_t key)
{
  return key == 8 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') ||
         key == '_';
}

// Callers go back to the normal colour by passing the palette's WindowText, so only the Text role
// is changed here.
void SetFontColour(QWidget* w, const QColor& colour)
{
  QPalette pal = w->palette();
  SetLiveColour(pal, QPalette::Text, colour);
  w->setPalette(pal);
}

} // namespace

// The order matters: the base makes the two sheets, the Build methods fill them, FinishPages adds
// the Close button after their controls, and HookTrees needs the trees of both pages.
TFormAnaIn7::TFormAnaIn7(IAnalogDialogHost* host, QWidget* parent)
    : TFormAnaDialog(host, parent, "FormAnaIn7", "Analogový vstup", "Zóny a události")
{
  BuildLinearPage();
  BuildEventsPage();
  FinishPages(560, 470);
  HookTrees();
}

// With null the refused check is skipped, and the input is released while the edits and trees
// still exist.
TFormAnaIn7::~TFormAnaIn7() { ShowInput(nullptr); }

void TFormAnaIn7::BuildLinearPage()
{
  QWidget* p = SheetTypPrep;
  LabelKind = MakeLabel(p, "LabelKind", "Typ vstupu:");
  ComboAinKind = MakeKindCombo(p, "ComboAinKind", analogui::BaseKindImages());
  ComboAinKind3 = MakeKindCombo(p, "ComboAinKind3", analogui::ExpansionKindImages());
  ComboAinKind2 = MakeKindCombo(p, "ComboAinKind2", analogui::Kind255Images());
  ComboAinKind2->setItemDelegate(new Kind255Delegate(ComboAinKind2));
  LabelUnitsPoint = MakeLabel(p, "LabelUnitsPoint", "Formát čísla:");
  AInTemplPts = Named(new QComboBox(p), "AInTemplPts");
  LabelUnitsPref = MakeLabel(p, "LabelUnitsPref", "Před číslem:");
  AInTemplPref_ = MakeEdit(p, "AInTemplPref_", 80);
  // The prefix field keeps its place in the grid, but hidden explicitly it stays out of sight when
  // the page is shown.
  LabelUnitsPref->hide();
  AInTemplPref_->hide();
  LabelUnitsPost = MakeLabel(p, "LabelUnitsPost", "Jednotky:");
  AInTemplPost = MakeEdit(p, "AInTemplPost", 80);

  MakeLinearTree(p, "Vstup", 50, 60);
  // Lets the tree open editors at all; which cells may be edited is decided by OnEditing through
  // CellEditable.
  VSTLinear->Editable = true;
  SBtnLinearAdd = MakeTool(p, "SBtnLinearAdd", "Přidat bod");
  SBtnLinearRem = MakeTool(p, "SBtnLinearRem", "Odebrat bod");

  auto* grid = new QGridLayout(p);
  grid->addWidget(LabelKind, 0, 0);
  // The three kind lists share this one cell; ShowInput shows the one that fits the input and
  // hides the other two.
  grid->addWidget(ComboAinKind, 0, 1, 1, 3);
  grid->addWidget(ComboAinKind2, 0, 1, 1, 3);
  grid->addWidget(ComboAinKind3, 0, 1, 1, 3);
  grid->addWidget(LabelUnitsPoint, 1, 0);
  grid->addWidget(AInTemplPts, 1, 1);
  grid->addWidget(LabelUnitsPost, 1, 2, Qt::AlignRight);
  grid->addWidget(AInTemplPost, 1, 3);
  grid->addWidget(LabelUnitsPref, 2, 0);
  grid->addWidget(AInTemplPref_, 2, 1);
  grid->addWidget(VSTLinear, 3, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SBtnLinearAdd);
  buttons->addWidget(SBtnLinearRem);
  buttons->addStretch();
  grid->addLayout(buttons, 4, 0, 1, 4);
  grid->setColumnStretch(1, 1);

  connect(SBtnLinearAdd, &QToolButton::clicked, this, [this] { analogui::Guard("SBtnLinearAddClick", [this] { LinearAdd(); }); });
  connect(SBtnLinearRem, &QToolButton::clicked, this, [this] { analogui::Guard("SBtnLinearRemClick", [this] { LinearRemove(); }); });
}

void TFormAnaIn7::BuildEventsPage()
{
  QWidget* p = SheetEvents;
  VSTLevStat = Named(new VirtualStringTree(p), "VSTLevStat");
  VSTLevStat->Editable = true;
  // With static text on, the tree also asks OnGetText for a ttStatic text, the grey words that
  // ZoneText gives beside or instead of the row's own.
  VSTLevStat->ShowStaticText = true;
  VSTLevStat->AddColumn("", 230);
  VSTLevStat->header()->hide();
  // The one column takes the list's width, whatever the captions beside it leave.
  VSTLevStat->FitColumns(0);
  SBtnLevelAdd = MakeTool(p, "SBtnLevelAdd", "Přidat zónu");
  SBtnLevelRem = MakeTool(p, "SBtnLevelRem", "Odebrat zónu");
  ShapeStav = Named(new QFrame(p), "ShapeStav");
  ShapeTrans = Named(new QFrame(p), "ShapeTrans");
  // The two squares are the legend and also the source of the row colours: OnBeforeCellPaint reads
  // them back from these palettes, so a colour is changed here alone.
  for (auto [shape, colour] : {std::pair{ShapeStav, QColor(0xE8, 0xF4, 0xE8)}, std::pair{ShapeTrans, QColor(0xFF, 0xF4, 0xD8)}}) {
    shape->setFixedSize(14, 14);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    QPalette pal = shape->palette();
    pal.setColor(QPalette::Window, colour);
    shape->setPalette(pal);
  }
  LabelState = MakeLabel(p, "LabelState", "Stav (zóna)");
  LabelStav = MakeLabel(p, "LabelStav", "Název:");
  EditStateName1 = MakeEdit(p, "EditStateName1");
  LabelTrans = MakeLabel(p, "LabelTrans", "Přechod");
  LabelLevel = MakeLabel(p, "LabelLevel", "Úroveň:");
  EditLevel = MakeEdit(p, "EditLevel", 70);
  LabelPlusMinus = MakeLabel(p, "LabelPlusMinus", "±");
  EditHyst = MakeEdit(p, "EditHyst", 60);
  LabelPrefixSta = MakeLabel(p, "LabelPrefixSta", "");
  LabelPostfixSta = MakeLabel(p, "LabelPostfixSta", "");
  LabelDelayUp = MakeLabel(p, "LabelDelayUp", "Zpoždění nahoru:");
  LabelDelayUp2 = MakeLabel(p, "LabelDelayUp2", "h");
  EditDelayUp1 = MakeEdit(p, "EditDelayUp1", 36);
  EditDelayUp2 = MakeEdit(p, "EditDelayUp2", 36);
  EditDelayUp3 = MakeEdit(p, "EditDelayUp3", 44);
  LabDelay1 = MakeLabel(p, "LabDelay1", "m");
  LabDelay2 = MakeLabel(p, "LabDelay2", "s");
  LabelActionUp = MakeLabel(p, "LabelActionUp", "Akce:");
  AInActionUp = MakeTool(p, "AInActionUp", "...");
  LabelDelayDown = MakeLabel(p, "LabelDelayDown", "Zpoždění dolů:");
  LabelDelayDown2 = MakeLabel(p, "LabelDelayDown2", "h");
  EditDelayDown1 = MakeEdit(p, "EditDelayDown1", 36);
  EditDelayDown2 = MakeEdit(p, "EditDelayDown2", 36);
  EditDelayDown3 = MakeEdit(p, "EditDelayDown3", 44);
  LabDelay3 = MakeLabel(p, "LabDelay3", "m");
  LabDelay4 = MakeLabel(p, "LabDelay4", "s");
  LabelActionDown = MakeLabel(p, "LabelActionDown", "Akce:");
  AInActionDown = MakeTool(p, "AInActionDown", "...");

  auto* grid = new QGridLayout(p);
  grid->addWidget(VSTLevStat, 0, 0, 9, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(SBtnLevelAdd);
  listButtons->addWidget(SBtnLevelRem);
  listButtons->addStretch();
  grid->addLayout(listButtons, 9, 0);

  auto* state = new QHBoxLayout;
  state->addWidget(ShapeStav);
  state->addWidget(LabelState);
  state->addStretch();
  grid->addLayout(state, 0, 1);
  auto* name = new QHBoxLayout;
  name->addWidget(LabelStav);
  name->addWidget(EditStateName1);
  grid->addLayout(name, 1, 1);

  auto* trans = new QHBoxLayout;
  trans->addWidget(ShapeTrans);
  trans->addWidget(LabelTrans);
  trans->addStretch();
  grid->addLayout(trans, 3, 1);
  auto* level = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelLevel, LabelPrefixSta, EditLevel, LabelPlusMinus, EditHyst, LabelPostfixSta})
    level->addWidget(w);
  level->addStretch();
  grid->addLayout(level, 4, 1);
  // Each delay takes two grid rows, its caption and below it the line of hours, minutes and
  // seconds with the action button: up uses rows 5 and 6, down rows 7 and 8.
  const auto delayRow = [&](int row, QLabel* label, QLineEdit* h, QLabel* hl, QLineEdit* m, QLabel* ml, QLineEdit* s,
                            QLabel* sl, QLabel* actionLabel, QToolButton* action) {
    grid->addWidget(label, row, 1);
    auto* line = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{h, hl, m, ml, s, sl}) line->addWidget(w);
    line->addSpacing(12);
    line->addWidget(actionLabel);
    line->addWidget(action);
    line->addStretch();
    grid->addLayout(line, row + 1, 1);
  };
  delayRow(5, LabelDelayUp, EditDelayUp1, LabelDelayUp2, EditDelayUp2, LabDelay1, EditDelayUp3, LabDelay2, LabelActionUp,
           AInActionUp);
  delayRow(7, LabelDelayDown, EditDelayDown1, LabelDelayDown2, EditDelayDown2, LabDelay3, EditDelayDown3, LabDelay4,
           LabelActionDown, AInActionDown);
  grid->setRowStretch(8, 1);
  grid->setColumnStretch(0, 1);

  connect(SBtnLevelAdd, &QToolButton::clicked, this, [this] { analogui::Guard("SBtnLevelAddClick", [this] { LevelAdd(); }); });
  connect(SBtnLevelRem, &QToolButton::clicked, this, [this] { analogui::Guard("SBtnLevelRemClick", [this] { LevelRemove(); }); });
  // textChanged also fires when the code sets the text; the handlers tell the two apart by
  // Updating.
  connect(EditStateName1, &QLineEdit::textChanged, this,
          [this] { analogui::Guard("EditStateName1Change", [this] { EditStateName1Change(); }); });
  connect(EditLevel, &QLineEdit::textChanged, this,
          [this] { analogui::Guard("EditLevelChange", [this] { EditLevelChange(Source::Level); }); });
  connect(EditHyst, &QLineEdit::textChanged, this,
          [this] { analogui::Guard("EditLevelChange", [this] { EditLevelChange(Source::Hyst); }); });
  // The six delay edits share one source, because EditLevelChange reads both delays again at any
  // change.
  for (QLineEdit* e : {EditDelayUp1, EditDelayUp2, EditDelayUp3, EditDelayDown1, EditDelayDown2, EditDelayDown3})
    connect(e, &QLineEdit::textChanged, this,
            [this] { analogui::Guard("EditLevelChange", [this] { EditLevelChange(Source::Delay); }); });
  // Escape in any of them takes a refused text back.
  for (QLineEdit* e : {EditLevel, EditHyst, EditDelayUp1, EditDelayUp2, EditDelayUp3, EditDelayDown1, EditDelayDown2,
                       EditDelayDown3})
    e->installEventFilter(this);
}

void TFormAnaIn7::HookTrees()
{
  // The linear table's edits.
  VSTLinear->OnEditing.Set(this, [this](VirtualNode* node, int column, bool& allowed) {
    allowed = node && CellEditable(VSTLinear, int(node->Index), column);
  });
  // EditKey carries the key that opened the editor from TreeKeyPress to here, where it is applied
  // to the cell's text, so the first keystroke is not lost.
  VSTLinear->OnCreateEditor.Set(this, [this](VirtualNode* node, int column, std::shared_ptr<platform::IVTEditLink>& link) {
    if (!node) return;
    MFEdit1->SetAlignment(TAlignment::taRightJustify);
    const std::string cell = LinearCellText(int(node->Index), column);
    std::string text = cell;
    if (EditKey) text = ApplyKeyToText(char(EditKey), cell);
    // Cleared at once, so an editor opened later by a double click starts from the plain cell
    // text.
    EditKey = 0;
    // The last argument says whether the key already changed the text the editor starts with.
    VSTEditor1->StartTextEdit(link, text, text != cell);
  });
  VSTLinear->OnNewText.Set(this, [this](VirtualNode* node, int column, const std::string& text) {
    analogui::Guard("VSTLinearNewText", [&] {
      // The row is checked against the points as they are now, since the tree's rows are a count
      // of their own.
      if (!node || !Input_ || node->Index >= Input_->Linear.Items.size()) return;
      TAinLinearPoint& point = Input_->Linear.Items[node->Index];
      uint16_t value = 0;
      bool taken = false;
      // The raw column is read in terms of the input's kind, the user column in the number format;
      // no other column takes text.
      if (column == 0) taken = TypedRaw(text, KindOfInput(), Input_->OnExpansion, value);
      else if (column == 3) taken = TypedUserValue(text, Input_->ValueFormat.GetValue(), value);
      else return;
      if (!taken) {
        // Told once the edit has ended; the point keeps the value in force.
        RefusedCellColumn = column;
        // Kept for OnEdited, where ReportRefusedCell shows the range.
        RefusedCellText = text;
        return;
      }
      (column == 0 ? point.Orig : point.Fixed) = value;
      Changed();
      RefreshLinear();
    });
  });
  VSTLinear->OnEdited.Set(this, [this](VirtualNode*, int) { analogui::Guard("VSTLinearEdited", [this] { ReportRefusedCell(); }); });
  VSTLinear->OnKeyPress.Set(this, [this](char16_t& key) { TreeKeyPress(VSTLinear, key); });
  VSTLinear->OnDblClick.Set(this, [this] {
    // The cursor position is turned into viewport coordinates, in which the tree looks up its
    // cells.
    const auto hit = VSTLinear->GetHitTestInfoAt(VSTLinear->viewport()->mapFromGlobal(QCursor::pos()));
    if (hit.Node && CellEditable(VSTLinear, int(hit.Node->Index), hit.Column)) VSTLinear->EditNode(hit.Node, hit.Column);
  });

  // The zone list.
  VSTLevStat->OnGetText.Set(this, [this](VirtualNode* node, int, TextType type, std::string& text) {
    if (node) text = ZoneText(int(node->Index), type == TextType::ttStatic);
  });
  VSTLevStat->OnPaintText.Set(this, [](VirtualNode*, int, TextType type, platform::TextPaint& paint) {
    if (type == TextType::ttStatic) paint.Color = QColor(Qt::gray);
  });
  VSTLevStat->OnBeforeCellPaint.Set(this, [this](QPainter& painter, VirtualNode* node, int, QRect rect) {
    if (!node) return;
    // Row kinds: 0 is a zone, 1 a transition; 2 and 3, the highest and lowest value, keep the
    // plain background.
    const int kind = ZoneListRowKind(int(node->Index), int(VSTLevStat->RootNodeCount()));
    if (kind == 0) painter.fillRect(rect, ShapeStav->palette().color(QPalette::Window));
    else if (kind == 1) painter.fillRect(rect, ShapeTrans->palette().color(QPalette::Window));
  });
  VSTLevStat->OnEditing.Set(this, [this](VirtualNode* node, int column, bool& allowed) {
    allowed = node && CellEditable(VSTLevStat, int(node->Index), column);
  });
  VSTLevStat->OnCreateEditor.Set(this, [this](VirtualNode* node, int, std::shared_ptr<platform::IVTEditLink>& link) {
    if (!node) return;
    MFEdit1->SetAlignment(TAlignment::taLeftJustify);
    const std::string cell = ZoneText(int(node->Index), false);
    std::string text = cell;
    if (EditKey) text = ApplyKeyToText(char(EditKey), cell);
    EditKey = 0;
    VSTEditor1->StartTextEdit(link, text, text != cell);
  });
  VSTLevStat->OnNewText.Set(this, [this](VirtualNode* node, int, const std::string& text) {
    analogui::Guard("VSTLevStatNewText", [&] {
      if (!node || !Input_) return;
      const int rows = int(VSTLevStat->RootNodeCount());
      if (ZoneListRowKind(int(node->Index), rows) != 0) return;
      // Tree rows also count transitions and end rows, so the row must be turned into an index
      // into States before use.
      const int zone = ZoneListStateIndex(int(node->Index), rows);
      if (zone >= int(Input_->States.Items.size())) return;
      // The name is device text: a letter the device lacks is folded, one it has no plain letter for
      // refused (the zone keeps its name); either is told once the edit has ended.
      bool replaced = false, refused = false;
      const std::string bytes = TypedDeviceText(text, replaced, refused);
      // At most one of the two texts is set: a refusal wins over a replaced letter. Each
      // assignment also drops what an earlier edit left behind.
      RefusedStateText = refused ? text : std::string();
      FoldedStateText = replaced && !refused ? text : std::string();
      if (refused) return;
      // The name is stored as device bytes; ZoneText turns it back into user-interface text.
      Input_->States.Items[size_t(zone)] = bytes;
      Changed();
      RefreshZones();
    });
  });
  VSTLevStat->OnEdited.Set(this, [this](VirtualNode*, int) {
    analogui::Guard("VSTLevStatEdited", [this] {
      // The exchange empties the field before the message opens, so an OnEdited that arrives
      // meanwhile has nothing to tell again.
      if (!RefusedStateText.empty()) RefuseDeviceText(std::exchange(RefusedStateText, {}));
      if (!FoldedStateText.empty()) TellFoldedDeviceText(std::exchange(FoldedStateText, {}));
    });
  });
  VSTLevStat->OnKeyPress.Set(this, [this](char16_t& key) { TreeKeyPress(VSTLevStat, key); });
  VSTLevStat->OnFocusChanged.Set(this, [this](VirtualNode*, int) {
    analogui::Guard("VSTLevStatFocusChanged", [this] {
      // When the focus was put back on the boundary with refused text, the refresh for the new row
      // must not run.
      if (HoldRefusedRow()) return;
      EditLevelExit();
      RefreshZones();
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Showing an input

void TFormAnaIn7::Release()
{
  // Runs before another input is taken and when the window lets go. A handler or control that
  // ShowInput attaches to the input must be taken off here, or the input would go on driving a
  // window that shows something else.
  VOneAnaInput7* in = Input_;
  if (!in) return;
  // A pending level must be committed while Input_ and the focused row still name it.
  EditLevelExit();
  if (in->Pool) in->Pool->RequestAccept();
  VOneAnaInput7Bindings& b = VOneAnaInput7Bindings::Of(*in);
  b.KindCombo->AttachControl(nullptr);
  // These handlers capture this window, so they must not outlive its hold on the input.
  in->Kind.OnChange.ClearIfSetBy(this);
  in->ValueFormat.OnChange.ClearIfSetBy(this);
  in->PostfixSetting.OnChange.ClearIfSetBy(this);
  b.DecimalsCombo->OnItemChange.ClearIfSetBy(this);
  b.PrefixEdit->AttachControl(nullptr);
  b.PostfixEdit->AttachControl(nullptr);
  b.DecimalsCombo->AttachControl(nullptr);
  b.PrefixLabel->AttachControl(nullptr);
  b.PostfixLabel->AttachControl(nullptr);
  for (VActionList2Form* c : b.ActionForms)
    if (c) c->AttachButton(nullptr);
  b.ShowDetailsOpen(false);
  // While a kind question is open on this input the link stays, so that the input can still report
  // its end; AskKindChange cuts the link when the answer arrives.
  if (in != Asking_) Follow(in, this, false);
  Input_ = nullptr;
  // The flags belong to the input just released and must not mark the texts of the next one.
  ForgetRefusedTexts();
}

void TFormAnaIn7::ShowInput(VOneAnaInput7* input)
{
  // Another input waits until what was typed for this one is mended or taken back.
  if (input && Input_ && input != Input_ && NamesRefused()) return;
  // An open cell editor belongs to a row of the old input; its text must not land in the new one's
  // table.
  if (VSTLinear->IsEditing()) VSTLinear->CancelEditNode();
  if (VSTLevStat->IsEditing()) VSTLevStat->CancelEditNode();
  // Take releases the old input and links the new one; for null it hides the window and there is
  // nothing to fill.
  if (!Take(this, Input_, input)) return;
  // Everything up to the matching decrement fills controls. Meanwhile the refreshes do nothing,
  // and the two calls after it bring the pages up to date once.
  ++Updating;
  VSTLevStat->Clear();
  VSTLevStat->SetRootNodeCount(uint32_t(ZoneListRowCount(int(input->States.Items.size()))));
  if (VirtualNode* first = VSTLevStat->Child(nullptr, 0)) {
    VSTLevStat->SetFocusedNode(first);
    VSTLevStat->SetSelected(first, true);
  }
  ResetLinearTree(int(input->Linear.Items.size()), kAnaIn7Section, "Vstup");
  VOneAnaInput7Bindings& b = VOneAnaInput7Bindings::Of(*input);
  // An item's position equals its number of decimals: item 0, xxxxx, has none and item 2, xxx.xx,
  // has two.
  FillItems(AInTemplPts, "EEPROM", "AInTemplPts", {"xxxxx", "xxxx.x", "xxx.xx", "xx.xxx", "x.xxxx"});
  b.PostfixEdit->AttachControl(AInTemplPost);
  // This handler gets the old format as well as the new one, which rescaling the points needs; the
  // ValueFormat handler below only redraws.
  b.DecimalsCombo->OnItemChange.Set(this, [this](VSetting&, uint8_t value, uint8_t old) { ValueFormatChanging(value, old); });
  b.DecimalsCombo->AttachControl(AInTemplPts);
  input->ValueFormat.OnChange.Set(this, [this](VSettingByte&, bool, uint8_t&, uint8_t) {
    analogui::Guard("ValueFormatChanged", [this] {
      RefreshLinear();
      RefreshZones();
    });
  });
  b.PrefixLabel->AttachControl(LabelPrefixSta);
  b.PostfixLabel->AttachControl(LabelPostfixSta);

  // A FixedKind of 0 or more sets the kind in advance; the lists then only show it and are
  // disabled.
  const bool userKind = input->FixedKind < 0;
  if (input->OnExpansion) {
    FillItems(ComboAinKind3, "EEPROM", "ComboAinKind3",
              {"Napětí 0-10 V", "Proud 0-20 mA", "Teplota KTY 81-210", "Teplota Pt100", "Teplota Pt1000"},
              &analogui::ExpansionKindImages());
    b.KindCombo->AttachControlWithTexts(ComboAinKind3, "ComboAinKind3");
    // The lists not in use are set to no item, so they keep no choice from an input shown earlier.
    ComboAinKind->setCurrentIndex(-1);
    ComboAinKind2->setCurrentIndex(-1);
    ComboAinKind->hide();
    ComboAinKind2->hide();
    ComboAinKind3->show();
  } else if (input->Kind.GetValue() == 255) {
    // Kind 255 has a list of one item that is not attached to the kind setting, and no kind
    // handler is set for it below.
    ComboAinKind2->clear();
    ComboAinKind2->addItem(QIcon(analogui::Kind255Images().Images[0]),
                           platform::UiToQString(modelsvc::Text(kAnaIn7Section, "ComboAinKind2_0", "Napětí 0-30 V")));
    ComboAinKind2->setCurrentIndex(0);
    ComboAinKind->setCurrentIndex(-1);
    ComboAinKind3->setCurrentIndex(-1);
    ComboAinKind->hide();
    ComboAinKind3->hide();
    ComboAinKind2->show();
  } else {
    FillItems(ComboAinKind, "EEPROM", "ComboAinKind",
              {"Napětí 0-10 V", "Proud 0-20 mA", "Teplota KTY 81-210", "Teplota KTY 81-121", "Teplota KTY 81-151",
               "Teplota Ni 5000", "Izol. dig. vstup"},
              &analogui::BaseKindImages());
    b.KindCombo->AttachControlWithTexts(ComboAinKind, "ComboAinKind");
    ComboAinKind2->setCurrentIndex(-1);
    ComboAinKind3->setCurrentIndex(-1);
    ComboAinKind2->hide();
    ComboAinKind3->hide();
    ComboAinKind->show();
  }
  if (input->OnExpansion || input->Kind.GetValue() != 255)
    input->Kind.OnChange.Set(this, [this](VSettingByte&, bool force, uint8_t& value, uint8_t old) {
      // The handler gets the new value by reference, which lets AskKindChange put the old kind
      // back when the answer is not Yes.
      analogui::Guard("KindChanged", [&] { KindChanged(true, force, old, value); });
    });
  // Enabled both through the binding and, in the loop below, on the lists themselves, since the
  // list for kind 255 is not attached to the binding.
  b.KindCombo->SetEnabled(userKind);
  for (QComboBox* c : {ComboAinKind, ComboAinKind2, ComboAinKind3}) c->setEnabled(userKind);

  uint8_t kind = input->Kind.GetValue();
  // Called with equal kinds and bySetting false: no question, no reset, no change mark, only the
  // unit over the raw column. Its RefreshLinear returns at once because Updating is raised.
  KindChanged(false, false, kind, kind);
  input->PostfixSetting.OnChange.Set(this, [this](VSettingVarByteArray&, const std::string& units) {
    analogui::Guard("UnitsChanged", [&] { UnitsChanged(units); });
  });
  // The handler runs only on later changes, so the units in force are passed once by hand.
  UnitsChanged(input->PostfixSetting.GetBytes());
  --Updating;
  RefreshZones();
  RefreshLinear();
  UpdateCaption();
  show();
}

void TFormAnaIn7::InputDestroyed(VOneAnaInput7& input)
{
  // Asking_ is cleared before the window shows none. The open question then returns Gone, and
  // Release no longer keeps the link for it.
  Forget(input, Input_, Asking_);
}

void TFormAnaIn7::SetCaption(VOneAnaInput7& input, const std::string& name)
{
  // An input not shown here may report a new name too; it must not retitle the window.
  if (&input != Input_) return;
  const std::string key = input.CaptionKey;
  std::string pattern;
  if (!name.empty()) pattern = modelsvc::Text(kAnaIn7Section, key, key == "Caption" ? "Analogový vstup č. %1 - %2" : "%1 - %2");
  else pattern = modelsvc::Text(kAnaIn7Section, key + "E", key == "Caption" ? "Analogový vstup č. %1" : "%1");
  // Number counts from zero: input 0 is shown as 1. A caption text of the input's own takes its
  // place.
  const std::string number = input.Caption.empty() ? std::to_string(input.Number + 1) : input.Caption;
  setWindowTitle(platform::UiToQString(FormatArgs(pattern, {number, name})));
}

void TFormAnaIn7::UpdateCaption()
{
  if (Input_) SetCaption(*Input_, Input_->NameSetting.GetBytes());
}

void TFormAnaIn7::closeEvent(QCloseEvent* event)
{
  bool stays = false;
  // The check runs before the base handler, which would let the input go and accept the close. If
  // it throws, `stays` remains false and the window closes.
  analogui::Guard("FormClose", [&] { stays = NamesRefused(); });
  if (stays) {
    event->ignore();
    return;
  }
  TFormAnaDialog::closeEvent(event);
}

// Lists each refused level, hysteresis or delay with its caption and the text as typed, shows them
// in one message, and returns true when there was at least one.
bool TFormAnaIn7::NamesRefused()
{
  std::vector<TRefusedEdit> edits;
  for (QWidget* e : RefusedEdits()) edits.push_back({e, TypedText(e), FieldName(e), {}});
  if (edits.empty()) return false;
  KeepOpenForRefused(RefusedEditLines(edits, modelsvc::Text("AnalogDialogs", "RefusedLine", "%1: „%2“")));
  return true;
}

std::string TFormAnaIn7::FieldName(const QWidget* edit) const
{
  const auto caption = [](const QLabel* label) {
    // Strips the shortcut mark and the trailing colon, so "Úroveň:" is named "Úroveň" in the
    // message.
    QString text = label->text().remove(QLatin1Char('&')).trimmed();
    while (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return platform::QStringToUi(text.trimmed());
  };
  // The hysteresis has no caption of its own and is named by the level's with the sign, "Úroveň
  // ±". A delay is named through its minutes edit, the one RefusedEdits returns for the group.
  return edit == EditLevel           ? caption(LabelLevel)
         : edit == EditHyst          ? caption(LabelLevel) + " " + caption(LabelPlusMinus)
         : edit == EditDelayUp2      ? caption(LabelDelayUp)
         : edit == EditDelayDown2    ? caption(LabelDelayDown)
                                     : std::string();
}

// Puts the focus back on the boundary whose typed text was refused; true tells the focus handler
// to do nothing more. With nothing refused, or with that boundary still focused, the move stands.
bool TFormAnaIn7::HoldRefusedRow()
{
  if (RefusedBoundary < 0 || !Input_ || FocusedBoundary() == RefusedBoundary) return false;
  // What was typed for a boundary and refused is neither dropped nor taken for another row: the
  // row stays until it is mended or taken back.
  const auto keepRow = [this] {
    const int rows = int(VSTLevStat->RootNodeCount());
    // Searches for the row by its boundary index, since the rows also hold zones and the two ends.
    for (int row = 0; row < rows; ++row)
      if (ZoneListRowKind(row, rows) == 1 && ZoneListLevelIndex(row, rows) == RefusedBoundary) {
        VirtualNode* node = VSTLevStat->Child(nullptr, uint32_t(row));
        VSTLevStat->SetFocusedNode(node);
        // Only the kept row may be selected, not the one just clicked as well.
        VSTLevStat->ClearSelection();
        VSTLevStat->SetSelected(node, true);
        return;
      }
  };
  // If this fires OnFocusChanged again, the nested call finds the refused boundary focused and
  // returns false at the first test, so the two do not call each other without end.
  keepRow();
  // The row could not be focused again, for example because it no longer exists: the move is let
  // through.
  if (FocusedBoundary() != RefusedBoundary) return false;
  // Told once the tree has finished moving its focus, not inside its handler; the click that moved
  // it has selected its row meanwhile, so the kept row is selected again.
  platform::AskLater(this, [this, keepRow] {
    analogui::Guard("HoldRefusedRow", [this, &keepRow] {
      NamesRefused();
      // The text may have been mended or taken back by the time this runs; then the selection is
      // left alone.
      if (RefusedBoundary >= 0) keepRow();
    });
  });
  return true;
}

// Takes back the refused text of one field and leaves the others as they are. False means the edit
// held none, and the key goes on its usual way.
bool TFormAnaIn7::RevertRefused(QObject* edit)
{
  const auto in = [edit](std::initializer_list<QLineEdit*> edits) {
    return std::find(edits.begin(), edits.end(), edit) != edits.end();
  };
  // The three edits of a delay share one flag, because they are read together as one time.
  bool* flag = edit == EditLevel                                         ? &LevelRefused
               : edit == EditHyst                                        ? &HystRefused
               : in({EditDelayUp1, EditDelayUp2, EditDelayUp3})       ? &DelayUpRefused
               : in({EditDelayDown1, EditDelayDown2, EditDelayDown3}) ? &DelayDownRefused
                                                                         : nullptr;
  if (!flag || !*flag || !Input_) return false;
  *flag = false;
  // The row is free to change only when the last refused field is settled.
  if (!LevelRefused && !HystRefused && !DelayUpRefused && !DelayDownRefused) RefusedBoundary = -1;
  // With its flag down, the edit is filled again from the value in force; fields still refused
  // keep what was typed.
  RefreshZones();
  const auto normal = [](std::initializer_list<QLineEdit*> edits, bool refused) {
    if (!refused)
      for (QLineEdit* e : edits) SetFontColour(e, e->palette().color(QPalette::WindowText));
  };
  normal({EditLevel}, LevelRefused);
  normal({EditHyst}, HystRefused);
  normal({EditDelayUp1, EditDelayUp2, EditDelayUp3}, DelayUpRefused);
  normal({EditDelayDown1, EditDelayDown2, EditDelayDown3}, DelayDownRefused);
  // Typing then replaces the restored value at once.
  if (auto* e = qobject_cast<QLineEdit*>(edit)) e->selectAll();
  return true;
}

bool TFormAnaIn7::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    bool reverted = false;
    analogui::Guard("EditLevelEscape", [&] { reverted = RevertRefused(watched); });
    // The key ends here; otherwise it would go on to the window, where Escape closes it.
    if (reverted) return true;
  }
  // Only level and hysteresis are pending and need a commit on leaving or on Enter.
  // EditLevelChange writes the delays straight into the boundary.
  if (watched == EditLevel || watched == EditHyst) {
    if (event->type() == QEvent::FocusOut) {
      analogui::Guard("EditLevelExit", [this] { EditLevelExit(); });
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        analogui::Guard("EditLevelKeyPress", [this] { EditLevelExit(); });
        // Enter only commits and goes no further. A focus-out above is not stopped, since the edit
        // needs it for itself.
        return true;
      }
    }
  }
  return platform::Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Texts

int TFormAnaIn7::KindOfInput() const
{
  if (!Input_) return -1;
  // A fixed kind goes before the stored one; -1 stands for no input.
  return Input_->FixedKind >= 0 ? Input_->FixedKind : Input_->Kind.GetValue();
}

std::string TFormAnaIn7::UserValueToText(uint16_t value) const
{
  return ::UserValueToText(value, Input_ ? Input_->ValueFormat.GetValue() : 0, analogui::Separator());
}

// Drops the refusal flags and the red colour but not the texts, which the callers that need to
// then set or clear.
void TFormAnaIn7::ForgetRefusedTexts()
{
  RefusedBoundary = -1;
  LevelRefused = HystRefused = DelayUpRefused = DelayDownRefused = false;
  for (QLineEdit* e : {EditLevel, EditHyst, EditDelayUp1, EditDelayUp2, EditDelayUp3, EditDelayDown1, EditDelayDown2,
                       EditDelayDown3})
    SetFontColour(e, e->palette().color(QPalette::WindowText));
}

void TFormAnaIn7::ReportRefusedCell()
{
  // Both are taken out before the message opens, so that one refusal is told once. A column of -1
  // means that the edit just ended was not refused.
  const int column = std::exchange(RefusedCellColumn, -1);
  const std::string typed = std::exchange(RefusedCellText, {});
  if (column < 0 || !Input_) return;
  const char separator = analogui::Separator();
  if (column == 3) {
    // The low three bits of the format hold the decimals. With two of them the range reads from
    // -327.67 to 327.67, in the separator in use.
    const int decimals = Input_->ValueFormat.GetValue() & 7;
    RefuseValue(typed, ScaledIntToText(-32767, decimals, separator),
                          ScaledIntToText(32767, decimals, separator));
    return;
  }
  const TAinKindRow& row = AinKindRow(KindOfInput(), Input_->OnExpansion);
  // A kind row without a number carries negative decimals, which count as none here.
  const int decimals = std::max(0, row.Decimals);
  const std::string unit = analogui::UnitText(KindUnitUtf8(row));
  const auto shown = [&](int32_t n) { return ScaledIntToText(n, decimals, separator) + (unit.empty() ? "" : " " + unit); };
  RefuseValue(typed, shown(row.Min), shown(row.Max));
}

std::string TFormAnaIn7::LinearCellText(int row, int column) const
{
  if (!Input_ || row < 0 || row >= int(Input_->Linear.Items.size())) return {};
  const int kind = KindOfInput();
  const bool expansion = Input_->OnExpansion;
  // AinKindRow may be asked only for 255 or a kind inside its table; the cells of an unknown kind
  // stay blank.
  if (kind < 0 || kind > 255 || (kind != 255 && kind >= (expansion ? AinKindsExpansionCount : AinKindsBaseCount)))
    return {};
  const TAinLinearPoint& point = Input_->Linear.Items[size_t(row)];
  const TAinKindRow& kindRow = AinKindRow(kind, expansion);
  switch (column) {
  case 0: return modelsvc::UiDefaultLossy(::RawToText(point.Orig, kind, expansion, analogui::Separator()));
  case 1: return analogui::UnitText(KindUnitUtf8(kindRow));
  case 3:
    // A kind with negative decimals shows a logic level: H from 2048 to 32767, L otherwise. So
    // 2047 is L, 2048 is H, and 40000, negative as a signed word, is L again.
    if (kindRow.Decimals < 0) return (point.Fixed >= 2048 && point.Fixed <= 32767) ? "H" : "L";
    return UserValueToText(point.Fixed);
  case 4: return Input_->PostfixSetting.GetBytes();
  // This leaves the arrow column empty.
  default: return {};
  }
}

// The tree asks twice for each row, for the normal and the static text; a row that needs only one
// of them returns an empty string for the other.
std::string TFormAnaIn7::ZoneText(int row, bool staticText) const
{
  if (!Input_) return {};
  const int rows = int(VSTLevStat->RootNodeCount());
  switch (ZoneListRowKind(row, rows)) {
  case 2: return staticText ? modelsvc::Text(kAnaIn7Section, "HighestValue", "Nejvyšší hodnota") : std::string();
  case 3: return staticText ? modelsvc::Text(kAnaIn7Section, "LowestValue", "Nejnižší hodnota") : std::string();
  case 0: {
    const size_t zone = size_t(ZoneListStateIndex(row, rows));
    const std::string name = zone < Input_->States.Items.size() ? Input_->States.Items[zone] : std::string();
    // The placeholder is static text, so it never gets into the editor or the stored name.
    if (staticText) return name.empty() ? modelsvc::Text(kAnaIn7Section, "EmptyName", "(Prázdný název)") : std::string();
    return platform::DeviceToUi(name);
  }
  default: {
    if (staticText) return modelsvc::Text(kAnaIn7Section, "Transition", " (přechod)");
    const size_t b = size_t(ZoneListLevelIndex(row, rows));
    if (b >= Input_->Levels.Items.size()) return {};
    std::string text = modelsvc::UiDefaultLossy(
        AinBoundaryText(Input_->Levels.Items[b], KindOfInput(), Input_->ValueFormat.GetValue(), "", analogui::Separator()));
    const std::string& units = Input_->PostfixSetting.GetBytes();
    // Kind 4 is the logic input, whose boundary has no number for a unit to follow.
    if (KindOfInput() != 4 && !units.empty()) text += " " + units;
    return text;
  }
  }
}

// ---------------------------------------------------------------------------------------------
// Refreshes

void TFormAnaIn7::SetStateArea(bool enabled)
{
  for (QWidget* w : std::initializer_list<QWidget*>{LabelState, LabelStav, EditStateName1}) w->setEnabled(enabled);
  // RefreshZones calls this with Updating raised, so the clearing is not taken for typing.
  if (!enabled) EditStateName1->clear();
}

void TFormAnaIn7::SetTransitionArea(bool enabled)
{
  for (QWidget* w : std::initializer_list<QWidget*>{LabelTrans, LabelLevel, EditLevel, LabelPlusMinus, EditHyst,
                                                    LabelPrefixSta, LabelPostfixSta, LabelDelayUp, LabelDelayUp2,
                                                    EditDelayUp1, EditDelayUp2, EditDelayUp3, LabDelay1, LabDelay2,
                                                    LabelActionUp, AInActionUp, LabelDelayDown, LabelDelayDown2,
                                                    EditDelayDown1, EditDelayDown2, EditDelayDown3, LabDelay3,
                                                    LabDelay4, LabelActionDown, AInActionDown})
    w->setEnabled(enabled);
  if (enabled) return;
  // The texts are cleared below, so their refusals must go too, or a hidden refusal would hold the
  // window open.
  ForgetRefusedTexts();
  for (QLineEdit* e : {EditLevel, EditHyst, EditDelayUp1, EditDelayUp2, EditDelayUp3, EditDelayDown1, EditDelayDown2,
                       EditDelayDown3})
    e->clear();
  // -1 is no boundary: every action form lets go of the two shared buttons, which are then
  // disabled.
  AttachActionButtons(-1);
}

// Each boundary has two action forms, up at 2 * b and down at 2 * b + 1: boundary 1 uses forms 2
// and 3. The window has just one pair of buttons, which moves to the boundary in focus.
void TFormAnaIn7::AttachActionButtons(int boundary)
{
  if (!Input_) return;
  VOneAnaInput7Bindings& b = VOneAnaInput7Bindings::Of(*Input_);
  // The other boundaries' forms let go first, so that a button has one form at a time; i / 2 is
  // the boundary that form i belongs to.
  for (int i = 0; i < 6; ++i)
    if (b.ActionForms[size_t(i)] && i / 2 != boundary) b.ActionForms[size_t(i)]->AttachButton(nullptr);
  bool up = false, down = false;
  if (boundary >= 0 && boundary < 3) {
    if (VActionList2Form* c = b.ActionForms[size_t(2 * boundary)]) c->AttachButton(AInActionUp), up = true;
    if (VActionList2Form* c = b.ActionForms[size_t(2 * boundary + 1)]) c->AttachButton(AInActionDown), down = true;
  }
  // A button whose form does not exist is disabled.
  AInActionUp->setEnabled(up);
  AInActionDown->setEnabled(down);
}

int TFormAnaIn7::FocusedRow(VirtualStringTree* tree) const
{
  VirtualNode* node = tree->FocusedNode();
  return node ? int(node->Index) : -1;
}

// Gives -1 unless the focused row is a transition, so callers can use the result both as an index
// and as a test.
int TFormAnaIn7::FocusedBoundary() const
{
  const int row = FocusedRow(VSTLevStat);
  const int rows = int(VSTLevStat->RootNodeCount());
  if (row < 0 || ZoneListRowKind(row, rows) != 1) return -1;
  return ZoneListLevelIndex(row, rows);
}

void TFormAnaIn7::RefreshZones()
{
  // This method sets texts and may move the focus, both of which call handlers that end up here
  // again; the counter stops that.
  if (Updating > 0 || !Input_) return;
  ++Updating;
  const int rows = ZoneListRowCount(int(Input_->States.Items.size()));
  if (int(VSTLevStat->RootNodeCount()) != rows) VSTLevStat->SetRootNodeCount(uint32_t(rows));
  VSTLevStat->Invalidate();
  const int kind = KindOfInput();
  // Nine rows are the full list, which fits four zones, the three boundaries between them and the
  // two end rows. The logic kind has fixed zones here, so both buttons are off.
  SBtnLevelAdd->setEnabled(kind != 4 && rows < 9);
  SBtnLevelRem->setEnabled(kind != 4 && rows > 0);
  if (!VSTLevStat->FocusedNode() && rows > 0) {
    VirtualNode* first = VSTLevStat->Child(nullptr, 0);
    VSTLevStat->SetFocusedNode(first);
    VSTLevStat->SetSelected(first, true);
  }
  const int row = FocusedRow(VSTLevStat);
  // No focused row is treated like an end row: nothing on the right can be edited.
  const int rowKind = row >= 0 ? ZoneListRowKind(row, rows) : 2;
  if (rows == 0 || rowKind == 2 || rowKind == 3) {
    SetStateArea(false);
    SetTransitionArea(false);
  } else if (rowKind == 0) {
    SetTransitionArea(false);
    const size_t zone = size_t(ZoneListStateIndex(row, rows));
    // The text is about to be replaced, so the next refused or replaced letter is told afresh.
    StateNameRefused = StateNameFolded = false;
    EditStateName1->setText(
        platform::UiToQString(platform::DeviceToUi(zone < Input_->States.Items.size() ? Input_->States.Items[zone] : "")));
    SetStateArea(true);
  } else {
    SetStateArea(false);
    const int b = ZoneListLevelIndex(row, rows);
    if (b < int(Input_->Levels.Items.size())) {
      const TAinLevel& level = Input_->Levels.Items[size_t(b)];
      // Another boundary's values replace whatever was refused; the same boundary keeps the texts
      // that were refused, as typed.
      if (b != RefusedBoundary) ForgetRefusedTexts();
      if (!LevelRefused) EditLevel->setText(platform::UiToQString(UserValueToText(level.Level)));
      if (!HystRefused) EditHyst->setText(platform::UiToQString(UserValueToText(level.Hyst)));
      // One stored code holds a whole delay; it is split into the texts of hours, minutes and
      // seconds.
      const LogTimeTexts up = DecodeLogTimeShown(level.DelayUp);
      const LogTimeTexts down = DecodeLogTimeShown(level.DelayDown);
      if (!DelayUpRefused) {
        EditDelayUp1->setText(platform::UiToQString(up.hours));
        EditDelayUp2->setText(platform::UiToQString(up.minutes));
        EditDelayUp3->setText(platform::UiToQString(up.seconds));
      }
      if (!DelayDownRefused) {
        EditDelayDown1->setText(platform::UiToQString(down.hours));
        EditDelayDown2->setText(platform::UiToQString(down.minutes));
        EditDelayDown3->setText(platform::UiToQString(down.seconds));
      }
      SetTransitionArea(true);
      // This must follow SetTransitionArea, which enables both action buttons; here the ones
      // without a form are disabled again.
      AttachActionButtons(b);
    }
  }
  --Updating;
}

void TFormAnaIn7::RefreshLinear()
{
  if (Updating > 0 || !Input_) return;
  const int points = int(Input_->Linear.Items.size());
  if (int(VSTLinear->RootNodeCount()) != points) VSTLinear->SetRootNodeCount(uint32_t(points));
  const int kind = KindOfInput();
  // A logic input has no numeric level or units, so those fields are hidden or disabled. The
  // delays and actions of its transitions stay.
  const bool logic = kind == 4;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelLevel, EditLevel, LabelPlusMinus, EditHyst, LabelPostfixSta})
    w->setVisible(!logic);
  LabelUnitsPost->setEnabled(!logic);
  AInTemplPost->setEnabled(!logic);
  // Kind 255 has a fixed divider, so its table is never editable, whatever the rule for kinds
  // says.
  const bool editable = AinLinearEditable(kind, Input_->OnExpansion) && kind != 255;
  // The buttons keep the number of points between the two limits.
  SBtnLinearAdd->setEnabled(editable && points < AinDialogMaxPoints);
  SBtnLinearRem->setEnabled(editable && points > AinDialogMinPoints);
  LabelUnitsPoint->setEnabled(editable);
  AInTemplPts->setEnabled(editable);
  VSTLinear->setEnabled(editable);
  VSTLinear->Invalidate();
}

void TFormAnaIn7::Changed()
{
  if (Input_) AinMarkPoolChanged(*Input_);
}

// ---------------------------------------------------------------------------------------------
// Edits

bool TFormAnaIn7::CellEditable(VirtualStringTree* tree, int row, int column) const
{
  if (!Input_) return false;
  if (tree == VSTLinear)
    return AinLinearEditable(KindOfInput(), Input_->OnExpansion) && KindOfInput() != 255 &&
           AinLinearCellEditable(row, column, int(Input_->Linear.Items.size()));
  // In the zone list only zone names are edited in place; a transition is edited on the right side
  // of the page.
  return column == 0 && ZoneListRowKind(row, int(VSTLevStat->RootNodeCount())) == 0;
}

void TFormAnaIn7::TreeKeyPress(VirtualStringTree* tree, char16_t& key)
{
  if (!StartsEdit(key) || tree->IsEditing()) return;
  VirtualNode* node = tree->FocusedNode();
  if (!node) return;
  // With no focused column the first one is meant.
  const int column = std::max(0, tree->FocusedColumn());
  if (!CellEditable(tree, int(node->Index), column)) return;
  // The key is stored before EditNode, because OnCreateEditor reads it during that call. Setting
  // `key` to zero keeps the tree from handling it as well.
  EditKey = key;
  key = 0;
  // If no editor opened, the key is dropped; otherwise it would turn up in the next one.
  if (!tree->EditNode(node, column)) EditKey = 0;
}

void TFormAnaIn7::EditStateName1Change()
{
  // Text set by RefreshZones comes through here too and must not be stored as a new name.
  if (Updating > 0 || !Input_) return;
  const int row = FocusedRow(VSTLevStat);
  const int rows = int(VSTLevStat->RootNodeCount());
  if (row < 0 || ZoneListRowKind(row, rows) != 0) return;
  const size_t zone = size_t(ZoneListStateIndex(row, rows));
  if (zone >= Input_->States.Items.size()) return;
  const std::string typed = platform::QStringToUi(EditStateName1->text());
  bool replaced = false, refused = false;
  const std::string bytes = TypedDeviceText(typed, replaced, refused);
  if (refused) {
    // Told once while the text holds such a character; the zone keeps its name.
    if (!std::exchange(StateNameRefused, true)) RefuseDeviceText(typed);
    return;
  }
  StateNameRefused = false;
  // Told once while the text holds such a letter; the list shows the name as the device holds it.
  if (!replaced) StateNameFolded = false;
  else if (!std::exchange(StateNameFolded, true)) TellFoldedDeviceText(typed);
  Input_->States.Items[zone] = bytes;
  // Only the row is redrawn. RefreshZones would set the edit's text again in the middle of typing.
  VSTLevStat->InvalidateNode(VSTLevStat->FocusedNode());
  Changed();
}

void TFormAnaIn7::EditLevelChange(Source source)
{
  if (Updating > 0 || !Input_) return;
  const int i = FocusedBoundary();
  std::vector<TAinLevel>& levels = Input_->Levels.Items;
  if (i < 0 || i >= int(levels.size())) return;
  TAinLevel& level = levels[size_t(i)];
  // At a zero EditMark both level and hysteresis are read, whichever edit changed. Later only the
  // changed edit is read and the other value comes from the boundary.
  const bool fresh = level.EditMark == 0;
  const uint8_t format = Input_->ValueFormat.GetValue();
  // A text that is no number of the format, or one the level word cannot hold, is never pulled to a
  // limit: the value in force holds while it stands.
  const auto typed = [&](QLineEdit* edit, uint16_t inForce, bool& refused) {
    // For a refused text the value in force is used: with 100 in force, "12x" sets the flag and
    // gives 100.
    uint16_t value = inForce;
    refused = !TypedUserValue(platform::QStringToUi(edit->text()), format, value);
    return SignedCount(refused ? inForce : value);
  };
  int v = SignedCount(level.Level);
  if (source == Source::Level || fresh) v = typed(EditLevel, level.Level, LevelRefused);
  int h = SignedCount(level.Hyst);
  if (source == Source::Hyst || fresh) h = typed(EditHyst, level.Hyst, HystRefused);
  // The whole list is passed, not just this boundary. The result holds the level and hysteresis to
  // show and tells which of them had to be corrected.
  const TAinBoundaryFix fix = AinSetPendingBoundary(levels, i, v, h);
  {
    // The setText calls below would otherwise run this method again.
    ++Updating;
    // The edit being typed in is not rewritten, nor is a refused text. The mask turns a signed
    // count back into a word: -5 becomes 65531.
    if (!EditHyst->hasFocus() && !HystRefused)
      EditHyst->setText(platform::UiToQString(UserValueToText(uint16_t(fix.Hyst & 0xFFFF))));
    if (!EditLevel->hasFocus() && !LevelRefused)
      EditLevel->setText(platform::UiToQString(UserValueToText(uint16_t(fix.Level & 0xFFFF))));
    --Updating;
  }
  // Red marks a refused text, or a corrected value in the edit being typed in; blue marks a
  // corrected value in the edit without the focus.
  const auto colour = [](QLineEdit* e, bool flag, bool refused) {
    SetFontColour(e, refused ? QColor(Qt::red)
                     : !flag ? e->palette().color(QPalette::WindowText)
                     : e->hasFocus() ? QColor(Qt::red)
                                     : QColor(Qt::blue));
  };
  colour(EditHyst, fix.HystFixed, HystRefused);
  colour(EditLevel, fix.LevelFixed, LevelRefused);
  const auto delay = [&](std::initializer_list<QLineEdit*> edits, uint16_t& code, bool& refused) {
    const auto text = [&](size_t k) { return platform::QStringToUi(edits.begin()[k]->text()); };
    // The three texts make one code, so a delay is taken as a whole or not at all: one bad part
    // leaves the stored delay alone and turns all three edits red.
    const uint16_t read = EncodeLogTime(text(0), text(1), text(2), refused);
    if (!refused) code = read;
    for (QLineEdit* e : edits) SetFontColour(e, refused ? QColor(Qt::red) : e->palette().color(QPalette::WindowText));
  };
  delay({EditDelayUp1, EditDelayUp2, EditDelayUp3}, level.DelayUp, DelayUpRefused);
  delay({EditDelayDown1, EditDelayDown2, EditDelayDown3}, level.DelayDown, DelayDownRefused);
  // As long as one flag is up, the boundary is remembered, which makes HoldRefusedRow keep its
  // row; -1 lets the focus move freely.
  RefusedBoundary = LevelRefused || HystRefused || DelayUpRefused || DelayDownRefused ? i : -1;
  // Just this row is redrawn, since RefreshZones would write over the texts being typed.
  VSTLevStat->InvalidateNode(VSTLevStat->FocusedNode());
  Changed();
}

std::vector<QWidget*> TFormAnaIn7::RefusedEdits() const
{
  std::vector<QWidget*> edits;
  // The flags speak of the focused boundary; without one there is nothing to name.
  if (!Input_ || FocusedBoundary() < 0) return edits;
  if (LevelRefused) edits.push_back(EditLevel);
  if (HystRefused) edits.push_back(EditHyst);
  // The minutes edit stands for the whole delay; TypedText and FieldName expect that same edit.
  if (DelayUpRefused) edits.push_back(EditDelayUp2);
  if (DelayDownRefused) edits.push_back(EditDelayDown2);
  return edits;
}

std::string TFormAnaIn7::TypedText(const QWidget* edit) const
{
  const auto text = [](const QLineEdit* e) { return platform::QStringToUi(e->text()); };
  // Joins the three parts, so 1, 7x and 30 are named as "1:7x:30".
  if (edit == EditDelayUp2) return text(EditDelayUp1) + ":" + text(EditDelayUp2) + ":" + text(EditDelayUp3);
  if (edit == EditDelayDown2) return text(EditDelayDown1) + ":" + text(EditDelayDown2) + ":" + text(EditDelayDown3);
  const auto* e = qobject_cast<const QLineEdit*>(edit);
  return e ? text(e) : std::string();
}

// Commits the pending level and hysteresis of the focused boundary. It is called on focus out, on
// Enter, when a zone is added or removed, and before the input is let go.
void TFormAnaIn7::EditLevelExit()
{
  if (!Input_) return;
  const int i = FocusedBoundary();
  if (i < 0 || i >= int(Input_->Levels.Items.size())) return;
  // When there was nothing to commit, no change is marked and nothing is redrawn, so calling this
  // more than once in a row is cheap.
  if (!AinCommitBoundary(Input_->Levels.Items[size_t(i)])) return;
  // A refused text stays red: it was not taken.
  if (!LevelRefused) SetFontColour(EditLevel, EditLevel->palette().color(QPalette::WindowText));
  if (!HystRefused) SetFontColour(EditHyst, EditHyst->palette().color(QPalette::WindowText));
  Changed();
  // Shows the values as committed, in the list and in the edits.
  RefreshZones();
}

void TFormAnaIn7::KindChanged(bool bySetting, bool force, uint8_t oldKind, uint8_t& newKind)
{
  // While a configuration is built or loaded, kinds are set by the program: nobody is to be asked
  // and nothing is to be reset.
  if (Building() || !Input_) return;
  if (bySetting) {
    const std::string text =
        Input_->KindByJumpers
            ? modelsvc::Text(kAnaIn7Section, "ChangingJumpersPhy",
                             "Při změně typu vstupu se ztratí jeho současné nastavení.\r\nNezapomeňte přepojit "
                             "propojky uvnitř zařízení.\r\nOpravdu chcete změnit typ vstupu?")
            : modelsvc::Text(kAnaIn7Section, "ChangingJumpersVirt",
                             "Při změně typu vstupu se ztratí jeho současné nastavení.\r\nOpravdu chcete změnit typ "
                             "vstupu?");
    // While the question is open the old kind is back in newKind; only Yes puts the wanted one
    // there again. The input may be destroyed or replaced meanwhile, so Input_ is not used before
    // the answer is known.
    const KindAnswer answer = AskKindChange(this, Input_, Asking_, text, oldKind, newKind);
    if (answer == KindAnswer::No) {
      // The KTY item already chose its sensor: the table keeps telling which one it is.
      Input_->KtyVariant = Input_->GetKtyVariant();
      VSTLinear->Invalidate();
    }
    // For Gone and Other this must return without touching the input the question was about.
    if (answer != KindAnswer::Yes) return;
  }
  // A forced change resets the input even when the kind number is the same.
  const bool changed = force || newKind != oldKind;
  if (changed) {
    AinResetForKind(*Input_);
    RefreshZones();
  }
  const int kind = newKind;
  std::string unit;
  // Kind 255 has a row of its own outside both tables. A kind beyond its table leaves the unit
  // empty.
  if (kind == 255) unit = analogui::UnitText(KindUnitUtf8(AinKind255));
  else if ((Input_->OnExpansion && kind < AinKindsExpansionCount) || (!Input_->OnExpansion && kind < AinKindsBaseCount))
    unit = analogui::UnitText(KindUnitUtf8(AinKindRow(kind, Input_->OnExpansion)));
  VSTLinear->SetColumnText(1, unit);
  // The call from ShowInput has bySetting false and equal kinds, so merely showing an input does
  // not mark it as changed.
  if (bySetting || changed) Changed();
  RefreshLinear();
}

void TFormAnaIn7::ValueFormatChanging(uint8_t newFormat, uint8_t oldFormat)
{
  if (!Input_) return;
  // The points hold counts without a decimal point: 1234 reads 123.4 with one decimal and 12.34
  // with two. They are therefore converted when the format changes; the ValueFormat handler set in
  // ShowInput redraws them.
  AinRescaleFixed(Input_->Linear.Items, newFormat, oldFormat);
  Changed();
}

void TFormAnaIn7::UnitsChanged(const std::string& units)
{
  // The units appear over the last column, in its cells and in the transition rows, hence both
  // refreshes.
  VSTLinear->SetColumnText(4, units);
  RefreshLinear();
  RefreshZones();
}

void TFormAnaIn7::LinearAdd()
{
  if (!Input_) return;
  // The focused row tells where the point goes; it is -1 when no row has the focus.
  AinAddPoint(Input_->Linear.Items, FocusedRow(VSTLinear));
  Changed();
  RefreshLinear();
}

void TFormAnaIn7::LinearRemove()
{
  if (!Input_) return;
  // A false result means that no point was removed; the user is told and the input is not marked
  // as changed.
  if (!AinRemovePoint(Input_->Linear.Items, FocusedRow(VSTLinear))) {
    Refuse();
    return;
  }
  Changed();
  RefreshLinear();
}

void TFormAnaIn7::LevelAdd()
{
  if (!Input_) return;
  // The pending edit is committed first, while the focused row still matches its boundary; the new
  // one changes the rows.
  EditLevelExit();
  AinAddBoundary(Input_->Levels.Items, Input_->States.Items);
  // LevelCount is a setting of its own and must follow the size of Levels after each change.
  Input_->LevelCount.SetValue(uint8_t(Input_->Levels.Items.size()));
  Changed();
  RefreshZones();
}

void TFormAnaIn7::LevelRemove()
{
  if (!Input_) return;
  // With no boundary left there is nothing to remove: the press is refused before anything is
  // committed or changed.
  if (Input_->Levels.Items.empty()) {
    Refuse();
    return;
  }
  EditLevelExit();
  // Levels and States are passed together, because a boundary and a zone go at the same time.
  AinRemoveBoundary(Input_->Levels.Items, Input_->States.Items);
  Input_->LevelCount.SetValue(uint8_t(Input_->Levels.Items.size()));
  Changed();
  RefreshZones();
}

#include "moc_TFormAnaIn7.cpp"
