#pragma once
#include "controller/ui/AppServices.h"
#include "platform/Event.h"
#include "platform/ui/Form.h"
#include "protocol/ui/TFormMonitoring.h"
#include "widgets/ui/VZelTerminal.h"

#include <QIcon>
#include <QPointer>
#include <QTabWidget>
#include <vector>

// The page control of a device page: a tab widget that reports pages docked into it and pages
// taken out of it, the way the design's dock events do.
class TDevicePageControl : public QTabWidget {
  Q_OBJECT
public:
  explicit TDevicePageControl(QWidget* parent = nullptr);

  // Tab pictures by index (the design's tab image list).
  std::vector<QIcon> Images;
  void SetImageIndex(int tab, int image);
  int ImageIndex(int tab) const;

  // A page was added: the page widget (the docked window itself, or the sheet holding it).
  platform::Event<void(TDevicePageControl* sender, QWidget* page)> OnDockDrop;
  // A page was taken out; no new target (Qt docks nothing into another control directly).
  platform::Event<void(TDevicePageControl* sender, QWidget* page, QWidget* newTarget)> OnUnDock;

protected:
  void tabInserted(int index) override;
  void tabRemoved(int index) override;

private:
  std::vector<QPointer<QWidget>> pages_;
};

// The part every device page frame shares: docks the terminal and the live-values
// window as extra tabs of its page control, keeps their tabs last and releases both when it goes.
class DevicePageFrame : public platform::Frame {
  Q_OBJECT
public:
  // Picture indexes of the docked tabs.
  static constexpr int kMonitoringImage = 0;
  static constexpr int kTerminalImage = 5;

  DevicePageFrame(QWidget* parent, const PageFrameWindows& windows);
  ~DevicePageFrame() override;

  VZelTerminal* Terminal() const { return terminal_.data(); }
  TFormMonitoring* Monitoring() const { return monitoring_.data(); }

  // Dock handlers of the page control.
  void PageControlDockDrop(TDevicePageControl* sender, QWidget* page);
  void PageControlUnDock(TDevicePageControl* sender, QWidget* client, QWidget* newTarget);

protected:
  // The subclass calls this once its page control exists: the terminal docks into it and the
  // live-values window takes it as its pending dock target.
  void InitDocking(TDevicePageControl* pages);

private:
  QPointer<VZelTerminal> terminal_;
  QPointer<TFormMonitoring> monitoring_;
  QPointer<TDevicePageControl> pages_;
};
