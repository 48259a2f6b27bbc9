/*
 * Watches facility lock commands on their way to the modem and hands on the status that a query
 * returns. TakeCommand notes which kind of "+CLCK" went out, StatusLine takes the answer line of a
 * set form, and LineReceived ends the wait at the final result. The wait state links the three, so
 * a status line without a set before it is not reported.
 */
#include "modem/VZelModemPerif_Locks.h"

#include "foundation/ZelTokens.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModem.h"

namespace {

using attext::HeadIs;
using attext::Upper;

void CutHead(std::string& Commands)
{
  // The semicolon itself stays in front of the commands that follow.
  const size_t end = Commands.find(';');
  Commands.erase(0, end == std::string::npos ? Commands.size() : end);
}

} // namespace

VZelModemPerif_Locks::VZelModemPerif_Locks(VZelDECTModem* owner, TNotifyStringEvent* changed,
                                           VZelModemPerifRecord_Locks& record)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed)
{
  record_.OnChange = [this](const std::string& status) {
    if (changed_ && *changed_) (*changed_)(Owner(), status);
  };
}

void VZelModemPerif_Locks::Restart(uint32_t Now)
{
  waitState_ = Awaited::Nothing;
  VZelDECTModemPerif::Restart(Now);
  record_.Clear();
}

void VZelModemPerif_Locks::AddResponseTime(uint32_t& Budget, std::string& Commands)
{
  if (!HeadIs(Commands, "+CLCK=")) return;
  // The six characters of "+CLCK=" are skipped. The test form gets here too and, with "?" as its
  // facility, is given the longer time.
  std::string rest = Commands.substr(6, Commands.find(';') == std::string::npos ? std::string::npos : Commands.find(';') - 6);
  std::string facility;
  CutToken(rest, facility);
  Budget += Upper(facility) == "FD" ? kFixedDiallingTime : kFacilityTime;
}

void VZelModemPerif_Locks::TakeCommand(uint32_t Now, std::string& Commands)
{
  if (HeadIs(Commands, "+CLCK?")) {
    waitState_ = Awaited::ReadResult;
  } else if (HeadIs(Commands, "+CLCK=?")) {
    // Must be tested before the set form, whose head "+CLCK=" it shares.
    waitState_ = Awaited::TestResult;
  } else if (HeadIs(Commands, "+CLCK=") && Commands.size() > 6 && Commands[6] != ';') {
    waitState_ = Awaited::SetAnswer;
    // Facility and mode only: the password that may follow stays out of memory and logs.
    std::string rest = Commands.substr(6, Commands.find(';') == std::string::npos ? std::string::npos : Commands.find(';') - 6);
    const size_t second = rest.find(',');
    const size_t third = second == std::string::npos ? std::string::npos : rest.find(',', second + 1);
    parameters_ = rest.substr(0, third);
  } else {
    return;
  }
  CutHead(Commands);
}

void VZelModemPerif_Locks::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  if (Line) {
    StatusLine(*Line, Final, Handled);
    return;
  }
  if (waitState_ == Awaited::Nothing) return;
  // An error is taken as handled only for a test, or for a set whose status line has not come.
  const bool own = waitState_ == Awaited::TestResult || waitState_ == Awaited::SetAnswer;
  if (IsErrorResult(Owner()->LastResult()) && own) Handled = true;
  waitState_ = Awaited::Nothing;
}

void VZelModemPerif_Locks::StatusLine(const std::string& Line, bool& Final, bool& Handled)
{
  // Nine is the seven characters of the prefix plus CR LF.
  if (Line.size() < 9 || Upper(Line.substr(0, 7)) != "+CLCK: " || Line.compare(Line.size() - 2, 2, "\r\n") != 0) return;
  if (waitState_ != Awaited::SetAnswer) {
    Final = true;
    return;
  }
  Handled = true;
  // Only the first status line is reported; a second one finds this state and is treated as
  // foreign.
  waitState_ = Awaited::FinalResult;
  // "+CLCK: 1,1\r\n" has 12 characters, so 3 are left, "1,1", and the status is "1".
  std::string rest = Line.substr(7, Line.size() - 9);
  std::string status;
  CutToken(rest, status);
  if (record_.OnChange) record_.OnChange(status);
}
