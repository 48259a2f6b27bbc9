/*
 * Lets the user pick a serial port, either by hand or by probing the ticked ports for a device.
 * Each row owns a complete chain of channel, distributor and detecting engine, built by BuildRows
 * before the dialog opens and torn down by FreeRows when it closes. Execute runs a nested event
 * loop that Finish ends, while calls to Tick drive the engines of the ticked rows. Engine and
 * channel events meet in EngineStateChanged, which updates the row and, once the ticked rows are
 * complete, focuses the best one. Scanning stays set after a scan has finished, so it means that
 * the rows hold scan results, not that a probe is still running.
 */
#include "protocol/ui/TFormAutodetect.h"

#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelSort.h"
#include "platform/PostedCall.h"
#include "protocol/KxAutodetectRows.h"
#include "protocol/KxDetect.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

} // namespace

// The list asks the window for every text when it paints; it holds no copy of the rows.
class TFormAutodetect::Model : public QAbstractTableModel {
public:
  explicit Model(TFormAutodetect& form) : QAbstractTableModel(&form), form_(form) {}

  // The list is flat: a valid parent is itself a row and has no children.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : form_.RowCount(); }
  int columnCount(const QModelIndex&) const override { return 3; }
  Qt::ItemFlags flags(const QModelIndex& index) const override
  {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant data(const QModelIndex& index, int role) const override
  {
    // Indexes past the end are answered with nothing, because Cell and CellText use at(), which
    // throws on a bad row.
    if (!index.isValid() || index.row() >= form_.RowCount()) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(form_.CellText(index.row(), index.column()));
    if (role == Qt::CheckStateRole && index.column() == 0)
      return form_.RowTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ForegroundRole) return Colour(index.row());
    return {};
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override
  {
    if (role != Qt::CheckStateRole || index.column() != 0) return false;
    // No dataChanged is emitted here, since SetRowTicked repaints the whole list through Changed.
    form_.SetRowTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override
  {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char16_t* const czech[] = {u"Port", u"Druh", u"Zařízení"};
    // The keys run from VSTResults_0 to VSTResults_2, matching the three columns; a further column
    // needs a further entry in the array.
    return Q(form_.Text("VSTResults_" + std::to_string(section), czech[section]));
  }
  // Call this after rows_ has been replaced. The model holds no data, so the reset has nothing to
  // do in between; it makes the view drop its old indexes and ask for everything again.
  void Reset()
  {
    beginResetModel();
    endResetModel();
  }
  void Changed()
  {
    // An empty list has no last row, so there would be no valid index to report.
    if (form_.RowCount() > 0) emit dataChanged(index(0, 0), index(form_.RowCount() - 1, 2));
  }

private:
  // Colour and device text both come from the same Cell snapshot, so they follow the same state.
  QColor Colour(int row) const
  {
    const QPalette p = form_.palette();
    switch (KxAutodetectTextColour(form_.Cell(row))) {
    case KxAutodetectColour::Black: return Qt::black;
    case KxAutodetectColour::Blue: return Qt::blue;
    case KxAutodetectColour::WindowText: return p.color(QPalette::Text);
    default: return p.color(QPalette::Disabled, QPalette::Text);
    }
  }

  TFormAutodetect& form_;
};

TFormAutodetect::TFormAutodetect(TZelCleverComm* mainChannel, QWidget* parent)
    : platform::Form(parent), mainChannel_(mainChannel)
{
  setObjectName("FormAutodetect");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  // The port source is a replaceable function; BuildPortList checks it for being empty before the
  // call.
  ListPorts = [](TZelPortList& names, std::vector<std::string>& infos) {
    TZelCleverComm::ListPorts(names, &infos, {}, {});
  };
  LabelMain = new QLabel(this);
  LabelMain->setObjectName("LabelMain");
  VSTResults = new QTreeView(this);
  VSTResults->setObjectName("VSTResults");
  VSTResults->setRootIsDecorated(false);
  VSTResults->setUniformRowHeights(true);
  VSTResults->header()->setSectionsMovable(true);
  VSTResults->setSelectionMode(QAbstractItemView::SingleSelection);
  model_ = new Model(*this);
  VSTResults->setModel(model_);
  // This has to follow setModel, which is what gives the view the selection model being connected
  // to.
  connect(VSTResults->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FocusChanged(); });
  BtnGo = new QPushButton(this);
  BtnGo->setObjectName("BtnGo");
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName("BtnOk");
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  connect(BtnGo, &QPushButton::clicked, this, [this] { BtnGoClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { Finish(false); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnGo);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelMain);
  layout->addWidget(VSTResults);
  layout->addLayout(buttons);

  // Czech texts until the language component translates the form.
  setWindowTitle(Q(Text("FormAutodetect", u"Vyhledání zařízení")));
  LabelMain->setText(Q(Text("LabelMain", u"Vyberte sériový port")));
  BtnGo->setText(Q(Text("BtnGo", u"Auto")));
  BtnOk->setText(Q(Text("BtnOk", u"OK")));
  BtnCancel->setText(Q(Text("BtnCancel", u"Zrušit")));
  resize(420, 260);
  FocusChanged();
}

// The engines have no QObject owner, so destroying the widget would not free them.
TFormAutodetect::~TFormAutodetect() { FreeRows(); }

std::u16string TFormAutodetect::Text(const std::string& key, const std::u16string& czech) const
{
  return Language ? Language->GetTextW("FormAutodetect", key, czech) : czech;
}

// Returns whether OK was pressed. True does not promise a port: with OK on a row whose scan ended
// disconnected, the result is true and Port is empty, so a caller has to look at both.
bool TFormAutodetect::Execute(std::string& Port)
{
  Scanning = false;
  FreeRows();
  VSTResults->selectionModel()->clear();
  BuildRows();
  ok_ = false;
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  hide();
  // The focus is read before FreeRows, whose model reset would invalidate the index and whose
  // clearing of rows_ would take the port name away.
  const QModelIndex focused = VSTResults->currentIndex();
  // A port the scan found nothing on is no choice: the port box keeps what it had.
  const bool nothingFound = focused.isValid() && Scanning && rows_.at(size_t(focused.row())).state == ConnStateDisconnected;
  Port = ok_ && focused.isValid() && !nothingFound ? rows_.at(size_t(focused.row())).port : std::string();
  Scanning = false;
  BtnGo->setEnabled(true);
  FreeRows();
  return ok_;
}

// Outside Execute loop_ is null and only the answer is stored. Closing the window also comes
// through here, as a cancel.
void TFormAutodetect::Finish(bool ok)
{
  ok_ = ok;
  if (loop_) loop_->quit();
}

void TFormAutodetect::closeEvent(QCloseEvent* e)
{
  Finish(false);
  e->accept();
}

// Advances the engines between received frames. The loop holds references into rows_, so nothing
// reached from a tick may rebuild the list at once; EngineStateChanged posts its closing work for
// later.
void TFormAutodetect::Tick()
{
  if (!Scanning) return;
  for (Row& row : rows_)
    if (row.ticked && row.distributor) row.distributor->TimerTick();
}

void TFormAutodetect::BuildPortList()
{
  TZelPortList names;
  std::vector<std::string> infos;
  if (ListPorts) ListPorts(names, infos);
  // The port the program is set to is offered too when it is a device, though the system lists no
  // port for it (a pseudo-terminal).
  const std::string own = mainChannel_ ? mainChannel_->CommPort() : std::string();
  struct stat st {};
  // The port is appended after the listed ones, so names and infos keep matching indexes; the
  // added entry simply has no info text.
  if (!own.empty() && stat(own.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
      std::none_of(names.begin(), names.end(), [&](const TZelPortEntry& e) { return e.Name == own; }))
    names.push_back({own, false});
  std::vector<Row> found(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    found[i].port = names[i].Name;
    if (i < infos.size()) found[i].info = infos[i];
  }
  // The callback is a compare-and-exchange step: it swaps two entries when the later one belongs
  // first. The loop after it strips empty names from the tail only, so it depends on the sort
  // putting them last.
  BitonicSort(0, int(found.size()), true, [&](int i, int j, void*) {
    if (KxPortNameBefore(found[size_t(j)].port, found[size_t(i)].port)) std::swap(found[size_t(i)], found[size_t(j)]);
  }, nullptr);
  while (!found.empty() && found.back().port.empty()) found.pop_back();
  rows_ = std::move(found);
}

void TFormAutodetect::BuildRows()
{
  BuildPortList();
  for (Row& row : rows_) {
    row.channel = std::make_unique<TZelCleverComm>();
    // The main channel's settings are copied first, so that the row's own port and options set
    // below are the ones that remain.
    if (mainChannel_) row.channel->Assign(*mainChannel_);
    row.channel->SetAutoReconnect(false); // opened by Auto, not by naming the port
    row.channel->SetCommPort(row.port);
    row.channel->SetSerialEvent(&TVZSComm32::OnChangedDSR, TVZSComm32::TEventChangeLines{});
    row.channel->SetOnStateChange(this, [this](QObject* c, TCommState s) { ChannelStateChanged(c, s); });
    row.distributor = std::make_unique<VZelTopDistributor>();
    row.distributor->SetAutomaticCreate(false);
    row.distributor->SetComHandler(row.channel.get());
    // Created without an owner, so FreeRows must release it.
    row.engine = new TKxDetect(nullptr, row.channel.get());
    row.engine->SetDistributor(row.distributor.get());
    row.engine->OnConnStateChanged.Set(this, [this](TKXUniversal* e, TConnState s) { EngineStateChanged(e, s); });
    // Rows not yet started count as connecting, so a port that fails early in BtnGoClick does not
    // find the later ones already disconnected.
    row.state = ConnStateConnecting;
    row.result = 0;
  }
  model_->Reset();
  // Resetting a selection model emits no currentChanged, so the OK button has to be brought up to
  // date by hand.
  FocusChanged();
}

void TFormAutodetect::FreeRows()
{
  // The rows are moved out first, so an event raised during the teardown finds no row in rows_ and
  // is ignored. The engine goes before the distributor and channel it works on, and its event is
  // cleared before the release so that it reports nothing more here.
  std::vector<Row> rows = std::move(rows_);
  rows_.clear();
  if (model_) model_->Reset();
  for (Row& row : rows) {
    if (row.engine) {
      row.engine->OnConnStateChanged.Clear();
      TKXUniversal::Release(row.engine);
    }
    if (row.channel) {
      row.channel->SetOnStateChange(this, nullptr);
      row.channel->DeleteDistributorChannels(row.distributor.get());
    }
    if (row.distributor) row.distributor->SetComHandler(nullptr);
    row.distributor.reset();
    if (row.channel) row.channel->Close();
    row.channel.reset();
  }
}

void TFormAutodetect::BtnGoClick()
{
  // A scan has already run on these rows, so fresh channels and engines replace the used ones.
  if (Scanning) {
    FreeRows();
    BuildRows();
  }
  // Set before any port is opened, because a failed open calls EngineStateChanged at once, and
  // that evaluates the results only while Scanning is set.
  Scanning = true;
  BtnGo->setEnabled(false);
  for (Row& row : rows_) {
    if (!row.ticked) continue;
    if (!row.channel->Open()) {
      EngineStateChanged(row.engine, kxRowPortInUse);
      continue;
    }
    row.engine->SearchBound = SearchBound;
    row.engine->Connect();
  }
  Repaint();
}

// Takes a plain uint8_t because kxRowPortInUse is passed through it beside the TConnState values.
void TFormAutodetect::EngineStateChanged(TKXUniversal* engine, uint8_t newState)
{
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.engine == engine; });
  if (it == rows_.end()) return;
  // Port in use is final for a row: a later disconnect reported by its engine does not overwrite
  // it.
  if (it->state != kxRowPortInUse) it->state = newState;
  it->result = it->engine->DetectResult;
  if (newState == ConnStateDisconnected || newState == ConnStateIdle) {
    // Not from inside the engine's own step: disconnect and close once it has returned.
    TKXUniversal* e = engine;
    platform::PostCall(this, [this, e, newState] {
      // The row is looked up again because the list may have been freed or rebuilt before the
      // posted call runs; the captured pointer is only compared, never followed.
      auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.engine == e; });
      if (row == rows_.end()) return;
      if (newState == ConnStateDisconnected) row->engine->Disconnect(true);
      row->channel->Close();
      Repaint();
    });
  }
  Repaint();
  std::vector<KxAutodetectRowState> ticked;
  // Maps positions among the ticked rows back to list rows. With rows 1 and 3 ticked, rowOf is {1,
  // 3}, so a best of 1 selects row 3.
  std::vector<int> rowOf;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].ticked) continue;
    ticked.push_back({rows_[i].state, rows_[i].result});
    rowOf.push_back(int(i));
  }
  if (!Scanning || !KxAutodetectComplete(ticked)) return;
  const int best = KxAutodetectBest(ticked);
  // A negative best means no row is worth choosing, and the focus stays where it was.
  if (best >= 0) {
    const QModelIndex index = model_->index(rowOf[size_t(best)], 0);
    VSTResults->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  BtnGo->setEnabled(true);
}

