#pragma once
#include <string>

// A typed text (in the interface's code page) whose letters the device's code page lacks was taken
// with their plain letters ("Håkan" as "Hakan"): the user is told once, by the application's box,
// which letters became which and what the device holds. Nothing when the text needed no such letter.
// Called after the step that took the text, never inside a pass of the settings tree.
void ReportFoldedDeviceText(const std::string& typedUi);
// The same where a rule of the setting changed the text further: held is what the device holds.
void ReportFoldedDeviceText(const std::string& typedUi, const std::string& heldDeviceBytes);
// The letters of a typed text that the device holds as plain ones, each as "å → a", in the
// interface's code page; empty when there are none.
std::string FoldedLettersText(const std::string& typedUi);
