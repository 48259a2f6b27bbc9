/*
 * Hands a box to the one installed handler, or answers it from the flag word alone when there is
 * none.
 */
#include "platform/MessageBox.h"

#include "platform/DebugNote.h"
#include "platform/Questions.h"

#include <array>

namespace platform {
namespace {

MessageBoxHandler* g_handler = nullptr;

} // namespace

int DefaultButtonResult(uint32_t flags)
{
  // Rows are the button sets by type, columns the default button; shorter sets repeat their last
  // button. Flags 0x104 give row 4, column 1: IDNO.
  static const std::array<std::array<int, 3>, 6> buttons = {{
      {IDOK, IDOK, IDOK},
      {IDOK, IDCANCEL, IDCANCEL},
      {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, IDNO},
      {IDRETRY, IDCANCEL, IDCANCEL},
  }};
  const uint32_t type = flags & MB_TYPEMASK;
  const uint32_t def = (flags & MB_DEFMASK) >> 8;
  // Types 6 to 15 and a fourth or later default button have no table entry.
  if (type >= buttons.size() || def > 2) return IDOK;
  return buttons[type][def];
}

int MessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
  if (g_handler) {
    // Counts as an open question while Show runs, so what AskLater queued waits.
    QuestionScope open;
    return g_handler->Show(text, caption, flags);
  }
  DebugNote("message box without a handler: " + caption + ": " + text);
  return DefaultButtonResult(flags);
}

MessageBoxHandler* SetMessageBoxHandler(MessageBoxHandler* handler)
{
  MessageBoxHandler* previous = g_handler;
  g_handler = handler;
  return previous;
}

} // namespace platform
