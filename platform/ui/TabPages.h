#pragma once

class QTabWidget;
class QWidget;

namespace platform {

// Shows or hides a page of a tab widget. A hidden page is disabled as well: the tab bar's arrow keys,
// Ctrl+Tab, the wheel and mnemonics of Qt 6.4 skip disabled tabs but not hidden ones, and a disabled
// page takes no edits even when code selects it.
void SetPageShown(QTabWidget& tabs, QWidget* page, bool shown);
// The same by index.
void SetTabShown(QTabWidget& tabs, int index, bool shown);
// Chooses the first page the user sees in the tab row (a page kept last is not the first).
void ShowFirstPage(QTabWidget& tabs);

} // namespace platform
