/*
 * Shows the live values of a connected device in a three-level tree and drives its outputs from a
 * panel beside it. SetEngine hooks the window to an engine, whose change notices arrive in
 * ChangeMonitoring: a structure change rebuilds slots_ and resets the model, while a value change
 * just repaints. The model keeps no texts, so painting leads through CellText and GroupAt to raw
 * group pointers in slots_, and Stale has to be asked before those are followed. Moving the focus
 * picks a control page in SelectionChanged, and the buttons and slider there act on the focused
 * group. Tick has to be called regularly, since it refreshes the view, refits the columns and
 * writes the log. The window can also move between a tab of the device page and a floating window
 * of its own.
 */
#include "protocol/ui/TFormMonitoring.h"

#include "foundation/ZelLanguage.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/UiText.h"
#include "protocol/Kx6v3.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxUniversal.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using platform::QStringToUi;
using platform::UiToQString;

namespace {

constexpr int kColumns = 8;
// The name and value columns share the spare width and are the last to shrink, so FitColumns
// computes them and no user width is remembered for them.
constexpr int kNameColumn = 3;
constexpr int kValueColumn = 5;
// Serves two timers in Tick: the repaint after a quiet spell and the refit of the columns.
constexpr uint32_t kRepaintMs = 500;
constexpr uint32_t kLogMs = 10000;
static_assert(sizeof(quintptr) == 8, "tree rows are addressed by 64-bit internal ids");
constexpr quintptr kLevel1 = quintptr(1) << 48; // internal id of a group row: its slot
// The row itself is not part of the id. The third dependency of group 4 in slot 1 is row 2 with id
// 2<<48 | 1<<20 | 4, so all dependencies of one group share one id.
constexpr quintptr kLevel2 = quintptr(2) << 48; // of a dependency row: slot << 20 | group
// Masks one 20-bit field, so a slot or group number must stay below 1048576 or it would run into
// its neighbour.
constexpr quintptr kField = 0xFFFFF;
// Holds both the DevLog switch and the saved column widths.
const char* const kRegistryKey = "Software\\ZEL s.r.o.\\KX Init\\Options\\Forms\\FormMonitoring";
// A private item role: the model answers it with a fill colour where a cell is to be drawn as a
// box, and CellDelegate reads it.
constexpr int kBoxRole = Qt::UserRole + 1;

} // namespace

// The tree asks the window for every text when it paints; it holds no copy of the values.
class TFormMonitoring::Model : public QAbstractItemModel {
public:
  explicit Model(TFormMonitoring& form) : QAbstractItemModel(&form), form_(form) {}

