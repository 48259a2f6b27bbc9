/*
 * Turns Qt's tab insertions and removals into dock events and uses them to host the terminal and
 * the live-values window as tabs of a device page. TDevicePageControl raises the events;
 * DevicePageFrame handles them, moving a newly docked window to the end and giving it its picture.
 * InitDocking connects the two, and the destructor undoes this while the page control still
 * exists. The frame holds all three through QPointer, so one that is destroyed earlier reads as
 * null.
 */
#include "devices/pages/ui/DevicePageFrame.h"

#include "protocol/ui/TFormMonitoring.h"
#include "widgets/ui/VZelTerminal.h"

#include <QPushButton>
#include <QTabBar>
#include <QStackedWidget>
#include <algorithm>

TDevicePageControl::TDevicePageControl(QWidget* parent) : QTabWidget(parent)
{
  // More pages than the row holds (an A4-D3-81 in Swedish, say) are reached by the arrows, whatever
  // the style's default.
  setUsesScrollButtons(true);
}

// The index is kept as tab data even if Images has no such entry: with three pictures, image 5
// leaves the tab without an icon, yet ImageIndex still returns 5.
void TDevicePageControl::SetImageIndex(int tab, int image)
{
  if (tab < 0 || tab >= count()) return;
  tabBar()->setTabData(tab, image);
  setTabIcon(tab, image >= 0 && image < int(Images.size()) ? Images[size_t(image)] : QIcon());
}

int TDevicePageControl::ImageIndex(int tab) const
{
  const QVariant v = tabBar()->tabData(tab);
  return v.isValid() ? v.toInt() : -1;
}

void TDevicePageControl::tabInserted(int index)
{
  QTabWidget::tabInserted(index);
  QWidget* page = widget(index);
  // tabRemoved gets only an index, after the page has gone, so this list remembers the pages.
  // Moving a tab does not reorder it, hence the clamped position here and the search by widget
  // there.
  pages_.insert(pages_.begin() + std::min<size_t>(size_t(index), pages_.size()), page);
  OnDockDrop(this, page);
}

void TDevicePageControl::tabRemoved(int index)
{
  QTabWidget::tabRemoved(index);
  // The removed page is the one the widget no longer holds.
  pages_.erase(std::remove_if(pages_.begin(), pages_.end(), [](const QPointer<QWidget>& p) { return !p; }),
               pages_.end());
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (indexOf(*it) >= 0) continue;
    QWidget* page = *it;
    // Erased before the event, so a handler that changes the tabs finds the list up to date. The
    // erase invalidates the iterator, and one call stands for one removed tab, so the loop ends
    // here.
    pages_.erase(it);
    OnUnDock(this, page, nullptr);
    return;
  }
}

DevicePageFrame::DevicePageFrame(QWidget* parent, const PageFrameWindows& windows)
    : platform::Frame(parent), terminal_(windows.terminal), monitoring_(windows.monitoring)
{
}

void DevicePageFrame::InitDocking(TDevicePageControl* pages)
{
  pages_ = pages;
  // The handlers and pages_ are set before the terminal gets the page control, so that its docking
  // reaches PageControlDockDrop and passes the sender test there.
  pages->OnDockDrop.Set(this, [this](TDevicePageControl* s, QWidget* page) { PageControlDockDrop(s, page); });
  pages->OnUnDock.Set(this, [this](TDevicePageControl* s, QWidget* page, QWidget* target) {
    PageControlUnDock(s, page, target);
  });
  if (terminal_) terminal_->SetParentPageControl(pages);
  if (monitoring_) monitoring_->DockTarget = pages;
}

DevicePageFrame::~DevicePageFrame()
{
  // The docked windows outlive the frame: take them out before the page control frees its pages.
  if (terminal_) terminal_->SetParentPageControl(nullptr);
  if (monitoring_ && pages_) {
    monitoring_->DockTarget = nullptr;
    if (const int at = pages_->indexOf(monitoring_); at >= 0) {
      pages_->removeTab(at);
      // removeTab leaves the window a child of the tab widget's inner stack; without a new parent
      // it would be deleted along with the page control.
      monitoring_->setParent(nullptr, Qt::Window);
    }
  }
  if (pages_) {
    // Cleared after the removal above, which still needs the undock handler, and before the base
    // destructor frees the page control, whose events must no longer reach this frame.
    pages_->OnDockDrop.ClearIfSetBy(this);
    pages_->OnUnDock.ClearIfSetBy(this);
  }
}

void DevicePageFrame::PageControlDockDrop(TDevicePageControl* sender, QWidget* page)
{
  if (sender != pages_ || !page) return;
  const auto moveLast = [sender](QWidget* sheet, int image) {
    sender->tabBar()->moveTab(sender->indexOf(sheet), sender->count() - 1);
    sender->SetImageIndex(sender->count() - 1, image);
  };
  VZelTerminalForm* termForm = terminal_ ? terminal_->Form() : nullptr;
  // The page is either the form itself or the sheet around it; a sheet must already hold the form
  // when its tab is inserted.
  if (termForm && (page == termForm || termForm->parentWidget() == page)) {
    moveLast(page, kTerminalImage);
    sender->setCurrentWidget(page);
    terminal_->CaretToEnd();
    return;
  }
  if (monitoring_ && page == monitoring_.data()) {
    moveLast(page, kMonitoringImage);
    monitoring_->BtnUndock->setEnabled(true);
    monitoring_->BtnDockBack->hide();
    // A window docked while hidden does not take the current tab away from the user.
    if (monitoring_->isVisible()) sender->setCurrentWidget(page);
  }
}

void DevicePageFrame::PageControlUnDock(TDevicePageControl* sender, QWidget* client, QWidget* newTarget)
{
  if (monitoring_ && client == monitoring_.data() && !newTarget) monitoring_->BtnUndock->setEnabled(false);
}

#include "moc_DevicePageFrame.cpp"
