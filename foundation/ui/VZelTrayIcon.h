#pragma once
#include "foundation/ZelTrayClicks.h"
#include "platform/Event.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// An icon in the desktop's notification area with a tip, a balloon, an optional animation through
// a list of images, and three configurable mouse actions: restore the application, pop up a menu,
// show the balloon. Texts are 8-bit in the user-interface code page.
class VZelTrayIcon : public QObject {
  Q_OBJECT
public:
  // The mouse notifications of the icon, numbered as the desktop's mouse messages.
  enum Mouse : int {
    MouseMove = 512,
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    RButtonDown,
    RButtonUp,
    RButtonDblClk,
    MButtonDown,
    MButtonUp,
    MButtonDblClk,
    ContextMenu = 123,
    KeySelect = 1025
  };

  explicit VZelTrayIcon(QObject* owner = nullptr);
  ~VZelTrayIcon() override;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool s);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  const std::vector<std::string>& BubbleText() const { return bubbleText_; }
  void SetBubbleText(const std::vector<std::string>& lines);
  const std::string& BubbleTitle() const { return bubbleTitle_; }
  void SetBubbleTitle(const std::string& title);
  VZelTrayIcon_BubbleIcon BubbleIcon() const { return bubbleIcon_; }
  void SetBubbleIcon(int icon);
  int BubbleTimeout = 10000;
  QPointer<QMenu> PopupMenu;
  bool Hide() const { return hide_; }
  void SetHide(bool h);
  VZelTrayIconMessage& RestoreOn() { return clicks_.RestoreOn; }
  VZelTrayIconMessage& PopupMenuOn() { return clicks_.PopupMenuOn; }
  VZelTrayIconMessage& BubbleShowOn() { return clicks_.BubbleShowOn; }
  const QIcon& Icon() const { return icon_; }
  void SetIcon(const QIcon& icon);
  // The images for IconIndex and the animation; ClearIcons leaves no list.
  void SetIcons(std::vector<QIcon> icons);
  void ClearIcons();
  int IconIndex() const { return iconIndex_; }
  void SetIconIndex(int n);
  int AnimateInterval() const { return timer_.interval(); }
  bool Animate() const { return animate_; }
  void SetAnimate(bool a);
  // On session end the main form is asked to close in order, so unsaved work is asked about.
  bool HaltOnEndSession = true;

  platform::Event<void()> OnMinimize, OnRestore, OnClick, OnDblClick;
  platform::Event<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown,
      OnMouseUp;

  void ShowBalloon(bool show);
  void BubbleShow();
  // Takes the icon off for good: nothing reaches the desktop afterwards.
  void RemoveIcon();
  void PopupAtCursor();
  // Hides the form (the active window by default) while the icon shows, and remembers it.
  void MinimizeToTray(QWidget* form = nullptr);
  void RestoreFromTray();
  void UseApplicationIcon();
  void AnimateStep();
  // One mouse notification of the icon (Mouse).
  void CallbackMessage(int message);
  // Commits a pending click whose double-click time has passed.
  void AppIdle() { clicks_.ClassifyMouse(vimNone); }
  // The desktop session ends.
  void EndSession();

  // What the desktop was last given.
  std::string TipText() const { return TrayTipText(hint_, showHint_ && !hint_.empty()); }
  std::string InfoText() const { return TrayInfoText(bubbleText_); }
  std::string InfoTitle() const;
  bool BalloonShown() const { return balloonShown_; }
  bool Removed() const { return removed_; }
  VZelTrayIconMessage PendingClick() const { return clicks_.Pending(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool ValidIndex(int n) const { return hasIcons_ && n >= 0 && size_t(n) < icons_.size(); }
  void Notify();
  void ApplyHideRule();
  void Classify(VZelTrayIconMessage kind);
  void Activated(int reason);
  static void Guarded(const std::function<void()>& f);

  std::unique_ptr<QSystemTrayIcon> tray_;
  VZelTrayClickClassifier clicks_;
  QTimer timer_;
  QTimer idle_;
  bool visible_ = false, showHint_ = true, hide_ = true, animate_ = false, balloonShown_ = false, removed_ = false;
  std::string hint_, bubbleTitle_;
  std::vector<std::string> bubbleText_;
  VZelTrayIcon_BubbleIcon bubbleIcon_ = vbiNone;
  QIcon icon_;
  std::vector<QIcon> icons_;
  bool hasIcons_ = false;
  int iconIndex_ = -1;
  QPointer<QWidget> rememberedForm_;
};
