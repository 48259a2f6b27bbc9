#include "comm/ui/TZelPortComboBox.h"

#include "foundation/ui/ZelFormUtils.h"
#include "platform/DebugNote.h"
#include "platform/UiText.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <exception>

TZelPortComboBox::TZelPortComboBox(QWidget* parent) : QComboBox(parent)
{
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // A double click lands on the edit field, not on the combo box.
  lineEdit()->installEventFilter(this);
}

std::vector<std::string> TZelPortComboBox::Items() const
{
  std::vector<std::string> out;
  for (int i = 0; i < count(); ++i) out.push_back(platform::QStringToUi(itemText(i)));
  return out;
}

// Refilling the list keeps the typed text: only the items change, not the port chosen.
void TZelPortComboBox::SetItem(size_t index, const std::string& text)
{
  const QSignalBlocker quiet(this);
  const QString typed = currentText();
  setItemText(int(index), platform::UiToQString(text));
  setEditText(typed);
}

void TZelPortComboBox::SetItems(const std::vector<std::string>& items)
{
  const QSignalBlocker quiet(this);
  const QString typed = currentText();
  clear();
  for (const std::string& item : items) addItem(platform::UiToQString(item));
  setCurrentIndex(findText(typed));
  setEditText(typed);
}

std::string TZelPortComboBox::Text() const { return platform::QStringToUi(currentText()); }

// A selection made by the program is no choice of the user: no change is reported.
bool TZelPortComboBox::SelectText(const std::string& text)
{
  const QSignalBlocker quiet(this);
  return SelectComboText(this, text);
}

void TZelPortComboBox::showPopup()
{
  try {
    OnDropDown();
  } catch (const std::exception& e) {
    DebugNote(std::string("port list: ") + e.what());
  }
  QComboBox::showPopup();
}

bool TZelPortComboBox::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == lineEdit() && e->type() == QEvent::MouseButtonDblClick) {
    // Posted: the scan window runs modally, outside the edit field's own handling of the click.
    QMetaObject::invokeMethod(
        this,
        [this] {
          try {
            OnDblClick();
          } catch (const std::exception& ex) {
            DebugNote(std::string("port scan: ") + ex.what());
          }
        },
        Qt::QueuedConnection);
    return true;
  }
  return QComboBox::eventFilter(watched, e);
}

#include "moc_TZelPortComboBox.cpp"
