#include "reports/TReportFrames.h"

#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

void TDeviceReport::WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  TReportPage page(*this, xml, lines, language);
  Write(page);
}

void TDeviceReport::WriteFallback(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  TReportPage page(*this, xml, lines, language);
  WriteErrorPage(page);
}

void TUnitReport::WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  TReportPage page(*this, xml, lines, language);
  Write(page);
}

void TUnitReport::WriteFallback(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  TReportPage page(*this, xml, lines, language);
  WriteUnitErrorPage(page);
}
