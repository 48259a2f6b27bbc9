#pragma once
#include "platform/Event.h"

#include <QObject>
#include <QPointer>
#include <Qt>

class QPainter;
class QWidget;

// The events a binding hooks on a control, fed from the widget's signals and input events. One
// set per control, created on first use and destroyed with the control; each event holds one
// handler and the identity of the binding that set it.
class ControlEvents : public QObject {
  Q_OBJECT
public:
  // The control's events, made on first use.
  static ControlEvents& Of(QWidget* control);
  // The control's events when something asked for them before; none otherwise.
  static ControlEvents* Find(const QWidget* control);

  QWidget* Control() const { return control_; }

  // Text, item, position or state changed (also by a program: bindings guard their own writes).
  platform::Event<void()> OnChange;
  // A button or check box was clicked, or its state changed.
  platform::Event<void()> OnClick;
  platform::Event<void()> OnEnter;
  // Leaving the control: focus taken by another control of the window. Not raised when the window
  // is deactivated or a popup opens.
  platform::Event<void()> OnExit;
  // A character typed (13 Enter, 27 Escape); a handler that sets it to 0 consumes it.
  platform::Event<void(char& key)> OnKeyPress;
  // Virtual key codes; a handler that sets the key to 0 consumes it.
  platform::Event<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  platform::Event<void(int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
  // Paints the control in place of its own painting.
  platform::Event<void(QPainter& painter)> OnPaint;

  // Clears every event `owner` set.
  void ClearAllSetBy(const void* owner);
  // Raises the exit event as leaving the control would.
  void Exit();

  // The Windows virtual key code of a Qt key (0 when it has none).
  static int VirtualKey(int qtKey);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit ControlEvents(QWidget* control);
  void Connect();

  QWidget* control_;
};
