#pragma once
#include "platform/Event.h"

#include <QPointer>
#include <cstdint>
#include <optional>
#include <QWidget>
#include <vector>

namespace platform {

// How a form's border behaves; decides which saved sizes and positions a restore may apply.
enum class BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Where a form opens: over the main window (or where the user left it), over the main window each
// time (a notice or question), beside it (clear of its menu and buttons), or where it places itself.
enum class Placement { OverMain, OverMainAlways, BesideMain, Own };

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
  // Where the form opens each time it is shown (over the main window unless set).
  void SetPlacement(Placement placement) { placement_ = placement; }
  // A form other than the main window opens as the main window's transient child (a dialog window,
  // which the desktop keeps above the main window) and where its placement says; a form the user
  // moved opens where the user left it. Shown again while open, it comes to the front.
  void setVisible(bool visible) override;

protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void OpenByMain();
  void BecomeDialog();
  void Place(const QWidget& main);
  // From its opening until a moment after the desktop first showed it: the desktop may still tell the
  // main window's place, or move the form.
  bool Following() const;
  // Not where the user left it: a form the user never moved, or one that opens over the main window
  // each time.
  bool PlacedByProgram() const;
  void WaitForDesktop();
  void DesktopShowed();

  QPointer<QObject> owner_;
  BorderStyle border_ = BorderStyle::bsSizeable;
  Placement placement_ = Placement::OverMain;
  Placement openedAs_ = Placement::OverMain;  // kept while it follows, whatever is set meanwhile
  bool ownPlace_ = false;
  std::optional<QPoint> placedAt_;
  uint32_t followUntil_ = 0;
  bool awaitingDesktop_ = false;  // opened, not yet shown by the desktop
  int putBack_ = 0;  // times the desktop's move was undone since it opened
  bool watchingMain_ = false;
};

// The program's main window, over which the other forms open; `strip` is its control whose bottom
// edge ends its menu and buttons, which a form beside it keeps clear of. nullptr: none (tools, tests).
void SetMainForm(QWidget* main, QWidget* strip);
QWidget* MainForm();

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