  // A child's id stores where its parent is: under a slot row it takes that slot's number, under a
  // group row the slot from the parent's id plus the parent's row. The check against rowCount also
  // stops a fourth level, as dependency rows report no children.
  QModelIndex index(int row, int column, const QModelIndex& parent) const override
  {
    if (row < 0 || column < 0 || column >= kColumns || row >= rowCount(parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, quintptr(0));
    if (parent.internalId() == 0) return createIndex(row, column, kLevel1 | quintptr(parent.row()));
    const quintptr slot = parent.internalId() & kField;
    return createIndex(row, column, kLevel2 | slot << 20 | quintptr(parent.row()));
  }
  // Undoes the packing of index. For id 2<<48 | 1<<20 | 4 it gives row 4 with id 1<<48 | 1, and
  // from there row 1 with id 0, which is the slot. Parents are given in column 0, the column
  // rowCount accepts as having children.
  QModelIndex parent(const QModelIndex& child) const override
  {
    const quintptr id = child.internalId();
    if (!child.isValid() || id == 0) return {};
    if ((id & kLevel2) == kLevel2) return createIndex(int(id & kField), 0, kLevel1 | ((id >> 20) & kField));
    return createIndex(int(id & kField), 0, quintptr(0));
  }
  int rowCount(const QModelIndex& parent) const override
  {
    const auto& all = form_.slots_;
    if (!parent.isValid()) return int(all.size());
    // By Qt's convention just the first column of a row has children; otherwise the same subtree
    // would appear under each cell.
    if (parent.column() != 0) return 0;
    const quintptr id = parent.internalId();
    if (id == 0) {
      const KxMonitoringSlot& slot = all.at(size_t(parent.row()));
      // Information rows come straight from the engine and have no group objects, so their number
      // is asked for and not taken from slot.groups.
      if (slot.number == kxSlotInfo) return form_.Engine ? form_.Engine->GetInfoRowCount() : 0;
      return int(slot.groups.size());
    }
    if ((id & kLevel2) == kLevel2) return 0;
    // GroupAt gives null while the groups are stale, so the dependencies of a freed group are not
    // touched.
    const TKX6v3_Monitoring* g = form_.GroupAt(parent);
    return g ? int(g->Dependencies.size()) : 0;
  }
  int columnCount(const QModelIndex&) const override { return kColumns; }
  QVariant data(const QModelIndex& index, int role) const override
  {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return UiToQString(form_.CellText(index));
    if (role == Qt::FontRole && index.internalId() == 0) {
      QFont f = form_.VSTValues->font();
      f.setBold(true);
      return f;
    }
    if (role == kBoxRole && index.internalId() != 0 && (index.column() == 3 || index.column() == 5 || index.column() == 6)) {
      // An information row is a direct child of the information slot. For a dependency row the
      // slot looked up here is merely slot 0, and the level test at the end rules that row out.
      const bool info = form_.slots_.at(size_t(index.parent().internalId() == 0 ? index.parent().row() : 0)).number ==
                            kxSlotInfo && (index.internalId() & kLevel2) != kLevel2;
      if (info && form_.Engine) {
        // The engine's table has no column for the row number, so its columns lie one to the left:
        // tree column 5 is engine column 4. CellText shifts in the same way.
        const uint32_t rgb = form_.Engine->GetInfoCellColor(index.column() - 1, index.row());
        return QColor(QRgb(rgb));
      }
      return QColor(Qt::white);
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override
  {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[kColumns] = {"Order", "Terminal", "Unfiltered", "Name", "=", "Value", "Zone", "Age"};
    // The equals sign is the same in each language, so it skips the translation.
    if (section == 4) return QStringLiteral("=");
    return UiToQString(form_.Text("VSTValues_" + std::to_string(section), names[section]));
  }
  // Called once slots_ has its new content. The reset makes the view drop its old indexes, whose
  // ids might point at other slots now, and the modelReset handler then restores the spans and the
  // widths.
  void Reset()
  {
    beginResetModel();
    endResetModel();
  }

private:
  TFormMonitoring& form_;
};

// Value cells are drawn as boxes: black outline, white (information cells: the engine's colour).
class TFormMonitoring::CellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QVariant box = index.data(kBoxRole);
    if (box.isValid()) {
      // Leaves a gap of two pixels on the right and one below, so neighbouring boxes don't touch.
      const QRect r = option.rect.adjusted(0, 0, -2, -1);
      painter->save();
      painter->fillRect(r, box.value<QColor>());
      painter->setPen(Qt::black);
      // A one-pixel outline covers one pixel more than its rectangle in each direction, so it is
      // drawn one smaller: a 98 by 19 fill gets a 97 by 18 rectangle and the edges meet.
      painter->drawRect(r.adjusted(0, 0, -1, -1));
      painter->restore();
      QStyleOptionViewItem o = option;
      // The box keeps its colour whatever the theme, so the text is set to black; a light text
      // from a dark theme would vanish on white. The base class paints last, on top of the box.
      o.palette.setColor(QPalette::Text, Qt::black);
      QStyledItemDelegate::paint(painter, o, index);
      return;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }
};

// The order matters: ConnectControls needs the widgets from all the Make methods, and HideTree at
// the end reads the selection and switches the control pages, so both must exist by then. With no
// engine set yet, the window starts with the request to connect a device.
TFormMonitoring::TFormMonitoring(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormMonitoring");
  // Undocked it stays open beside the main window, clear of its menu and buttons.
  SetPlacement(platform::Placement::BesideMain);
  QMenuBar* menuBar = MakeMenu();
  QWidget* treePanel = MakeTree();
  MakeControlSheets();
  QHBoxLayout* windowRow = MakeWindowRow();
  ConnectControls();
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  auto* panels = new QHBoxLayout;
  panels->addWidget(treePanel, 1);
  panels->addWidget(GroupSheet);
  layout->addLayout(panels, 1);
  layout->addLayout(windowRow);
  SetCzechTexts();
  resize(760, 420);
  HideTree();
}

QMenuBar* TFormMonitoring::MakeMenu()
{
  auto* menuBar = new QMenuBar(this);
  MenuShow = menuBar->addMenu(QString());
  MenuShow->setObjectName("MenuShow");
  ItemShowAll = MenuShow->addAction(QString());
  ItemShowAll->setObjectName("ItemShowAll");
  ItemShowFiltered = MenuShow->addAction(QString());
  ItemShowFiltered->setObjectName("ItemShowFiltered");
  ItemShowMini = MenuShow->addAction(QString());
  ItemShowMini->setObjectName("ItemShowMini");
  connect(ItemShowAll, &QAction::triggered, this, [this] { ItemShowAllClick(); });
  connect(ItemShowFiltered, &QAction::triggered, this, [this] { ItemShowFilteredClick(); });
  connect(ItemShowMini, &QAction::triggered, this, [this] { ItemShowMiniClick(); });
  return menuBar;
}

QWidget* TFormMonitoring::MakeTree()
{
  auto* treePanel = new QWidget(this);
  treePanel->setObjectName("PanelTree");
  VSTValues = new QTreeView(treePanel);
  VSTValues->setObjectName("VSTValues");
  VSTValues->setUniformRowHeights(true);
  VSTValues->setItemDelegate(new CellDelegate(VSTValues));
  VSTValues->header()->setSectionsMovable(true);
  VSTValues->header()->setStretchLastSection(false);
  // Must have its full size before a signal below can reach FitColumns or the resize handler, as
  // both index it by column.
  minWidths_.assign(kColumns, 0);
  model_ = new Model(*this);
  VSTValues->setModel(model_);
  // A group's caption takes its whole row: the first column needs only the width of the numbers.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // Spans are lost when the model resets, so they are set again each time. The handler is
    // connected after setModel, so the view's own reset has run before it.
    for (int row = 0; row < model_->rowCount(QModelIndex()); ++row)
      VSTValues->setFirstColumnSpanned(row, QModelIndex(), true);
    FitColumns();
  });
  connect(VSTValues->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // Remembers a width set by the user or by showEvent as the column's minimum. Without the
    // fitting_ test the widths FitColumns sets would become minimums too, and a column could never
    // shrink again.
    if (!fitting_ && column != kNameColumn && column != kValueColumn) minWidths_[size_t(column)] = width;
  });
  connect(VSTValues, &QTreeView::expanded, this, [this] { FitColumns(); });
  // The viewport's width is what the columns have to fill, and it changes also when a scroll bar
  // comes or goes; eventFilter catches that.
  VSTValues->viewport()->installEventFilter(this);
  // The selection model is created by setModel, so this connection has to follow it.
  connect(VSTValues->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
  connect(VSTValues, &QTreeView::collapsed, this, [this](const QModelIndex& node) {
    FitColumns();
    // A hidden focused child hands the focus to the collapsed node.
    const QModelIndex current = VSTValues->currentIndex();
    // Walks up from the focused row to see whether the collapsed node is one of its ancestors. Row
    // and id together identify a node, whatever the column. Moving the focus runs
    // SelectionChanged, so the panel no longer acts on a hidden output.
    for (QModelIndex p = current.parent(); p.isValid(); p = p.parent())
      if (p.row() == node.row() && p.internalId() == node.internalId()) {
        VSTValues->selectionModel()->setCurrentIndex(node.siblingAtColumn(0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
        break;
      }
  });
  LabelConnectPlease = new QLabel(treePanel);
  LabelConnectPlease->setObjectName("LabelConnectPlease");
  QFont big = LabelConnectPlease->font();
  big.setPointSize(big.pointSize() * 2);
  LabelConnectPlease->setFont(big);
  LabelConnectPlease->setAlignment(Qt::AlignCenter);
  auto* treeLayout = new QVBoxLayout(treePanel);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->addWidget(VSTValues);
  treeLayout->addWidget(LabelConnectPlease);
  return treePanel;
}

// Builds one page for each kind of value; SelectionChanged picks which one shows. The pages for
// inputs and unknown values stay empty, and the panel is hidden for them.
void TFormMonitoring::MakeControlSheets()
{
  GroupSheet = new QGroupBox(this);
  GroupSheet->setObjectName("GroupSheet");
  PageControl1 = new QStackedWidget(GroupSheet);
  PageControl1->setObjectName("PageControl1");
  const auto page = [this](const char* name) {
    auto* w = new QWidget(PageControl1);
    w->setObjectName(name);
    PageControl1->addWidget(w);
    return w;
  };
  const auto button = [](QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
  };
  SheetDIn = page("SheetDIn");
  SheetDOut = page("SheetDOut");
  BtnDOutChange = button(SheetDOut, "BtnDOutChange");
  BtnDOutImpulse = button(SheetDOut, "BtnDOutImpulse");
  auto* dOut = new QVBoxLayout(SheetDOut);
  dOut->addWidget(BtnDOutChange);
  dOut->addWidget(BtnDOutImpulse);
  dOut->addStretch();
  SheetAOut = page("SheetAOut");
  TrackBarAOut = new QSlider(Qt::Vertical, SheetAOut);
  TrackBarAOut->setObjectName("TrackBarAOut");
  // The slider covers the same 0 to 4095 that SetAOut sends, and a page step of 256 is a sixteenth
  // of it.
  TrackBarAOut->setRange(0, 4095);
  TrackBarAOut->setPageStep(256);
  TrackBarAOut->setTickInterval(256);
  TrackBarAOut->setTickPosition(QSlider::TicksRight);
  TrackBarAOut->setInvertedAppearance(true); // position 0 at the top is full scale
  CheckAOut = new QCheckBox(SheetAOut);
  CheckAOut->setObjectName("CheckAOut");
  auto* top = new QLabel(QStringLiteral("100 %"), SheetAOut);
  auto* bottom = new QLabel(QStringLiteral("0 %"), SheetAOut);
  auto* aOut = new QGridLayout(SheetAOut);
  aOut->addWidget(TrackBarAOut, 0, 0, 3, 1);
  aOut->addWidget(top, 0, 1, Qt::AlignTop);
  aOut->addWidget(bottom, 2, 1, Qt::AlignBottom);
  aOut->addWidget(CheckAOut, 3, 0, 1, 2);
  SheetAOutD = page("SheetAOutD");
  BtnAOutDOn = button(SheetAOutD, "BtnAOutDOn");
  BtnAOutDOff = button(SheetAOutD, "BtnAOutDOff");
  auto* aOutD = new QVBoxLayout(SheetAOutD);
  aOutD->addWidget(BtnAOutDOn);
  aOutD->addWidget(BtnAOutDOff);
  aOutD->addStretch();
  Sheet_Unknown = page("Sheet_Unknown");
  auto* sheetLayout = new QVBoxLayout(GroupSheet);
  sheetLayout->addWidget(PageControl1);
}

QHBoxLayout* TFormMonitoring::MakeWindowRow()
{
  // The window's own buttons sit under the tree, so the controls' panel shows only when it has some.
  auto* windowRow = new QHBoxLayout;
  windowRow->setContentsMargins(0, 0, 0, 0);
  CheckDevLog = new QCheckBox(QStringLiteral("devlog"), this);
  CheckDevLog->setObjectName("CheckDevLog");
  windowRow->addWidget(CheckDevLog);
  windowRow->addStretch();
  BtnUndock = new QPushButton(this);
  BtnUndock->setObjectName("BtnUndock");
  windowRow->addWidget(BtnUndock);
  BtnDockBack = new QPushButton(this);
  BtnDockBack->setObjectName("BtnDockBack");
  BtnDockBack->hide();
  windowRow->addWidget(BtnDockBack);
  // Wide enough for the captions in every language while the page is not shown (no layout pass).
  for (QPushButton* b : {BtnUndock, BtnDockBack}) b->setMinimumWidth(130);
  {
    // A developer switches the log on in the settings; nothing else enables it.
    platform::Registry reg;
    // A missing key or value counts as off. The setting is read once, when the window is made, so
    // a change shows after the next start.
    CheckDevLog->setVisible(reg.OpenKeyReadOnly(kRegistryKey) && reg.ReadInteger("DevLog").value_or(0) == 1);
  }
  return windowRow;
}

void TFormMonitoring::ConnectControls()
{
  connect(BtnDOutChange, &QPushButton::clicked, this, [this] { BtnDOutChangeClick(); });
  connect(BtnDOutImpulse, &QPushButton::clicked, this, [this] { BtnDOutImpulseClick(); });
  connect(TrackBarAOut, &QSlider::valueChanged, this, [this] { AOutChanged(); });
  // Slider and check box share one handler, so ticking the box sends the slider's present position
  // at once.
  connect(CheckAOut, &QCheckBox::toggled, this, [this] { AOutChanged(); });
  connect(BtnAOutDOn, &QPushButton::clicked, this, [this] { SetAOut(4095); });
  connect(BtnAOutDOff, &QPushButton::clicked, this, [this] { SetAOut(0); });
  connect(BtnUndock, &QPushButton::clicked, this, [this] { BtnUndockClick(); });
  connect(BtnDockBack, &QPushButton::clicked, this, [this] { BtnDockBackClick(); });
}

void TFormMonitoring::SetCzechTexts()
{
  setWindowTitle(UiToQString(Text("FormMonitoring", "Monitorování")));
  LabelConnectPlease->setText(UiToQString(Text("LabelConnectPlease", "Připojte zařízení")));
  MenuShow->setTitle(UiToQString(Text("MenuShow", "Zobrazit")));
  ItemShowAll->setText(UiToQString(Text("ItemShowAll", "Vše")));
  ItemShowFiltered->setText(UiToQString(Text("ItemShowFiltered", "Filtrované")));
  ItemShowMini->setText(UiToQString(Text("ItemShowMini", "Mini")));
  BtnDOutChange->setText(UiToQString(Text("BtnDOutChange", "Změnit")));
  BtnDOutImpulse->setText(UiToQString(Text("BtnDOutImpulse", "Impuls")));
  CheckAOut->setText(UiToQString(Text("CheckAOut", "Nastavit")));
  BtnAOutDOn->setText(UiToQString(Text("BtnAOutDOn", "Zapnout")));
  BtnAOutDOff->setText(UiToQString(Text("BtnAOutDOff", "Vypnout")));
  BtnUndock->setText(UiToQString(Text("BtnUndock", "Uvolnit okno")));
  BtnDockBack->setText(UiToQString(Text("BtnDockBack", "Vrátit okno")));
}

TFormMonitoring::~TFormMonitoring()
{
  log_.reset();
  // Another object may have taken over the engine's handler in the meantime, so it is cleared just
  // when it is still this window's.
  if (Engine && Engine->OnChangeMonitoring.IsSetBy(this)) Engine->OnChangeMonitoring.Clear();
}

std::string TFormMonitoring::Text(const std::string& key, const std::string& czechUtf8) const
{
  // Through UTF-16: the language's own code page may hold letters the interface's lacks ("å").
  const QString czech = QString::fromUtf8(czechUtf8);
  // During construction no language is set yet, so the passed text itself is used.
  if (!Language) return QStringToUi(czech);
  return QStringToUi(QString::fromStdU16String(Language->GetTextW("FormMonitoring", key, czech.toStdU16String())));
}

KxMonitoringTextContext TFormMonitoring::Context() const
{
  // Made anew for each use so that ages are counted from the present time. The translator captures
  // this window, so a context must not outlive it.
  return {Io, [this](const std::string& key, const std::string& czech) { return Text(key, czech); }, platform::Now()};
}

// Lets go of the old engine before taking the new one, so a late notice from the old one can't
// reach this window. The closing call rebuilds the tree at once and with nullptr empties it.
void TFormMonitoring::SetEngine(TKXUniversal* engine)
{
  if (Engine && Engine->OnChangeMonitoring.IsSetBy(this)) Engine->OnChangeMonitoring.Clear();
  Engine = engine;
  if (engine)
    engine->OnChangeMonitoring.Set(this, [this](TKXUniversal* e, bool structure, TKxUniversal_Monitoring* group) {
      ChangeMonitoring(e, structure, group);
    });
  ChangeMonitoring(engine, true, nullptr);
}

// The sender is ignored and Engine is used instead, which is why Tick and SetEngine can call this
// directly. The group may be null; it matters just for the range check at the end.
void TFormMonitoring::ChangeMonitoring(TKXUniversal*, bool structure, TKxUniversal_Monitoring* group)
{
  if (!Engine) {
    slots_.clear();
    model_->Reset();
    return;
  }
  // A docking request waits here until the window is visible, then it is carried out with the next
  // change or repaint.
  if (isVisible() && DockTarget) Dock();
  if (structure) {
    // Just these two engine kinds get a tree; for others slots_ stays empty and the request to
    // connect shows.
    const bool monitored = qobject_cast<TKX6v3*>(Engine.data()) || qobject_cast<TKX7v4*>(Engine.data());
    slots_.clear();
    if (monitored) slots_ = KxBuildMonitoringSlots(Engine->MonitoringGroups, Context().translate);
    model_->Reset();
    if (!monitored || Engine->MonitoringGroups.empty()) {
      HideTree();
    } else {
      VSTValues->setVisible(true);
      LabelConnectPlease->setVisible(false);
    }
  }
  if (!Engine->MonitoringGroups.empty()) VSTValues->viewport()->update();
  // Restarts the repaint timer, so Tick forces a repaint when no change has come for 500 ms, which
  // keeps the ages moving.
  lastChange_ = platform::TickCount();
  auto* g = dynamic_cast<TKX6v3_Monitoring*>(group);
  if (g && g->Code == 0x2000 && Services && Services->ExpertiseAdvanced()) {
    auto* ain = dynamic_cast<TKxUniversal_Monitoring_AIn*>(g->Value.get());
    // Valid raw values run from 0 to 4095, so -1 and 4096 both warn. It is checked on each change
    // of this group, and just for users at the advanced level.
    if (ain && (ain->GetRaw() < 0 || ain->GetRaw() > 4095)) Services->TerminalWarning("AIN mimo rozsah");
  }
}

void TFormMonitoring::Tick()
{
  const uint32_t now = platform::TickCount();
  if (TimeoutElapsed(lastChange_, kRepaintMs, now)) ChangeMonitoring(Engine, false, nullptr);
  if (TimeoutElapsed(lastFit_, kRepaintMs, now)) {
    // A value may have grown longer than its column.
    lastFit_ = now;
    if (VSTValues->isVisible()) FitColumns();
  }
  if (!TimeoutElapsed(lastLog_, kLogMs, now)) return;
  lastLog_ = now;
  // isVisibleTo asks whether the box would show if the window did, so logging goes on while the
  // page is hidden. Unticking the box closes the file at the next log step.
  if (CheckDevLog->isVisibleTo(this) && CheckDevLog->isChecked()) WriteLogLine();
  else log_.reset();
}

QString TFormMonitoring::DevLogPath()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("devlog.log");
}

// Writes all values as one comma-separated line: the information rows first or wherever their slot
// stands, then each group followed by its dependencies. Nothing is written while the groups are
// stale, as the loop follows their pointers.
void TFormMonitoring::WriteLogLine()
{
  if (Stale()) return;
  if (!log_) {
    const QString path = DevLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto file = std::make_unique<QFile>(path);
    // Opened on the first line and kept open; append mode keeps earlier runs. On failure log_
    // stays null, so the next attempt comes with the next log step.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append)) return;
    log_ = std::move(file);
  }
  std::string line;
  const auto add = [&line](const std::string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += ",";
    line += part;
  };
  const KxMonitoringTextContext c = Context();
  for (const KxMonitoringSlot& slot : slots_) {
    if (slot.number == kxSlotInfo) {
      for (int row = 0; Engine && row < Engine->GetInfoRowCount(); ++row) {
        const auto cell = [&](int column) {
          return QStringToUi(QString::fromStdU16String(Engine->GetInfoCell(column, row)));
        };
        // These are engine columns, one less than the tree's: terminal, name, value and zone.
        add(cell(0) + "," + TextToLiteral(cell(2)) + "," + TextToLiteral(cell(4)) + "," + TextToLiteral(cell(5)));
      }
      continue;
    }
    for (const TKX6v3_Monitoring* g : slot.groups) {
      add(KxMonitoringLogPart(*g, c));
      for (const TKxUniversal_Monitoring* d : g->Dependencies)
        if (auto* dep = dynamic_cast<const TKX6v3_Monitoring*>(d)) add(KxMonitoringLogPart(*dep, c));
    }
  }
  if (line.empty()) return;
  // The file is not opened in text mode, so the line end is written out in full. The flush below
  // hands the line over at once, so it isn't held back until the file is closed.
  line += "\r\n";
  log_->write(line.data(), qint64(line.size()));
  log_->flush();
}

void TFormMonitoring::HideTree()
{
  VSTValues->setVisible(false);
  LabelConnectPlease->setVisible(true);
  PageControl1->setCurrentWidget(Sheet_Unknown);
  SelectionChanged();
}

// Decodes the id and checks each number against the present slots_, so an index from before a
// rebuild gives null and not a read past the end. A dependency of another class gives null as
// well.
TKX6v3_Monitoring* TFormMonitoring::GroupAt(const QModelIndex& index) const
{
  if (Stale() || !index.isValid() || index.internalId() == 0) return nullptr;
  const quintptr id = index.internalId();
  if ((id & kLevel2) == kLevel2) {
    const size_t slot = (id >> 20) & kField, group = id & kField;
    if (slot >= slots_.size() || group >= slots_[slot].groups.size()) return nullptr;
    const auto& deps = slots_[slot].groups[group]->Dependencies;
    return size_t(index.row()) < deps.size() ? dynamic_cast<TKX6v3_Monitoring*>(deps[size_t(index.row())]) : nullptr;
  }
  const size_t slot = id & kField;
  if (slot >= slots_.size() || size_t(index.row()) >= slots_[slot].groups.size()) return nullptr;
  return slots_[slot].groups[size_t(index.row())];
}

// The order of the tests counts: Stale comes first because the rest follows pointers, and it also
// covers a missing engine for the last line. Rows are numbered from 1, so row 0 shows "1".
std::string TFormMonitoring::CellText(const QModelIndex& index) const
{
  if (Stale()) return "?";
  if (index.internalId() == 0) return index.column() == 0 ? slots_.at(size_t(index.row())).caption : std::string();
  if (index.column() == 0) return std::to_string(index.row() + 1);
  if (const TKX6v3_Monitoring* g = GroupAt(index)) return KxMonitoringGroupCell(*g, index.column(), Context());
  const bool infoRow = (index.internalId() & kLevel2) != kLevel2 && slots_.at(size_t(index.internalId() & kField)).number == kxSlotInfo;
  if (!infoRow) return {};
  return QStringToUi(QString::fromStdU16String(Engine->GetInfoCell(index.column() - 1, index.row())));
}

TKX6v3_Monitoring* TFormMonitoring::FocusedGroup() const { return GroupAt(VSTValues->currentIndex().siblingAtColumn(0)); }

void TFormMonitoring::SelectionChanged()
{
  const KxMonitoringSelection s = KxMonitoringSelect(FocusedGroup(), Context());
  switch (s.page) {
  case KxMonitoringPage::DIn: PageControl1->setCurrentWidget(SheetDIn); break;
  case KxMonitoringPage::DOut: PageControl1->setCurrentWidget(SheetDOut); break;
  case KxMonitoringPage::AOut: PageControl1->setCurrentWidget(SheetAOut); break;
  case KxMonitoringPage::AOutD: PageControl1->setCurrentWidget(SheetAOutD); break;
  default: PageControl1->setCurrentWidget(Sheet_Unknown); break;
  }
  // A newly focused output must not be driven by a slider left over from the last one, so the user
  // has to tick the box again. The toggle signal this causes does nothing, as AOutChanged acts on
  // a ticked box alone.
  if (s.page == KxMonitoringPage::AOut || s.page == KxMonitoringPage::AOutD) CheckAOut->setChecked(false);
  GroupSheet->setTitle(UiToQString(s.caption));
  const bool controls = s.page == KxMonitoringPage::DOut || s.page == KxMonitoringPage::AOut ||
                        s.page == KxMonitoringPage::AOutD;
  // Compares with isVisibleTo so that it works while the window itself is hidden, and refits the
  // columns just when the panel really changes, since that alters the tree's width.
  if (GroupSheet->isVisibleTo(this) != (controls && sheetWanted_)) {
    GroupSheet->setVisible(controls && sheetWanted_);
    FitColumns();
  }
}

void TFormMonitoring::BtnDOutChangeClick()
{
  const TKX6v3_Monitoring* g = FocusedGroup();
  auto* v = g ? dynamic_cast<TKxUniversal_Monitoring_DOut*>(g->Value.get()) : nullptr;
  // Switches to the opposite of the shown state: "1" turns the output off, any other text turns it
  // on.
  if (v) v->SetOutput(v->GetText() != "1");
}

void TFormMonitoring::BtnDOutImpulseClick()
{
  const TKX6v3_Monitoring* g = FocusedGroup();
  if (auto* v = g ? dynamic_cast<TKxUniversal_Monitoring_DOut*>(g->Value.get()) : nullptr) v->Pulse();
}

void TFormMonitoring::AOutChanged()
{
  // The slider has 0 at the top, so the position is turned round: position 1024 sends 3071.
  if (CheckAOut->isChecked()) SetAOut(4095 - TrackBarAOut->value());
}

void TFormMonitoring::SetAOut(int level)
{
  const TKX6v3_Monitoring* g = FocusedGroup();
  if (auto* v = g ? dynamic_cast<TKxUniversal_Monitoring_AOut*>(g->Value.get()) : nullptr) v->SetOutput(int16_t(level));
}

void TFormMonitoring::ShowView(bool groupBox, bool columns)
{
  // Has to be set before SelectionChanged, which reads it to decide on the panel.
  sheetWanted_ = groupBox;
  SelectionChanged();
  // Hides the terminal, unfiltered, zone and age columns; number, name, sign and value stay in all
  // views.
  for (int c : {1, 2, 6, 7}) VSTValues->setColumnHidden(c, !columns);
  // A docked page gets its size from the tab control, so just a floating window is resized.
  if (isWindow()) adjustSize();
  FitColumns();
}

void TFormMonitoring::FitColumns()
{
  if (fitting_) return;
  QHeaderView* header = VSTValues->header();
  const QAbstractItemView* view = VSTValues; // the tree's own hint leaves out the spanned captions
  std::vector<int> widths(kColumns, 0);
  int used = 0;
  for (int c = 0; c < kColumns; ++c) {
    if (VSTValues->isColumnHidden(c)) continue;
    // The widest of three wins: the texts, the column's head and the width the user gave it.
    widths[size_t(c)] = std::max({view->sizeHintForColumn(c), header->sectionSizeHint(c), minWidths_[size_t(c)]});
    used += widths[size_t(c)];
  }
  // An odd pixel goes to the value column: with 400 pixels and 301 used, the spare 99 gives the
  // name 49 and the value 50.
  if (const int spare = VSTValues->viewport()->width() - used; spare > 0) {
    widths[kNameColumn] += spare / 2;
    widths[kValueColumn] += spare - spare / 2;
  } else if (spare < 0 && VSTValues->isVisible()) {
    // Too narrow: the raw columns give way first, the names and values last, none below its head.
    int over = -spare;
    const auto giveWay = [&](int c) {
      if (VSTValues->isColumnHidden(c) || over <= 0) return;
      // A column gives at most what it has above its head's width. With 60 pixels too many, a
      // column of 50 with a head of 30 gives 20 and leaves 40 for the next. What remains after all
      // have given stays, and the tree is then wider than its view.
      const int give = std::min(over, std::max(0, widths[size_t(c)] - header->sectionSizeHint(c)));
      widths[size_t(c)] -= give;
      over -= give;
    };
    for (int c = kColumns - 1; c >= 0; --c)
      if (c != kNameColumn && c != kValueColumn) giveWay(c);
    giveWay(kValueColumn);
    giveWay(kNameColumn);
  }
  // Keeps the resize handler from recording these widths, and stops a nested call when the
  // resizing itself changes the viewport.
  fitting_ = true;
  for (int c = 0; c < kColumns; ++c)
    if (!VSTValues->isColumnHidden(c) && header->sectionSize(c) != widths[size_t(c)]) header->resizeSection(c, widths[size_t(c)]);
  fitting_ = false;
}

bool TFormMonitoring::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == VSTValues->viewport() && event->type() == QEvent::Resize) FitColumns();
  return platform::Form::eventFilter(watched, event);
}

