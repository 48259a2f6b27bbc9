#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VZelXmlNode;

// Configurations carried between the device families of the newer layout, by an import or a
// transfer. The families number their inputs differently (the supply input is 13 on the A4, 9 on the
// A8 and 0 on the B5, which keeps battery and capacity inputs at 1 and 2, swapped in version 3), so
// each input goes to the place of the same meaning, and what has no such place is told.
namespace conversion {

// A4-D3-80/81, A8-D3-80/81, A0-D3-02 versions 2 and 3, B5 versions 1 and 2 (B5-12-F0 and -80), B5
// version 3; anything else is Other.
enum class TFamily : uint8_t { Other, A4, A8, KX6, B5, B5v3 };

// The "name" of the analog input of the same meaning in the family `to`; -1 when it has none.
int AnalogPlace(TFamily from, int name, TFamily to);

// An item's element and its "name": a digital input's "DigitalInput" or "SpecialInput", an
// "AnalogInput", a "DigitalOutput", an "AnalogOutput".
struct TPlace {
  std::string element;
  int name = -1;
  bool operator==(const TPlace&) const = default;
};
// The place of the digital input of the same meaning in the family `to`; name -1 when it has none.
TPlace DigitalPlace(TFamily from, const TPlace& input, TFamily to);

// What the document does not say of the target's analog inputs, by their "name".
struct TTargetInputs {
  std::function<bool(int name)> fitted;    // fitted at all (the B5's A1 is its base input in variant A only)
  std::function<bool(int name)> kindFree;  // its kind is the user's to choose
  // Its name and state names are the program's, in the language in use (the B5 version 3 battery input).
  std::function<bool(int name)> languageTexts;
};

// A user's rights: one byte per input, output or further right, in five groups (digital inputs,
// digital outputs, analog inputs, analog outputs, further rights). What each byte stands for, by
// the element of the document it belongs to ("AnalogInput" and its "name"; the further rights as
// "ExtraCanConf", "ExtraReadHist" and "ExtraStatus" with name 0); an empty element where the table
// keeps a byte the device has no input for (the A8-D3-81 has the A4-D3-81's table).
constexpr int kRightsGroups = 5;
using TRightsLayout = std::array<std::vector<TPlace>, kRightsGroups>;
// Appends the items `element` `first`..`last` to a group.
void AddRights(TRightsLayout& layout, int group, const char* element, int first, int last);
// The layout of a user table's format from the device's own items: the further rights appended, and
// each group as long as the format keeps it (a byte of no input empty; no rights in formats 0 and 3).
TRightsLayout FormatRights(TRightsLayout items, int userVariant);

// What a device module declares of a type and major it lays out: its family, its user table's
// format (VMostGlobalUserList's variant) and what each byte of a user's rights stands for.
struct TUserForm {
  TFamily family = TFamily::Other;
  int userVariant = 0;
  TRightsLayout rights;
};

// An input moved: its path in the rewritten document and in the document as it came.
struct TRename {
  std::string now, before;
};
using TRenames = std::vector<TRename>;

// Rewrites the configuration of the document `old` so that each input stands where the tree
// `target` (both rooted at "EEPROMmap") keeps the same meaning, and so does each user's right to it.
// A right whose input has no place there, other than full rights, is reported as
// "<user's path>|<the input's path>" (the further rights by their names); a call-pulse output the
// file gives (whether or not the source's table holds one) that the target's table cannot hold as
// "<user's path>|CallPulse", and cleared. An input without a place there, and,
// an analog input's kind with its table, levels, state names and decimal places where its kind
// differs from the target input's (which keeps its own; the A4 and A8 share their free kinds), are
// taken out and reported as elements not used (ReportLoadProblem), by their paths as they came; a
// name or state names that the target replaces by the language's as "<path>|FollowsLanguage".
// Values whose text form differs between the families are written in the target's form; one that
// the target's form cannot hold is left to be reported as a value the load could not take.
// Gives the inputs moved.
TRenames Convert(VZelXmlNode& old, const VZelXmlNode& target, const TUserForm& from, const TUserForm& to,
                 const TTargetInputs& inputs);

// A path of the rewritten document as it stood in the document that came.
std::string SourcePath(const TRenames& renames, const std::string& path);

} // namespace conversion
