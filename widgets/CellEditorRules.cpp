/*
 * Holds two stateless rules for an in-place cell editor: what a key press does to the edit, and
 * which rectangle the editor takes over its cell.
 */
#include "widgets/CellEditorRules.h"

CellEditorKeyAction CellEditorKey(int key, Qt::KeyboardModifiers modifiers, bool dropDownOpen, bool enterEndsEdit)
{
  if (dropDownOpen || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    return CellEditorKeyAction::None;
  switch (key) {
  case Qt::Key_Escape: return CellEditorKeyAction::Cancel;
  case Qt::Key_Return:
  case Qt::Key_Enter: return enterEndsEdit ? CellEditorKeyAction::EndAndNext : CellEditorKeyAction::None;
  case Qt::Key_Up: return CellEditorKeyAction::EndAndPrevious;
  case Qt::Key_Down: return CellEditorKeyAction::EndAndNext;
  default: return CellEditorKeyAction::None;
  }
}

QRect CellEditorBounds(QRect cell, bool isCombo, int minComboWidth, int clientWidth)
{
  int left = cell.left() + 6;
  int width = cell.right() + 1 - left;
  // A widened combo box first slides left, then shrinks. With the left edge at 80 and a minimum of
  // 60, a client width of 100 moves it to 40; a client width of 50 makes it fill 0 to 50.
  if (isCombo && width < minComboWidth) {
    width = minComboWidth;
    if (left + width > clientWidth) left = clientWidth - width;
    if (left < 0) {
      left = 0;
      width = clientWidth;
    }
  }
  return QRect(left, cell.top(), width, cell.height());
}
