/*
 * Shows, hides and queries single tabs through SheetControl, which the frame must set before
 * either call.
 */
#include "devices/adc-term/ui/TermFrameParts.h"

#include "devices/pages/ui/DevicePageFrame.h"
#include "platform/ui/TabPages.h"

void TermSheets::ShowSheet(QWidget* sheet, bool shown) { platform::SetPageShown(*SheetControl, sheet, shown); }

bool TermSheets::SheetShown(QWidget* sheet) const { return SheetControl->isTabVisible(SheetControl->indexOf(sheet)); }
