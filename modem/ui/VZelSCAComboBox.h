#pragma once
#include "modem/VZelSMSList.h"

#include <QComboBox>
#include <QPointer>

// The service-centre choice on an editable combo box. Made a child of the combo box, so it goes with it
// and the list's pointer to it clears.
class VZelSCAComboBox : public VZelSCAChoice {
public:
  explicit VZelSCAComboBox(QComboBox* combo);

  void SetItems(const std::vector<std::string>& items) override;
  int ItemCount() const override;
  std::string Item(int position) const override;
  int Selected() const override;
  void Select(int position) override;
  std::string EditText() const override;
  void SetEditText(const std::string& text) override;

private:
  QPointer<QComboBox> Combo_;
};
