#include "platform/ui/TabPages.h"

#include <QTabWidget>

namespace platform {

void SetTabShown(QTabWidget& tabs, int index, bool shown)
{
  if (index < 0 || index >= tabs.count()) return;
  // Disabled first: a current tab that goes moves to an enabled one, and every hidden tab is disabled.
  if (shown) {
    tabs.setTabEnabled(index, true);
    tabs.setTabVisible(index, true);
  } else {
    tabs.setTabEnabled(index, false);
    tabs.setTabVisible(index, false);
  }
}

void SetPageShown(QTabWidget& tabs, QWidget* page, bool shown) { SetTabShown(tabs, tabs.indexOf(page), shown); }

} // namespace platform
