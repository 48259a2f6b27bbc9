#pragma once
#include "comm/TZelCleverComm.h"
#include "platform/Event.h"

#include <QComboBox>

// The editable combo box a port is chosen in. It is the port list's view for the switching
// channel, and tells its owner when its list is about to drop down (the list is refilled then) and
// when it is double-clicked (a port scan).
class TZelPortComboBox : public QComboBox, public TZelPortCombo {
  Q_OBJECT
public:
  explicit TZelPortComboBox(QWidget* parent = nullptr);

  platform::Event<void()> OnDropDown;
  platform::Event<void()> OnDblClick;

  // TZelPortCombo
  std::vector<std::string> Items() const override;
  void SetItem(size_t index, const std::string& text) override;
  void SetItems(const std::vector<std::string>& items) override;
  std::string Text() const override;
  bool HasFocus() const override { return hasFocus(); }
  bool SelectText(const std::string& text) override;

  void showPopup() override;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};
