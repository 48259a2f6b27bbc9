#pragma once
#include "widgets/ui/MFEdit.h"

#include <QPixmap>

class QToolButton;

enum TGlyphStyle {
  gsCustom, gsDefault, gsCheck, gsDate, gsDirectory, gsDropDown, gsEllipsis, gsFile,
  gsHelp, gsHome, gsMail, gsOpen, gsSave, gsSearch, gsTime
};

// The small picture of a glyph style, drawn in the given colour (none for gsCustom and gsDefault).
QPixmap MFGlyph(TGlyphStyle style, int size, const QColor& color);

// A text editor with a square button at its right end.
class TMFCustomButtonEdit : public TMFCustomEdit {
  Q_OBJECT
public:
  explicit TMFCustomButtonEdit(QWidget* parent = nullptr);
  ~TMFCustomButtonEdit() override;

  void SetGlyphStyle(TGlyphStyle style);
  void SetEditStyle(TEditStyle style) override;
  QToolButton* Button() const { return button_; }
  platform::Event<void(QObject* sender)> OnButtonClick;
  bool DropDownOpen() const override { return inClick_; }

protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void Layout();
  void Clicked();
  QToolButton* button_;
  TGlyphStyle glyphStyle_ = gsDefault;
  QPixmap custom_;
  bool inClick_ = false;
};

class TMFButtonEdit : public TMFCustomButtonEdit {
  Q_OBJECT
public:
  using TMFCustomButtonEdit::TMFCustomButtonEdit;
};
