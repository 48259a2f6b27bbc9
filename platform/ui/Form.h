#pragma once
#include "platform/Event.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform {

// How a form's border behaves; decides which saved sizes and positions a restore may apply.
enum class BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window of the program. Its Name (objectName) names its language section and its
// saved placement; its owner is the component that owns it for naming (nullptr: the application).
class Form : public QWidget {
  Q_OBJECT
public:
  explicit Form(QWidget* parent = nullptr, QObject* owner = nullptr);
  ~Form() override;

  QObject* Owner() const { return owner_; }
  BorderStyle GetBorderStyle() const { return border_; }
  void SetBorderStyle(BorderStyle style) { border_ = style; }
  bool HasSizeableBorder() const;

protected:
  bool event(QEvent* e) override;

private:
  QPointer<QObject> owner_;
  BorderStyle border_ = BorderStyle::bsSizeable;
};

// A reusable panel (device page, options page) placed on a form; its Name names the components it
// owns, and it is translated with the section of the form that holds it.
class Frame : public QWidget {
  Q_OBJECT
public:
  explicit Frame(QWidget* parent = nullptr);
  ~Frame() override;
};

// The owner of a component: a form's explicit owner, else the nearest enclosing form or frame in the
// object tree; nullptr for the application.
QObject* OwnerOf(const QObject* component);
// The components `owner` owns, in creation order: the objects below it whose owner it is (forms and
// frames among them, but not what those own in turn); other components own nothing. nullptr gives
// the forms the application owns.
std::vector<QObject*> OwnedComponents(const QObject* owner);
// Every live form in creation order.
std::vector<Form*> AllForms();
// The forms that have a window, topmost first: the last activated leads, the others keep their order.
std::vector<Form*> StackingOrder();

// Called once for every form and frame while its constructor runs; the listener must defer its work
// until the object is fully built (a posted call).
Event<void(QWidget*)>& OnFormOrFrameCreated();

} // namespace platform
