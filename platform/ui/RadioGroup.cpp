/*
 * Keeps a column of radio buttons whose id in the button group equals their position in buttons_,
 * so reading the choice, setting it and the click signal all use one index.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), layout_(new QVBoxLayout(this)), group_(new QButtonGroup(this))
{
  // idClicked comes from a user's click and not from setChecked, so SetItemIndex does not emit
  // ItemIndexChanged.
  connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::ItemIndexChanged);
}

QStringList RadioGroup::Items() const
{
  QStringList items;
  for (const QRadioButton* b : buttons_) items << b->text();
  return items;
}

void RadioGroup::SetItems(const QStringList& items)
{
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    layout_->addWidget(b);
    group_->addButton(b, i);
    buttons_.push_back(b);
  }
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index)
{
  if (index >= 0 && index < int(buttons_.size())) {
    buttons_[size_t(index)]->setChecked(true);
  } else if (QAbstractButton* checked = group_->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off for that one
    // call.
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

} // namespace platform

#include "moc_RadioGroup.cpp"
