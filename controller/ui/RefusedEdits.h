#pragma once
#include <string>
#include <vector>

class QWidget;

// A control that holds a refused edit, as a line of a message: where it sits (the captions of its
// pages and groups, and of its label where it has one) and what it holds, put into `format`
// ("%1: “%2”"). In the interface's code page.
std::string RefusedEditLine(const QWidget* control, const std::string& format);
// Those lines for several controls, each on a line of its own after a dash.
std::string RefusedEditLines(const std::vector<QWidget*>& controls, const std::string& format);
