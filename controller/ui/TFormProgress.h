#pragma once
#include "controller/ControllerServices.h"
#include "platform/Event.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <vector>

class QLabel;
class QPushButton;
class VZelGauge;

// Progress of a device read or write; locks the main window's controls while shown.
class TFormProgress : public platform::Form, public IProgressWindow {
  Q_OBJECT
public:
  // `mainWindow` is the window locked while the progress shows.
  explicit TFormProgress(QWidget* mainWindow);

  void SetCaption(const std::string& caption) override;
  void SetGauge(int position, int maximum) override;
  void ShowProgress() override;
  void HideProgress() override;

  platform::Event<void()> OnCancel;
  VZelGauge* Gauge() const { return GaugeProg; }

private:
  QPointer<QWidget> main_;
  std::vector<std::pair<QPointer<QWidget>, bool>> recorded_;
  QLabel* LabelCaption;
  VZelGauge* GaugeProg;
  QPushButton* BtnCancel;
};
