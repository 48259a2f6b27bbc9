/*
 * Both entry points build a short-lived TReportPage over the caller's document, lines and language
 * and pass it to a virtual step; the two families differ here only in their error page.
 */
#include "reports/TReportFrames.h"

#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

void TPageReport::WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  TReportPage page(*this, xml, lines, language);
  Write(page);
}

void TPageReport::WriteFallback(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  TReportPage page(*this, xml, lines, language);
  WriteError(page);
}

void TDeviceReport::WriteError(TReportPage& page) { WriteErrorPage(page); }

void TUnitReport::WriteError(TReportPage& page) { WriteUnitErrorPage(page); }
