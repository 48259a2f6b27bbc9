#pragma once
#include "controller/TReport.h"

class TReportPage;

// The frames of the two report families. Each accepts every document and writes its sections
// through a TReportPage; a failure gives the family's error page.
class TPageReport : public TReport {
public:
  bool Accepts(VZelXmlNode& xml) override { return true; }

protected:
  virtual void Write(TReportPage& page) = 0;
  virtual void WriteError(TReportPage& page) = 0;
  void WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language) override;
  void WriteFallback(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language) override;
};

// The reports of the newer devices (A0-D3-02 V2/V3, A4, A8, B5).
class TDeviceReport : public TPageReport {
protected:
  void WriteError(TReportPage& page) override;
};

// The reports of the older units, on the page skeleton of head, main caption, configuration
// details and footer.
class TUnitReport : public TPageReport {
protected:
  void WriteError(TReportPage& page) override;
};
