#pragma once
// What the list windows build their controls and layouts from: named buttons and labels, the bold
// caption, the list views, and the rows and columns of buttons around them.
#include "platform/DebugNote.h"

#include <QAbstractButton>
#include <QObject>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace platform {

class VirtualStringTree;

// Runs f, turning an exception into a developer notice: nothing crosses the event loop.
template <class F> void Guard(const char* where, F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string(where) + ": " + e.what());
  }
}

// One place of a row or column: a widget, a stretch or a fixed gap.
struct BoxItem {
  BoxItem(QWidget* w) : widget(w) {}
  static BoxItem Gap(int pixels)
  {
    BoxItem item(nullptr);
    item.gap = pixels;
    return item;
  }
  QWidget* widget = nullptr;
  int gap = -1; // with no widget: a stretch when negative
};
inline const BoxItem kStretch{nullptr};

QHBoxLayout* Row(std::initializer_list<BoxItem> items);
QVBoxLayout* Column(std::initializer_list<BoxItem> items);

// How a list view of a list window behaves.
enum ListFlag : unsigned {
  lfMultiSelect = 1,
  lfEditable = 2,
  lfRowSelect = 4, // a click selects the whole row
  lfFlat = 8,      // no room for tree lines
  lfBare = 16,     // no header; the last column takes the width
};
struct ListColumn {
  const char* title; // built-in text
  int width;
};

// Builds the controls of one window; every built-in (Czech) text goes through `text`, which gives
// the interface text (in the interface code page) until the language file gives another.
class FormBuilder {
public:
  using TextSource = std::function<std::string(const std::string& utf8)>;
  FormBuilder(QWidget* parent, TextSource text) : parent_(parent), text_(std::move(text)) {}

  QString Text(const char* utf8) const;
  // A push button that never takes Enter as the window's default button.
  QPushButton* Button(const char* name, const char* text) const;
  QLabel* Label(const char* name, const char* text) const;
  // The bold, centred caption above a list; its text comes later.
  QLabel* Caption(const char* name) const;
  VirtualStringTree* List(const char* name, std::initializer_list<ListColumn> columns, unsigned flags) const;
  struct ButtonSpec {
    QPushButton*& button;
    const char* name;
    const char* text;
  };
  // Makes the buttons of a window's table, each as Button does.
  void Buttons(std::initializer_list<ButtonSpec> buttons) const;
  // Runs action on every click of button, guarded under the name where.
  template <class F> void OnClick(QAbstractButton* button, const char* where, F action) const
  {
    QObject::connect(button, &QAbstractButton::clicked, parent_, [where, action] { Guard(where, action); });
  }
  struct ClickSpec {
    QAbstractButton* button;
    const char* where;
    std::function<void()> action;
  };
  // OnClick for each row of a window's table.
  void OnClicks(std::initializer_list<ClickSpec> clicks) const;

private:
  QWidget* parent_;
  TextSource text_;
};

} // namespace platform
