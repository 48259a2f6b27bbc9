#pragma once
#include <string>

// A module whose pages show rows of a list that its files name by their own keys (a phone row "T0" the
// page shows as "T1"): a load line names such a row and its column as the page does.
class IRowsShown {
public:
  // For a place of the document (".../PhoneNumbers/User[name=T0]/AcceptSMSFrom", ".../@Bogus"): the row
  // as the page names it ("Phone T1"), what of it the place is, as the file writes it ("AcceptSMSFrom",
  // "Bogus"), and the caption of the page's column that shows it (empty where none does). False for a
  // place in no such row. Texts in the interface's code page.
  virtual bool RowShown(const std::string& where, std::string& row, std::string& item, std::string& column) const = 0;

protected:
  ~IRowsShown() = default;
};
