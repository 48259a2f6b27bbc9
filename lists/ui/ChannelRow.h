#pragma once
#include <string>

class QAbstractButton;
class QLabel;
class VConfigByteArray;
class VSettingVarByteArray;

// Shared parts of the channel groups.
namespace channelrow {
// Number label of a row: the caption when there is one, else the 1-based number.
void ShowNumber(QLabel* label, const std::string& caption, int number);
// An absent text counts as empty.
bool TextEmpty(const VSettingVarByteArray* text);
void ClearText(VSettingVarByteArray* text);
// A channel record (number byte, address word): -1 when a byte is missing, 0 when the record is
// not this channel's, 1 when it is.
int RecordState(VConfigByteArray& image, int position, int source, int number);
// A list button pressed and red while its window shows the list, else up with the button face.
void ShowButtonOpen(QAbstractButton* button, bool open);
} // namespace channelrow
