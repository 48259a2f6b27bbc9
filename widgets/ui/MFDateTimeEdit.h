#pragma once
#include "widgets/ui/MFEdit.h"

#include <QDateTimeEdit>

enum class TDateTimeKind { dtkDate, dtkTime };

// A date or time picker with the family's colours and focus keys.
class TMFCustomDateTimeEdit : public QDateTimeEdit, public TMFEditorEvents {
  Q_OBJECT
public:
  explicit TMFCustomDateTimeEdit(QWidget* parent = nullptr);
  ~TMFCustomDateTimeEdit() override;

  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind kind);
  TAlignment Alignment() const { return FromQtAlignment(alignment()); }
  void SetAlignment(TAlignment a) { setAlignment(ToQtAlignment(a)); }
  QColor FocusedColor() const { return colours_.FocusedColor; }
  void SetFocusedColor(const QColor& color) { colours_.SetFocusedColor(color); }
  TKeySets Keys = 0;
  // Kept for the family's interface; the picker draws no underline.
  TLineStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TLineStyle style);
  bool Required() const { return colours_.Required; }
  void SetRequired(bool on) { colours_.SetRequired(on, text().isEmpty()); }
  QColor RequiredColor() const { return colours_.RequiredColor; }
  void SetRequiredColor(const QColor& color) { colours_.SetRequiredColor(color, text().isEmpty()); }

  // The short date text, or the time text of a time picker (the language's separators).
  std::string Text() const;
  bool DropDownOpen() const override;

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void ApplyFormat();
  TMFColours colours_;
  TDateTimeKind kind_ = TDateTimeKind::dtkDate;
  TLineStyle lineStyle_ = TLineStyle::bsRaised;
};

class TMFDateTimeEdit : public TMFCustomDateTimeEdit {
  Q_OBJECT
public:
  using TMFCustomDateTimeEdit::TMFCustomDateTimeEdit;
};
