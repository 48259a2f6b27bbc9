#pragma once
// The wizard page control: pages of three kinds with a visibility flag, and Back, Next and Cancel
// buttons whose Next caption the owner sets. Hidden pages are skipped; Next on the last shown page
// finishes. Return moves on from any control that does not take it itself; on a button it presses
// that button. Escape cancels.
#include "platform/Event.h"

#include <QWidget>

#include <string>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace platform {

enum class WizardPageKind { Welcome, Interior, Completion };

class TbsWizardPage : public QWidget {
  Q_OBJECT
public:
  TbsWizardPage(WizardPageKind kind, QWidget* parent = nullptr);
  WizardPageKind Kind() const { return kind_; }
  // The area the owner puts its controls on (beside the banner of welcome and completion pages).
  QWidget* Body() const { return body_; }
  bool PageVisible = true;
  // Runs when the user moves forward from this page; clearing accept keeps the user on it and the
  // wizard shows the error text.
  Event<void(bool& accept, std::string& error)> OnValidate;

private:
  WizardPageKind kind_;
  QWidget* body_;
};

class TbsWizard : public QWidget {
  Q_OBJECT
public:
  explicit TbsWizard(QWidget* parent = nullptr);
  // The wizard takes the page; pages keep the order in which they were added.
  void AddPage(TbsWizardPage* page);
  TbsWizardPage* ActivePage() const { return active_; }
  // Makes a page active without the change events (start-up).
  void SetActivePage(TbsWizardPage* page);
  void SetNextCaption(const QString& caption);
  QPushButton* BackButton() const { return back_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The error text of the last refused move, empty when none.
  QLabel* ErrorLabel() const { return error_; }

  // The button actions, as a click does them.
  void Next();
  void Back();
  void Cancel();

  // Before a page change in either direction: `from` is left for `to`; clearing allow keeps `from`.
  Event<void(TbsWizardPage* from, TbsWizardPage* to, bool& allow)> OnChanging;
  Event<void()> OnChange;
  // Next on the last shown page.
  Event<void()> OnFinish;
  // Cancel: OnCanceling may refuse, then OnCancel runs.
  Event<void(bool& allow)> OnCanceling;
  Event<void()> OnCancel;
  // Escape that no control took: cancels as the Cancel button does, unless OnEscape refuses (the
  // owner asks there whether to drop what was typed).
  Event<void(bool& allow)> OnEscape;

protected:
  // Return or Enter that no control of the page took moves on, as Next does; Escape cancels.
  void keyPressEvent(QKeyEvent* e) override;

private:
  TbsWizardPage* Neighbour(int step) const;
  void MoveTo(TbsWizardPage* page);
  void UpdateButtons();

  std::vector<TbsWizardPage*> pages_;
  TbsWizardPage* active_ = nullptr;
  QStackedWidget* stack_;
  QLabel* error_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* cancel_;
};

} // namespace platform