void TFormMonitoring::ItemShowAllClick() { ShowView(true, true); }
void TFormMonitoring::ItemShowFilteredClick() { ShowView(true, false); }
void TFormMonitoring::ItemShowMiniClick() { ShowView(false, false); }

void TFormMonitoring::Dock()
{
  QTabWidget* target = DockTarget;
  // Cleared first so that one request docks at most once, even when the window already sits in
  // that tab control.
  DockTarget = nullptr;
  if (!target || target->indexOf(this) >= 0) return;
  UndockedFrom = nullptr;
  BtnDockBack->hide();
  setWindowState(Qt::WindowNoState);
  const int active = target->currentIndex();
  target->addTab(this, windowTitle());
  // Adding the page must not take the user away from the one being viewed.
  target->setCurrentIndex(active);
}

void TFormMonitoring::BtnUndockClick()
{
  // A tab control keeps its pages in an inner stacked widget, so it is the page's grandparent. A
  // window that already floats has no such parent and is left alone.
  auto* tabs = parentWidget() ? qobject_cast<QTabWidget*>(parentWidget()->parentWidget()) : nullptr;
  if (!tabs) return;
  // A request still waiting would dock the window again at the next change.
  DockTarget = nullptr;
  tabs->removeTab(tabs->indexOf(this));
  // removeTab doesn't delete the page. Without a parent it becomes a top-level window, and
  // setParent hides it, hence the show at the end.
  setParent(nullptr, Qt::Window);
  UndockedFrom = tabs;
  BtnDockBack->show();
  show();
}

