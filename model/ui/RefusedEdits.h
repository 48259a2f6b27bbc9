#pragma once
#include <string>
#include <vector>

class QWidget;
struct TRefusedEdit;

// A control that holds a refused edit, as a line of a message: where it sits (the captions of its
// pages and groups, of its label where it has one and of the column heading above it in a table of
// rows) and what the user typed there, put into `format` ("%1: “%2”"). In the interface's code page.
std::string RefusedEditLine(const QWidget* control, const std::string& typed, const std::string& format);
// The same with what the control shows.
std::string RefusedEditLine(const QWidget* control, const std::string& format);
// Those lines for several edits, each on a line of its own after a dash; an edit's field name, where
// given, stands for its label. An edit refused for characters its field cannot hold gets them after
// its line, put into charsFormat ("(cannot hold: %1)") where given. With moreFormat ("and %1 more"),
// a long list gives its first lines and the count of the others.
std::string RefusedEditLines(const std::vector<TRefusedEdit>& edits, const std::string& format,
                             const std::string& charsFormat = {}, const std::string& moreFormat = {});
