/*
 * Puts the service-centre choice on a Qt combo box that also takes typed text; once the box is
 * gone, reads give 0, -1 or an empty text and writes do nothing.
 */
#include "modem/ui/VZelSCAComboBox.h"

#include <QLineEdit>

VZelSCAComboBox::VZelSCAComboBox(QComboBox* combo) : VZelSCAChoice(combo), Combo_(combo)
{
  combo->setEditable(true);
  // Otherwise pressing Enter could add the typed text as a line of its own.
  combo->setInsertPolicy(QComboBox::NoInsert);
}

void VZelSCAComboBox::SetItems(const std::vector<std::string>& items)
{
  if (!Combo_) return;
  const QString text = Combo_->currentText();
  Combo_->clear();
  for (const std::string& item : items) Combo_->addItem(QString::fromStdString(item));
  // Filling an empty box selects its first line, so that choice is dropped here; this empties the
  // edit field too, hence the saved text goes back last.
  Combo_->setCurrentIndex(-1);
  Combo_->setEditText(text);
}

int VZelSCAComboBox::ItemCount() const { return Combo_ ? Combo_->count() : 0; }

std::string VZelSCAComboBox::Item(int position) const
{
  return Combo_ ? Combo_->itemText(position).toStdString() : std::string();
}

int VZelSCAComboBox::Selected() const
{
  // An edited text that no longer equals the chosen line counts as no choice.
  if (!Combo_ || Combo_->currentIndex() < 0) return -1;
  return Combo_->currentText() == Combo_->itemText(Combo_->currentIndex()) ? Combo_->currentIndex() : -1;
}

void VZelSCAComboBox::Select(int position)
{
  if (Combo_) Combo_->setCurrentIndex(position);
}

std::string VZelSCAComboBox::EditText() const { return Combo_ ? Combo_->currentText().toStdString() : std::string(); }

void VZelSCAComboBox::SetEditText(const std::string& text)
{
  if (Combo_) Combo_->setEditText(QString::fromStdString(text));
}
