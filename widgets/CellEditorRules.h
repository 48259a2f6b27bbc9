#pragma once
#include <QRect>
#include <Qt>

// What a key pressed in an in-place cell editor does to the edit.
enum class CellEditorKeyAction { None, Cancel, EndAndPrevious, EndAndNext };

// Only Enter, Escape, Up and Down without Shift, Control or Alt act, and only while the editor's
// drop-down is closed; Enter only for editors that end the edit on it.
CellEditorKeyAction CellEditorKey(int key, Qt::KeyboardModifiers modifiers, bool dropDownOpen, bool enterEndsEdit);

// Where an editor goes over a cell: a little right of the cell's left edge; a combo box at least
// minComboWidth wide, kept inside the tree's client width.
QRect CellEditorBounds(QRect cell, bool isCombo, int minComboWidth, int clientWidth);
