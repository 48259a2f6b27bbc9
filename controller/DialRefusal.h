#pragma once
#include <string>

// The one rule for a number that goes to a dial (the dial question, a station's phone, "/PHONE="):
// `dial` gets the number as the modem dials it (CheckDialNumber: the separators people write dropped);
// the result is the line that refuses it, quoting the number and naming each character the modem
// cannot dial, or saying that no number is left or why it is none to call (PhoneFaultReasonOf);
// empty when it may be dialled. given is interface text; commandLine: the number came with "/PHONE=".
std::string DialRefusal(const std::string& given, bool commandLine, std::string& dial);
