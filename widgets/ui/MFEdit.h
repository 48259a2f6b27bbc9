#pragma once
#include "platform/Event.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <string>

class QKeyEvent;

enum TEditStyle { esUnderline, esCtl2D, esCtl3D };
enum TKeySet : unsigned { ksReturn = 1u << 0, ksEscape = 1u << 1 };
using TKeySets = unsigned;
enum class TLineStyle { bsLowered, bsRaised };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

Qt::Alignment ToQtAlignment(TAlignment alignment);
TAlignment FromQtAlignment(Qt::Alignment alignment);

// The events every editor of the family has, so a cell-editor link can hook any of them.
class TMFEditorEvents {
public:
  virtual ~TMFEditorEvents() = default;
  platform::Event<void(QObject* sender)> OnChange;
  // Qt::Key codes; a handler sets key to 0 to consume it.
  platform::Event<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  // The typed character (Enter 13, Escape 27, Backspace 8, Tab 9); 0 consumes it.
  platform::Event<void(QObject* sender, char16_t& key)> OnKeyPress;
  // A drop-down list, calendar or popup of the editor is open.
  virtual bool DropDownOpen() const { return false; }

protected:
  bool TabConsumed(const QKeyEvent* e);
  // Handlers may replace the event they run in; they run from a copy.
  void RaiseChange(QObject* sender)
  {
    const auto handler = OnChange;
    handler(sender);
  }
  void RaiseKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift)
  {
    const auto handler = OnKeyDown;
    handler(sender, key, shift);
  }
  void RaiseKeyPress(QObject* sender, char16_t& key)
  {
    const auto handler = OnKeyPress;
    handler(sender, key);
  }
};

// The colours the family shares: a focus colour, a warning colour while a required field is empty,
// and the normal colour to return to.
class TMFColours {
public:
  explicit TMFColours(QWidget& control);

  QColor Color() const;
  void SetColor(const QColor& color);
  void SetParentColor(bool on);

  QColor FocusedColor;
  QColor RequiredColor{255, 255, 0};
  bool Required = false;
  QColor NormalColor;

  void FocusIn();
  // underline: the control takes its parent's colour again.
  void FocusOut(bool empty, bool underline);
  void TextChanged(bool empty, bool underline);
  void SetFocusedColor(const QColor& color);
  void SetRequiredColor(const QColor& color, bool empty);
  void SetRequired(bool on, bool empty);

private:
  QWidget& control_;
  bool parentColor_ = false;
};

// The masked text editor of the family (the mask is the line edit's input mask).
class TMFCustomEdit : public QLineEdit, public TMFEditorEvents {
  Q_OBJECT
public:
  explicit TMFCustomEdit(QWidget* parent = nullptr);
  ~TMFCustomEdit() override;

  TAlignment Alignment() const { return FromQtAlignment(alignment()); }
  void SetAlignment(TAlignment a);
  TEditStyle EditStyle() const { return editStyle_; }
  virtual void SetEditStyle(TEditStyle style);
  bool FirstCharUpperCase = false;
  QColor FocusedColor() const { return colours_.FocusedColor; }
  void SetFocusedColor(const QColor& color);
  TKeySets Keys = 0;
  TLineStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TLineStyle style);
  bool Required() const { return colours_.Required; }
  void SetRequired(bool on);
  QColor RequiredColor() const { return colours_.RequiredColor; }
  void SetRequiredColor(const QColor& color);
  QColor Color() const { return colours_.Color(); }
  void SetColor(const QColor& color);
  bool AutoSelect = true;
  // Enter ends a cell edit instead of reaching the editor's own key handlers.
  bool EnterEndsEdit = true;
  // The component that owns the editor (a cell-editor component, or none).
  QPointer<QObject> Owner;

  // Texts in the user-interface code page.
  std::string Text() const;
  void SetText(const std::string& text);
  void Clear();

protected:
  bool event(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  // Runs the key-down and key-press steps; false when the key was consumed.
  bool HandleKey(QKeyEvent* e);
  virtual void Changed();
  TMFColours colours_;

private:
  bool EnterDropped() const;
  TEditStyle editStyle_ = esCtl3D;
  TLineStyle lineStyle_ = TLineStyle::bsRaised;
};

class TMFEdit : public TMFCustomEdit {
  Q_OBJECT
public:
  using TMFCustomEdit::TMFCustomEdit;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// The combo editor of the family.
class TMFCustomComboEdit : public QComboBox, public TMFEditorEvents {
  Q_OBJECT
public:
  explicit TMFCustomComboEdit(QWidget* parent = nullptr);
  ~TMFCustomComboEdit() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TEditStyle EditStyle() const { return editStyle_; }
  void SetEditStyle(TEditStyle style);
  bool FirstCharUpperCase = false;
  QColor FocusedColor() const { return colours_.FocusedColor; }
  void SetFocusedColor(const QColor& color);
  TKeySets Keys = 0;
  TLineStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TLineStyle style);
  bool Required() const { return colours_.Required; }
  void SetRequired(bool on);
  QColor RequiredColor() const { return colours_.RequiredColor; }
  void SetRequiredColor(const QColor& color);
  QColor Color() const { return colours_.Color(); }
  void SetColor(const QColor& color);
  bool AutoSelect = true;
  TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
  void SetStyle(TComboBoxStyle style);

  std::string Text() const;
  void SetText(const std::string& text);
  bool DropDownOpen() const override;

protected:
  bool event(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  void Changed();
  TMFColours colours_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TEditStyle editStyle_ = esCtl3D;
  TLineStyle lineStyle_ = TLineStyle::bsRaised;
};

class TMFComboEdit : public TMFCustomComboEdit {
  Q_OBJECT
public:
  using TMFCustomComboEdit::TMFCustomComboEdit;
};

// Shared by the family: the typed character of a key event (0 for none), and the two engraved lines
// of the underline style.
char16_t TypedCharOf(const QKeyEvent* e);
void DrawUnderline(QWidget& control, TLineStyle style);
