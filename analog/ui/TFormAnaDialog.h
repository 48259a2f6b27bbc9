#pragma once
#include "analog/ui/AnalogUi.h"
#include "model/ModelServices.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

class QComboBox;
class QPushButton;
class QWidget;
class QTabWidget;
class TMFEdit;
class TVSTEditor;
namespace platform {
class VirtualStringTree;
} // namespace platform

// What the analog-input and analog-output windows share: the page control with the kind-and-scale
// sheet and the events sheet, the cell editor of their tables, the Close button, the kind question
// asked with the tick held, and the link to the item shown, through which the item tells the window
// of a new name and of its end. One window serves every item of its kind, one item at a time.
class TFormAnaDialog : public platform::Form {
  Q_OBJECT
public:

  QTabWidget* PageControl1;
  QWidget* SheetTypPrep;
  QWidget* SheetEvents;
  TMFEdit* MFEdit1;
  TVSTEditor* VSTEditor1;
  // The linear table: raw value, unit, arrow, user value, unit.
  platform::VirtualStringTree* VSTLinear = nullptr;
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
  // Lets the item shown go: its controls, handlers and link (kept while a question is open on it).
  virtual void Release() = 0;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // Makes the linear table on the sheet; the first column is captioned rawColumnUtf8.
  void MakeLinearTree(QWidget* sheet, const char* rawColumnUtf8, int rawUnitWidth, int userUnitWidth);
  virtual std::string LinearCellText(int row, int column) const = 0;
  // The table for an item of `rows` points: the first focused, the captions from the language.
  void ResetLinearTree(int rows, const char* section, const char* rawColumnUtf8);

  // Releases the item shown and takes the new one; false (the window hidden) for none.
  template <class Item, class Window> bool Take(Window* window, Item*& shown, Item* item)
  {
    Release();
    shown = item;
    if (!item) {
      hide();
      return false;
    }
    Follow(item, window, true);
    return true;
  }
  // The item is going (or its configuration): a question open on it learns so, and a window showing
  // it shows none.
  template <class Item> void Forget(Item& item, Item* shown, Item*& asking)
  {
    if (&item == asking) asking = nullptr;
    if (&item == shown) ShowNone();
  }

  // The controller builds or loads a configuration: the kind handlers stay out of its way.
  bool Building() const { return Host_ && Host_->Building(); }
  bool AskYesNo(const std::string& text, const std::string& caption) { return analogui::AskYesNo(Host_, text, caption); }
  void Refuse() { analogui::Refuse(Host_); }
  void RefuseValue(const std::string& typed, const std::string& lowest, const std::string& highest)
  {
    analogui::RefuseValue(Host_, typed, lowest, highest);
  }
  void RefuseDeviceText(const std::string& typed) { analogui::RefuseDeviceText(Host_, typed); }
  void TellFoldedDeviceText(const std::string& typed) { analogui::TellFoldedDeviceText(Host_, typed); }
  void KeepOpenForRefused(const std::string& lines) { analogui::KeepOpenForRefused(Host_, lines); }

  // The item links to the window while the window shows it or asks about it.
  template <class Item, class Window> static void Follow(Item* item, Window* window, bool on)
  {
    if (!item) return;
    if (on) item->Dialog = window;
    else if (item->Dialog == window) item->Dialog = nullptr;
  }

  // The kind question for the item shown. Gone: the item went while the question was open (nothing
  // of it may be touched); Other: the window shows another item by now (the answer no longer
  // applies); No: the user kept the kind. Other and No put the old kind back.
  enum class KindAnswer { Gone, Other, No, Yes };
  template <class Item, class Window>
  KindAnswer AskKindChange(Window* window, Item*& shown, Item*& asking, const std::string& text, uint8_t oldKind,
                           uint8_t& newKind);

  // Items of a kind or format list from the language (device-suffixed), with their built-in texts
  // and, where given, their pictures.
  static void FillItems(QComboBox* combo, const char* section, const char* prefix,
                        std::initializer_list<const char*> defaults, const TImageList* images = nullptr);

private:
  IAnalogDialogHost* Host_;
};

template <class Item, class Window>
TFormAnaDialog::KindAnswer TFormAnaDialog::AskKindChange(Window* window, Item*& shown, Item*& asking,
                                                        const std::string& text, uint8_t oldKind, uint8_t& newKind)
{
  // The item keeps its kind (and the window its tables) while the question is open.
  const uint8_t wanted = std::exchange(newKind, oldKind);
  asking = shown;
  const bool yes = AskYesNo(text, modelsvc::Text("Texts", "Warning", "Upozornění"));
  Item* const asked = std::exchange(asking, nullptr);
  if (!asked) return KindAnswer::Gone;
  if (shown != asked) {
    Follow(asked, window, false);
    return KindAnswer::Other;
  }
  if (yes) newKind = wanted;
  return yes ? KindAnswer::Yes : KindAnswer::No;
}