void TFormMonitoring::BtnDockBackClick()
{
  BtnDockBack->hide();
  // UndockedFrom turns null by itself when the tab control is destroyed; the window then stays
  // floating, with the button gone.
  if (!UndockedFrom || !isWindow()) return;
  DockTarget = UndockedFrom;
  Dock();
}

void TFormMonitoring::showEvent(QShowEvent* e)
{
  platform::Form::showEvent(e);
  platform::Registry reg;
  // Widths are used just when a complete set was saved in this layout; otherwise the columns keep
  // their fitted widths.
  if (!reg.OpenKeyReadOnly(kRegistryKey) || reg.ReadInteger("VSTValues_Version").value_or(0) != 1) return;
  for (int c = 0; c < kColumns; ++c)
    if (auto w = reg.ReadInteger("VSTValues_" + std::to_string(c)); w && *w > 0) VSTValues->setColumnWidth(c, *w);
  FitColumns();
}

// Runs also when the user switches to another tab, so the widths are saved then and not just at
// the end of the program.
void TFormMonitoring::hideEvent(QHideEvent* e)
{
  platform::Form::hideEvent(e);
  platform::Registry reg;
  if (!reg.OpenKey(kRegistryKey, true)) return;
  reg.WriteInteger("VSTValues_Version", 1);
  for (int c = 0; c < kColumns; ++c) reg.WriteInteger("VSTValues_" + std::to_string(c), VSTValues->columnWidth(c));
}

void TFormMonitoring::closeEvent(QCloseEvent* e)
{
  // The window lives for the whole run: closed, it goes back onto the page it came from (else it
  // is only minimised), so the live values are never out of reach.
  e->ignore();
  if (UndockedFrom && isWindow()) BtnDockBackClick();
  else showMinimized();
}

// GroupAt, CellText and WriteLogLine ask this before they follow a pointer in slots_. Engine turns
// null by itself when the engine is destroyed.
bool TFormMonitoring::Stale() const { return !Engine || Engine->StructureNotifyPending; }

#include "moc_TFormMonitoring.cpp"
