#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Flags and results with the Windows values, so that stored flag words and compared results keep
// their meaning.
enum MessageBoxFlags : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x0,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFMASK = 0xF00,
  MB_APPLMODAL = 0x0,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_SETFOREGROUND = 0x10000,
  MB_TOPMOST = 0x40000,
};

enum MessageBoxResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// Who answers message boxes: the widget dialog in the programs, a scripted responder in tests.
class MessageBoxHandler {
public:
  virtual ~MessageBoxHandler() = default;
  // Texts are 8-bit in the user-interface code page.
  virtual int Show(const std::string& text, const std::string& caption, uint32_t flags) = 0;
};

// Shows a box and gives the button pressed. Without a handler (unattended runs) nothing blocks:
// the text goes to DebugNote and the result is the default button of the flags.
int MessageBox(const std::string& text, const std::string& caption, uint32_t flags);

// The result of the default button of a flag word (MB_DEFBUTTONn of the button set MB_...).
int DefaultButtonResult(uint32_t flags);

// Installs a handler (nullptr: none) and gives back the previous one; the caller keeps ownership.
MessageBoxHandler* SetMessageBoxHandler(MessageBoxHandler* handler);

} // namespace platform
