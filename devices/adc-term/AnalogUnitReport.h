#pragma once
#include <cstdint>
#include <string>

class TReportPage;

// Sections of the analog units' two reports. With `users` set a section adds, after each message
// text, the row of the users its event is sent to (the configurations whose events have user lists).
namespace analogreport {

void General(TReportPage& page);
void Events(TReportPage& page, bool users);
void DigitalInputs(TReportPage& page, bool users);
void DigitalOutputs(TReportPage& page);
void AnalogInputs(TReportPage& page, bool users);
void Counters(TReportPage& page);
// The user accounts of "configuration/GlobalUserList", the access codes masked.
void UserAccounts(TReportPage& page);

// The whole page: the sections above in order, then the user accounts with users, else the phone book.
void Write(TReportPage& page, bool users);

// The names of the users event e is sent to, joined by ", "; "?" for an event number outside
// 0..255, the no-items text for an event without users.
std::string EventUsers(TReportPage& page, int64_t e);
// The name of user u, else the phone number, else "?" (HTML-escaped).
std::string GlobalUserName(TReportPage& page, int64_t u);

} // namespace analogreport