void TFormAutodetect::ChannelStateChanged(QObject* channel, TCommState state)
{
  // Only failures matter here, such as a port lost after a successful open; they are shown in the
  // same way as a port that would not open.
  if (state != CommStateFailed) return;
  for (Row& row : rows_)
    if (row.channel.get() == channel) return EngineStateChanged(row.engine, kxRowPortInUse);
}

void TFormAutodetect::FocusChanged() { BtnOk->setEnabled(VSTResults->currentIndex().isValid()); }

void TFormAutodetect::Repaint() { model_->Changed(); }

void TFormAutodetect::SetRowTicked(int row, bool ticked)
{
  rows_.at(size_t(row)).ticked = ticked;
  Repaint();
}

KxAutodetectCell TFormAutodetect::Cell(int row) const
{
  const Row& r = rows_.at(size_t(row));
  KxAutodetectCell c;
  // The channel is queried live, while state and result are the values last stored by
  // EngineStateChanged.
  c.channelFailed = r.channel && r.channel->GetState() == CommStateFailed;
  c.channelOpen = r.channel && r.channel->IsOpen();
  c.scanning = Scanning;
  c.state = r.state;
  c.result = r.result;
  return c;
}

std::string TFormAutodetect::CellText(int row, int column) const
{
  const Row& r = rows_.at(size_t(row));
  switch (column) {
  case 0: return r.port;
  case 1: return KxPortKindText(r.info);
  default: {
    // The text helper works in UTF-8 and Text in UTF-16, so the fallback is converted on the way
    // in and the translation on the way out.
    const auto translate = [this](const std::string& key, const std::string& czech) {
      return QString::fromStdU16String(Text(key, QString::fromUtf8(czech).toStdU16String())).toStdString();
    };
    return KxAutodetectDeviceText(Cell(row), translate);
  }
  }
}

#include "moc_TFormAutodetect.cpp"
