/*
 * Keeps one shared dialogs value; setting a new one returns the old for later restoring.
 */
#include "analog/AnalogDialogs.h"

namespace {
AnalogDialogs g_dialogs;
} // namespace

AnalogDialogs SetAnalogDialogs(const AnalogDialogs& dialogs)
{
  const AnalogDialogs previous = g_dialogs;
  g_dialogs = dialogs;
  return previous;
}

const AnalogDialogs& GetAnalogDialogs() { return g_dialogs; }
