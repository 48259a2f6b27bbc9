#pragma once
#include <string>
#include <string_view>

// How a country writes its numbers at home, for making a national number international: the trunk
// prefix dialled before a national number inside the country only ("0" in most, "8" in Russia, "1"
// in North America, "06" in Hungary) and the countries whose numbers begin with a 0 that is dialled
// from abroad too (Italy, San Marino, the Vatican, Gabon). Country codes are digits ("420", "7").

// The trunk prefix of the country; empty where a leading 0 belongs to the number.
std::string_view TrunkPrefixOf(std::string_view countryCode);
// "(0)" after the country code marks a trunk 0 left out from abroad; in these countries it is the
// number's own 0.
bool KeepsLeadingZero(std::string_view countryCode);
// The fewest digits of a national number that is a whole one (nine in most countries, eight in
// Norway and Denmark); a shorter one is a short code, dialled as it stands everywhere.
size_t ShortestWholeNumber(std::string_view countryCode);
// The digits that follow the country code abroad, from a national number ("0777222333",
// "8 800 555 35 35" as "88005553535"). False where the country's rule cannot tell a trunk prefix
// from the number's own digits, or the number cannot be one of the country's: such a number is
// left as it was given, never made into a dead one.
bool SignificantNumberOf(std::string_view countryCode, std::string_view national, std::string& significant);
