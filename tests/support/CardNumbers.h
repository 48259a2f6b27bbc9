#pragma once
// Phone numbers as cards and people write them, with what every way a number comes in (a user table,
// a phone list, the wizard, the dial question, a station, "/PHONE=") must make of them: the number
// kept, or one refusal naming the characters or the fault. Each way in drives this one table through
// a small adapter of its own.
#include "foundation/PhoneNumberArg.h"

#include <string>

namespace kxtest {

struct CardNumber {
  const char* name;
  const char* given;      // UTF-8
  const char* kept;       // as a device field keeps it ("00" as "+"); empty: refused
  const char* dialled;    // as the modem dials it ("00" kept); empty: refused
  PhoneFault fault;
  const char* named = ""; // the characters the refusal names
};

inline const CardNumber kCardNumbers[] = {
    {"SwedishMobile", "+46 (0)70-123 45 67", "+46701234567", "+46701234567", PhoneFault::None},
    {"LondonLine", "+44 (0)20 7946 0000", "+442079460000", "+442079460000", PhoneFault::None},
    {"BerlinLine", "+49 (0)30 1234567", "+49301234567", "+49301234567", PhoneFault::None},
    {"DoubleZeroCountry", "0046 (0)70 123", "+4670123", "004670123", PhoneFault::None},
    {"NationalTrunkZero", "(0)70 123", "070123", "070123", PhoneFault::None},
    {"RomeKeepsItsZero", "+39 06 1234 5678", "+390612345678", "+390612345678", PhoneFault::None},
    {"MoscowArea", "+7 (495) 123-45-67", "+74951234567", "+74951234567", PhoneFault::None},
    {"NorthAmerica", "+1 (555) 123-4567", "+15551234567", "+15551234567", PhoneFault::None},
    // "(0)" after no country code keeps its 0: 42 is no country's.
    {"NoCountryBeforeZero", "+42 (0)777", "+420777", "+420777", PhoneFault::None},
    {"PlusAlone", "+", "", "", PhoneFault::NoDigit},
    {"Pause", "555,1234", "", "", PhoneFault::Characters, ","},
    {"WaitModifier", "555P12", "", "", PhoneFault::Characters, "P"},
    {"DialModifiers", "12T3W4!5@6", "", "", PhoneFault::Characters, "TW!@"},
    {"LetterAndSemicolon", "12a4;", "", "", PhoneFault::Characters, "a;"},
    {"PlusInside", "555+12", "", "", PhoneFault::Characters, "+"},
    {"Emoji", "777 \xF0\x9F\x92\xA7", "", "", PhoneFault::Characters, "\xF0\x9F\x92\xA7"},
    {"CallForwarding", "**21*777111222#", "", "", PhoneFault::ServiceCode},
    {"HiddenNumber", "*31#555", "", "", PhoneFault::ServiceCode},
    {"ServiceAfterPlus", "+#31#555", "", "", PhoneFault::ServiceCode},
    {"Separators", " - ()", "", "", PhoneFault::Empty},
};

inline std::string CardNumberName(const CardNumber& c) { return c.name; }

} // namespace kxtest
