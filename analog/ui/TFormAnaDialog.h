#pragma once
#include "analog/ui/AnalogUi.h"
#include "model/ModelServices.h"
#include "platform/ui/Form.h"

#include <initializer_list>
#include <string>
#include <utility>

class QComboBox;
class QPushButton;
class QTabWidget;
class TMFEdit;
class TVSTEditor;

// What the analog-input and analog-output windows share: the page control with the kind-and-scale
// sheet and the events sheet, the cell editor of their tables, the Close button, the kind question
// asked with the tick held, and the link to the item shown, through which the item tells the window
// of a new name and of its end. One window serves every item of its kind, one item at a time.
class TFormAnaDialog : public platform::Form {
  Q_OBJECT
public:
  IAnalogDialogHost* Host() const { return Host_; }

  QTabWidget* PageControl1;
  QWidget* SheetTypPrep;
  QWidget* SheetEvents;
  TMFEdit* MFEdit1;
  TVSTEditor* VSTEditor1;
  QPushButton* BtnClose = nullptr;

protected:
  // The page control, its two sheets (the second captioned eventsSheetUtf8), the cell editor and the
  // Close button; the subclass fills the sheets and then calls FinishPages.
  TFormAnaDialog(IAnalogDialogHost* host, QWidget* parent, const char* name, const char* captionUtf8,
                 const char* eventsSheetUtf8);
  // Lays the page control above the Close button and sizes the window.
  void FinishPages(int width, int height);

  // Hides the window and lets the item shown go.
  virtual void ShowNone() = 0;
  void closeEvent(QCloseEvent* event) override;

  // The controller builds or loads a configuration: the kind handlers stay out of its way.
  bool Building() const { return Host_ && Host_->Building(); }
  bool AskYesNo(const std::string& text, const std::string& caption) { return analogui::AskYesNo(Host_, text, caption); }
  void Refuse() { analogui::Refuse(Host_); }

  // The item links to the window while the window shows it or asks about it.
  template <class Item, class Window> static void Follow(Item* item, Window* window, bool on)
  {
    if (!item) return;
    if (on) item->Dialog = window;
    else if (item->Dialog == window) item->Dialog = nullptr;
  }

  // The kind question for the item shown. Gone: the item went while the question was open (nothing
  // of it may be touched); Other: the window shows another item by now (the answer no longer applies).
  enum class KindAnswer { Gone, Other, No, Yes };
  template <class Item, class Window>
  KindAnswer AskKindChange(Window* window, Item*& shown, Item*& asking, const std::string& text);

  // Items of a kind or format list from the language (device-suffixed), with their built-in texts
  // and, where given, their pictures.
  static void FillItems(QComboBox* combo, const char* section, const char* prefix,
                        std::initializer_list<const char*> defaults, const TImageList* images = nullptr);

private:
  IAnalogDialogHost* Host_;
};

template <class Item, class Window>
TFormAnaDialog::KindAnswer TFormAnaDialog::AskKindChange(Window* window, Item*& shown, Item*& asking,
                                                        const std::string& text)
{
  asking = shown;
  const bool yes = AskYesNo(text, modelsvc::Text("Texts", "Warning", "Upozornění"));
  Item* const asked = std::exchange(asking, nullptr);
  if (!asked) return KindAnswer::Gone;
  if (shown != asked) {
    Follow(asked, window, false);
    return KindAnswer::Other;
  }
  return yes ? KindAnswer::Yes : KindAnswer::No;
}
