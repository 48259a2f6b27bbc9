#pragma once
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

namespace platform {

// A group box whose items are a column of radio buttons, one of them chosen (ItemIndex, -1 none).
class RadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit RadioGroup(QWidget* parent = nullptr);

  QStringList Items() const;
  // Replaces the items; the chosen index is cleared.
  void SetItems(const QStringList& items);
  int ItemIndex() const;
  void SetItemIndex(int index);

signals:
  void ItemIndexChanged(int index);

private:
  QVBoxLayout* layout_;
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

} // namespace platform
