#pragma once
#include <string>
#include <string_view>

// A typed text (in the interface's code page) the field holds with plain letters for some of its
// characters ("Håkan" as "Hakan", "Straße" in a plain-letter field as "Strasse"): the user is told
// once, by the application's box, which characters became which and what the device holds. Nothing
// when the text needed no such change. Called after the step that took the text, never inside a
// pass of the settings tree.
void ReportFoldedDeviceText(const std::string& typedUi);
// The same where the field's rules are known: held is what the device holds, letters the characters
// changed and plain whether the field takes plain letters only.
void ReportFoldedDeviceText(const std::string& typedUi, const std::string& heldDeviceBytes, std::u16string_view letters,
                            bool plain);
// Each character with what the field holds for it, "å → a, ß → ss", in the interface's code page:
// the device's code page's plain letter, and with plain the field's plain form of that.
std::string FoldedLettersText(std::u16string_view letters, bool plain);
