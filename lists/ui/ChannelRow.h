#pragma once
#include "lists/ChannelGroup.h"

#include <string>

class QAbstractButton;
class QLabel;

// Shared parts of the channel rows.
namespace channelrow {
// Number label of a row: the caption when there is one, else the 1-based number.
void ShowNumber(QLabel* label, const std::string& caption, int number);
// A list button pressed and red while its window shows the list, else up with the button face.
void ShowButtonOpen(QAbstractButton* button, bool open);
// Shows the glyph resource of that name on a button.
void ShowGlyph(QAbstractButton* button, const std::string& glyph);
} // namespace channelrow
