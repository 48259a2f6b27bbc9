#include "platform/ui/TabPages.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>

namespace platform {

namespace {

// Where a shown page moved to the end came from.
const char* const kTabHome = "kxTabHome";

// Qt 6.4's tab bar measures its scrolling from the last tab even when that tab is hidden: a tab chosen
// then lands at the right edge with a gap on the left. So the last tab is kept shown: the last shown
// page moves behind the hidden ones, and goes back to its place before the next change.
void PutBackLastShown(QTabWidget& tabs)
{
  // A page docked since may stand behind the moved one: the moved one is found wherever it is.
  const int last = tabs.count() - 1;
  for (int at = last; at >= 0; --at) {
    QWidget* page = tabs.widget(at);
    const QVariant home = page->property(kTabHome);
    if (!home.isValid()) continue;
    page->setProperty(kTabHome, QVariant());
    tabs.tabBar()->moveTab(at, std::clamp(home.toInt(), 0, last));
    return;
  }
}

void KeepLastTabShown(QTabWidget& tabs)
{
  const int last = tabs.count() - 1;
  if (last < 0 || tabs.isTabVisible(last)) return;
  int shown = last;
  while (shown >= 0 && !tabs.isTabVisible(shown)) --shown;
  if (shown < 0) return;
  tabs.widget(shown)->setProperty(kTabHome, shown);
  tabs.tabBar()->moveTab(shown, last);
}

} // namespace

void SetTabShown(QTabWidget& tabs, int index, bool shown)
{
  if (index < 0 || index >= tabs.count()) return;
  QWidget* page = tabs.widget(index);
  PutBackLastShown(tabs);
  index = tabs.indexOf(page);
  // Disabled first: a current tab that goes moves to an enabled one, and every hidden tab is disabled.
  if (shown) {
    tabs.setTabEnabled(index, true);
    tabs.setTabVisible(index, true);
  } else {
    tabs.setTabEnabled(index, false);
    tabs.setTabVisible(index, false);
  }
  KeepLastTabShown(tabs);
}

void SetPageShown(QTabWidget& tabs, QWidget* page, bool shown) { SetTabShown(tabs, tabs.indexOf(page), shown); }

void ShowFirstPage(QTabWidget& tabs)
{
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.isTabVisible(i) && tabs.isTabEnabled(i)) {
      tabs.setCurrentIndex(i);
      return;
    }
}

} // namespace platform
