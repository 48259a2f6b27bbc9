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
  // A national number under its country's international prefix, as "Always international" makes it:
  // the number a caller abroad dials; empty where the country's rule cannot tell (left as given).
  const char* prefix = "";
  const char* abroad = "";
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
    // Country by country: the national form as cards print it, under the country's own trunk
    // prefix, and the international one with "(0)".
    {"CzechNational", "777 123 456", "777123456", "777123456", PhoneFault::None, "", "+420", "+420777123456"},
    {"CzechAbroad", "+420 (0)777 123 456", "+420777123456", "+420777123456", PhoneFault::None},
    {"SlovakNational", "0903 123 456", "0903123456", "0903123456", PhoneFault::None, "", "+421", "+421903123456"},
    {"SlovakAbroad", "+421 (0)903 123 456", "+421903123456", "+421903123456", PhoneFault::None},
    {"SwedishNational", "070-123 45 67", "0701234567", "0701234567", PhoneFault::None, "", "+46", "+46701234567"},
    {"NorwegianNational", "412 34 567", "41234567", "41234567", PhoneFault::None, "", "+47", "+4741234567"},
    {"NorwegianAbroad", "+47 (0)412 34 567", "+4741234567", "+4741234567", PhoneFault::None},
    {"GermanNational", "030 / 123 456 78", "03012345678", "03012345678", PhoneFault::None, "", "+49", "+493012345678"},
    {"AustrianNational", "01 234 56 78", "012345678", "012345678", PhoneFault::None, "", "+43", "+4312345678"},
    {"AustrianAbroad", "+43 (0)1 234 56 78", "+4312345678", "+4312345678", PhoneFault::None},
    {"SwissNational", "044 668 18 00", "0446681800", "0446681800", PhoneFault::None, "", "+41", "+41446681800"},
    {"SwissAbroad", "+41 (0)44 668 18 00", "+41446681800", "+41446681800", PhoneFault::None},
    {"BritishNational", "020 7946 0000", "02079460000", "02079460000", PhoneFault::None, "", "+44", "+442079460000"},
    {"FrenchNational", "06 12 34 56 78", "0612345678", "0612345678", PhoneFault::None, "", "+33", "+33612345678"},
    {"FrenchAbroad", "+33 (0)6 12 34 56 78", "+33612345678", "+33612345678", PhoneFault::None},
    {"ItalianNational", "06 1234 5678", "0612345678", "0612345678", PhoneFault::None, "", "+39", "+390612345678"},
    // Italy dials its 0 from abroad: "(0)" there is the number's own.
    {"ItalianAbroad", "+39 (0)6 1234 5678", "+390612345678", "+390612345678", PhoneFault::None},
    {"HungarianNational", "06 1 234 5678", "0612345678", "0612345678", PhoneFault::None, "", "+36", "+3612345678"},
    {"HungarianAbroad", "+36 (0)1 234 5678", "+3612345678", "+3612345678", PhoneFault::None},
    {"RussianNational", "8 (495) 123-45-67", "84951234567", "84951234567", PhoneFault::None, "", "+7", "+74951234567"},
    {"RussianFreephone", "8-800-555-35-35", "88005553535", "88005553535", PhoneFault::None, "", "+7", "+78005553535"},
    {"RussianWithoutTrunk", "800 555 35 35", "8005553535", "8005553535", PhoneFault::None, "", "+7", "+78005553535"},
    // Nine digits under +7: neither a number of ten digits nor one under the trunk 8; not told.
    {"RussianUnclear", "8 495 123 45", "849512345", "849512345", PhoneFault::None, "", "+7", ""},
    {"RussianAbroad", "+7 (0)495 123-45-67", "+74951234567", "+74951234567", PhoneFault::None},
    {"AmericanNational", "1 (555) 123-4567", "15551234567", "15551234567", PhoneFault::None, "", "+1", "+15551234567"},
    {"AmericanLocal", "(555) 123-4567", "5551234567", "5551234567", PhoneFault::None, "", "+1", "+15551234567"},
    {"JapaneseNational", "03-1234-5678", "0312345678", "0312345678", PhoneFault::None, "", "+81", "+81312345678"},
    {"JapaneseAbroad", "+81 (0)3-1234-5678", "+81312345678", "+81312345678", PhoneFault::None},
    {"AustralianNational", "(02) 1234 5678", "0212345678", "0212345678", PhoneFault::None, "", "+61", "+61212345678"},
    {"AustralianAbroad", "+61 (0)2 1234 5678", "+61212345678", "+61212345678", PhoneFault::None},
    {"BrazilianNational", "(11) 91234-5678", "11912345678", "11912345678", PhoneFault::None, "", "+55", "+5511912345678"},
    {"BrazilianAbroad", "+55 (0)11 91234-5678", "+5511912345678", "+5511912345678", PhoneFault::None},
    // An extension or a second number is no part of the number.
    {"ExtensionAfterHash", "+1 555 123 4567 #12", "", "", PhoneFault::Extension},
    {"ExtensionWritten", "+1 555 123 4567 ext. 12", "", "", PhoneFault::Characters, "ext"},
    {"SecondNumber", "777 123 456 / 603 111 222", "", "", PhoneFault::SecondNumber},
    {"SecondNumberAbroad", "+420 777 123 456/603 111 222", "", "", PhoneFault::SecondNumber},
    // A code no country has, and service codes behind the international prefix.
    {"NoCountry", "+42 777 123 456", "", "", PhoneFault::UnknownCountry},
    {"NoCountryAfterZeros", "0042 777 123 456", "", "", PhoneFault::UnknownCountry},
    {"ServiceAfterZeros", "00*123", "", "", PhoneFault::ServiceCode},
    {"HiddenAfterZeros", "00#31#123", "", "", PhoneFault::ServiceCode},
    {"ForwardingCode", "*21#", "", "", PhoneFault::ServiceCode},
    // Blanks from web pages and PDFs are blanks; a zero-width space is named by its code.
    {"NoBreakSpaces", "+420\u00A0777\u00A0123\u00A0456", "+420777123456", "+420777123456", PhoneFault::None},
    {"NarrowNoBreakSpaces", "+420\u202F777\u202F123\u202F456", "+420777123456", "+420777123456", PhoneFault::None},
    {"ThinSpaces", "+420\u2009777\u2009123\u2009456", "+420777123456", "+420777123456", PhoneFault::None},
    {"FigureSpaces", "777\u2007123\u2007456", "777123456", "777123456", PhoneFault::None},
    {"ZeroWidthSpace", "+420 777\u200B123 456", "", "", PhoneFault::Characters, "\u200B"},
};

inline std::string CardNumberName(const CardNumber& c) { return c.name; }

} // namespace kxtest
