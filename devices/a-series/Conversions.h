#pragma once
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

enum class TFamily : uint8_t { Other, A4, A8, KX6, B5, B5v3 };
// A4-D3-80/81, A8-D3-80/81, A0-D3-02 versions 2 and 3, B5 versions 1 and 2 (B5-12-F0 and -80), B5
// version 3; anything else is Other.
TFamily FamilyOf(uint32_t typeCode, int major);

// The "name" of the analog input of the same meaning in the family `to`; -1 when it has none.
int AnalogPlace(TFamily from, int name, TFamily to);

// A digital input's element ("DigitalInput" or "SpecialInput") and its "name".
struct TDigitalPlace {
  std::string element;
  int name = -1;
  bool operator==(const TDigitalPlace&) const = default;
};
// The place of the digital input of the same meaning in the family `to`; name -1 when it has none.
TDigitalPlace DigitalPlace(TFamily from, const TDigitalPlace& input, TFamily to);

// What the document does not say of the target's analog inputs, by their "name".
struct TTargetInputs {
  std::function<bool(int name)> fitted;    // fitted at all (the B5's A1 is its base input in variant A only)
  std::function<bool(int name)> kindFree;  // its kind is the user's to choose
};

// An input moved: its path in the rewritten document and in the document as it came.
struct TRename {
  std::string now, before;
};
using TRenames = std::vector<TRename>;

// Rewrites the configuration of the document `old` so that each input stands where the tree
// `target` (both rooted at "EEPROMmap") keeps the same meaning. An input without a place there, and,
// an analog input's kind with its table, levels, state names and decimal places where its kind
// differs from the target input's (which keeps its own; the A4 and A8 share their free kinds), are
// taken out and reported as elements not used (ReportLoadProblem), by their paths as they came.
// Values whose text form differs between the families are written in the target's form; one that
// the target's form cannot hold is left to be reported as a value the load could not take.
// Gives the inputs moved.
TRenames Convert(VZelXmlNode& old, const VZelXmlNode& target, TFamily from, TFamily to, const TTargetInputs& inputs);

// A path of the rewritten document as it stood in the document that came.
std::string SourcePath(const TRenames& renames, const std::string& path);

} // namespace conversion
