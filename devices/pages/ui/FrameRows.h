#pragma once
#include <QPointer>
#include <QScrollBar>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

// The distance between cloned rows (and between numbered-event columns).
inline constexpr int kRowPitch = 23;

// The row factory: a copy of a design template control, placed `dx`, `dy` pixels from it on the
// template's parent (or on `parent`). The copy has no name (it is not translated); labels copy
// their layout, check controls get an empty caption, combo boxes their items, buttons their
// picture. The template stays as it is.
QWidget* CloneControl(QWidget* templ, int dx, int dy, QWidget* parent = nullptr);

// A label's alignment, auto-size, word wrap, transparency and bounds moved by the offsets.
void CopyLabelLayout(QLabel* label, const QLabel* templ, int dx, int dy);

// One list of rows on a page showing a window of its items: the scroll bar's handler binds the
// items in view to the rows and detaches the others, and hides the rows no item fills.
class FrameRowList {
public:
  FrameRowList(int rows, int page);
  ~FrameRowList();
  FrameRowList(const FrameRowList&) = delete;
  FrameRowList& operator=(const FrameRowList&) = delete;

  // Binds item to row (the item's attach with the row's controls).
  std::function<void(int item, int row)> Attach;
  // Detaches item from every control.
  std::function<void(int item)> Detach;
  // Shows or hides a row's controls.
  std::function<void(int row, bool shown)> ShowRow;
  // Runs before binding with the position, page size and maximum (marks of more items).
  std::function<void(int position, int pageSize, int maximum)> BeforeBind;

  // The scroll bar whose changes run the handler.
  void SetBar(QScrollBar* bar);
  // Sets the item count, configures the scroll bar and runs the handler once.
  void Configure(int count);
  // The scroll bar's handler.
  void Scrolled();

  int Count() const { return count_; }
  int Rows() const { return rows_; }
  int Position() const;
  int PageSize() const { return pageSize_; }
  // The last item index (count - 1, at least 0).
  int Maximum() const { return max_; }

private:
  QPointer<QScrollBar> bar_;
  int rows_;
  int page_;
  int count_ = 0;
  int max_ = 0;
  int pageSize_ = 0;
  int largeChange_ = 1;
};
