/*
 * Builds a window's controls from short tables: buttons, labels and lists become named children of
 * one parent widget, and their built-in texts pass through the text source first. Row and Column
 * arrange widgets in layouts that start with no parent, so the caller has to install them. Buttons
 * must run before the table for OnClicks is written, as that table copies the button pointers.
 */
#include "platform/ui/FormBuilder.h"

#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace {

void FillBox(QBoxLayout* box, std::initializer_list<platform::BoxItem> items)
{
  for (const platform::BoxItem& item : items) {
    // A widget wins over a gap; without one, a gap of 0 still adds a fixed space, and only a
    // negative gap, such as the default -1, stretches.
    if (item.widget) box->addWidget(item.widget);
    else if (item.gap >= 0) box->addSpacing(item.gap);
    else box->addStretch();
  }
}

} // namespace

namespace platform {

QHBoxLayout* Row(std::initializer_list<BoxItem> items)
{
  auto* row = new QHBoxLayout;
  FillBox(row, items);
  return row;
}

QVBoxLayout* Column(std::initializer_list<BoxItem> items)
{
  auto* column = new QVBoxLayout;
  FillBox(column, items);
  return column;
}

QString FormBuilder::Text(const char* utf8) const { return UiToQString(text_(utf8)); }

QPushButton* FormBuilder::Button(const char* name, const char* text) const
{
  auto* b = new QPushButton(Text(text), parent_);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

void FormBuilder::Buttons(std::initializer_list<ButtonSpec> buttons) const
{
  // The table is const, but its button member is a reference, so the assignment reaches the
  // caller's own pointer.
  for (const ButtonSpec& b : buttons) b.button = Button(b.name, b.text);
}

void FormBuilder::OnClicks(std::initializer_list<ClickSpec> clicks) const
{
  for (const ClickSpec& c : clicks) OnClick(c.button, c.where, c.action);
}

QLabel* FormBuilder::Label(const char* name, const char* text) const
{
  auto* label = new QLabel(Text(text), parent_);
  label->setObjectName(name);
  return label;
}

QLabel* FormBuilder::Caption(const char* name) const
{
  auto* label = new QLabel(parent_);
  label->setObjectName(name);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

VirtualStringTree* FormBuilder::List(const char* name, std::initializer_list<ListColumn> columns,
                                     unsigned flags) const
{
  auto* list = new VirtualStringTree(parent_);
  list->setObjectName(name);
  if (flags & lfMultiSelect) list->SetMultiSelect(true);
  if (flags & lfEditable) list->Editable = true;
  if (flags & lfRowSelect) list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Titles go in as the text source returns them, without the QString conversion that Text does.
  for (const ListColumn& c : columns) list->AddColumn(text_(c.title), c.width);
  // The last column takes the room the others leave, so the rows reach across the list.
  list->header()->setStretchLastSection(true);
  if (flags & lfBare) list->setHeaderHidden(true);
  if (flags & lfFlat) list->setRootIsDecorated(false);
  return list;
}

} // namespace platform
