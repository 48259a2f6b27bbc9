/*
 * Feeds a tree view from a table model that keeps pointers to the records and the column captions,
 * but no line texts. The display's calls change the model, which tells the view which rows or
 * columns changed; the view then asks data() for each cell it needs, and that goes through the
 * record to its list. The records are not owned here, so one must be taken out before it is
 * destroyed.
 */
#include "modem/ui/VZelSMSListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <algorithm>

class VZelSMSListModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(lines.size()); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(captions.size()); }
  QVariant data(const QModelIndex& index, int role) const override
  {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(lines.size())) return {};
    VZelSMSRecord* r = lines[size_t(index.row())];
    // A record that belongs to no list shows blank cells.
    if (!r->List()) return {};
    // The texts of the whole line are built for each cell asked for, so LineTexts has to stay
    // cheap.
    const std::vector<std::string> texts = r->List()->LineTexts(r);
    return index.column() < int(texts.size()) ? QString::fromStdString(texts[size_t(index.column())]) : QVariant();
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override
  {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= int(captions.size())) return {};
    return QString::fromStdString(captions[size_t(section)]);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override
  {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }
  int RowOf(VZelSMSRecord* r) const
  {
    const auto it = std::find(lines.begin(), lines.end(), r);
    return it == lines.end() ? -1 : int(it - lines.begin());
  }
  void SetCaptions(const std::vector<std::string>& c)
  {
    beginResetModel();
    captions = c;
    endResetModel();
  }
  void Add(VZelSMSRecord* r)
  {
    // First and last row are inclusive and announced before the vector grows: with 3 lines the new
    // one is 3 to 3.
    beginInsertRows({}, int(lines.size()), int(lines.size()));
    lines.push_back(r);
    endInsertRows();
  }
  void Remove(VZelSMSRecord* r)
  {
    const int row = RowOf(r);
    // beginRemoveRows needs a real row, so an unlisted record is passed over.
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    lines.erase(lines.begin() + row);
    endRemoveRows();
  }
  void Changed(VZelSMSRecord* r)
  {
    const int row = RowOf(r);
    if (row >= 0) emit dataChanged(index(row, 0), index(row, int(captions.size()) - 1));
  }
  void Clear()
  {
    beginResetModel();
    lines.clear();
    endResetModel();
  }

  std::vector<VZelSMSRecord*> lines;
  std::vector<std::string> captions;
};

VZelSMSListView::VZelSMSListView(QTreeView* view) : VZelSMSListDisplay(view), View_(view), Model_(new VZelSMSListModel(this))
{
  view->setModel(Model_);
  view->setRootIsDecorated(false);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int VZelSMSListView::ClientWidth() const { return View_ ? View_->viewport()->width() : 0; }

void VZelSMSListView::SetColumns(const std::vector<std::string>& captions, const std::vector<int>& widths)
{
  // Captions come first: the header has no sections to size until the model reports its columns.
  Model_->SetCaptions(captions);
  for (size_t i = 0; i < widths.size(); ++i) SetColumnWidth(int(i), widths[i]);
}

void VZelSMSListView::SetColumnWidth(int column, int width)
{
  if (!View_) return;
  // A hidden section just remembers the size given, so a column coming back from width 0 appears
  // at its new width.
  View_->header()->resizeSection(column, std::max(width, 0));
  View_->setColumnHidden(column, width <= 0);
}

void VZelSMSListView::AddLine(VZelSMSRecord* record) { Model_->Add(record); }

void VZelSMSListView::RemoveLine(VZelSMSRecord* record) { Model_->Remove(record); }

void VZelSMSListView::UpdateLine(VZelSMSRecord* record) { Model_->Changed(record); }

void VZelSMSListView::RemoveAllLines() { Model_->Clear(); }

void VZelSMSListView::Repaint()
{
  if (View_) View_->viewport()->repaint();
}
