#include "devices/b5/B5Map.h"
#include "devices/b5/B5Build.h"
#include "devices/b5/TReport_B512F0_01_00.h"

#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "model/VConfigByteArray.h"

VB5Map::VB5Map(const TB5Identity& identity, VUniModule& owner, int enabled, int brandVariant, B5OptionsChooser chooser)
    : VNewLayoutMap(owner, enabled, brandVariant, ActionTableSize), Identity(identity), Chooser(std::move(chooser))
{
}

VB5Map::~VB5Map() = default;

const TB5Identity::Type* VB5Map::Find(uint32_t typeCode) const
{
  for (const TB5Identity::Type& t : Identity.types)
    if (t.code == (typeCode & 0xFFFFFF)) return &t;
  return nullptr;
}

std::string VB5Map::ModelName(uint32_t typeCode, const std::string& options, uint16_t, bool& known)
{
  const TB5Identity::Type* t = Find(typeCode);
  known = t != nullptr;
  if (!known) return {};
  return options == std::string(1, '\0') ? t->model : t->model + options;
}

std::string VB5Map::ChooseOptions() { return AskOptions(Options.Variant); }

std::string VB5Map::AskOptions(char preselect)
{
  b5::TB5OptsResult result;
  int modal = b5::kModalOk;
  // Without a dialog (no windows) the prepared choice is taken as it stands.
  if (Chooser) modal = Chooser(Identity.version3, preselect, Options.ExpansionText, result);
  else {
    result.VariantLetter = preselect ? preselect : Options.Variant;
    if (Identity.version3) result.ExpansionText = Options.ExpansionText;
  }
  return Identity.version3 ? b5::OptionsFromDialogV3(modal, result) : b5::OptionsFromDialog(modal, result);
}

std::string VB5Map::ChooseOptionsFor(const std::string& agreed)
{
  return AskOptions(agreed.size() == 1 ? agreed[0] : '\0');
}

// Every variant's image is the same but for the kind of A1, which version 3 fixes to 7 in the T.
std::string VB5Map::ImageVariants()
{
  if (!Identity.version3) return Variants();
  const VOneAnaInput7* a1 = AnalogInputs[3];
  const int kind = a1 ? a1->KindAsRead : -1;
  if (kind == 7) return "T";
  if (kind == 1) return "AD";
  return Variants();
}

// The options only show and enable: but the T fixes A1's kind to 7, where the A fixes it to 1.
bool VB5Map::SameImage(char a, char b) const
{
  return a == b || (a != 'T' && b != 'T');
}

char VB5Map::VariantOf(const std::string& options) const
{
  b5::TB5Options told;
  told.Variant = '\0';
  b5::ParseOptions(options, told, Variants(), Identity.version3);
  return told.Variant;
}

std::string VB5Map::VariantOptions(char variant) const
{
  const char letter = variant ? variant : Options.Variant;
  if (!Identity.version3) return b5::ComposeOptions(letter, Options.BoardText, Options.ExpansionText);
  const bool board = Options.ExpansionText == "EXP";
  return b5::ComposeOptions(letter, Options.BoardText, board ? std::string() : Options.ExpansionText) +
         (board ? " + KX-EXP" : "");
}

int VB5Map::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build)
{
  if (!Find(typeCode)) return 0;
  int score;
  if (major >= Identity.firstMajor && major <= Identity.lastMajor) {
    score = kScoreExact;
    if (build) BuildMajor(major, options);
  } else {
    score = major < Identity.firstMajor ? Identity.scoreOlder : Identity.scoreNewer;
  }
  // Every type builds alike and shares one language section, that of the first.
  VPluggedMemoryMap::Match(Identity.types.front().code | (typeCode & 0xFF000000), options, major, minor, build);
  return score;
}

conversion::TTargetInputs VB5Map::TargetInputs() const { return b5::ImportTargets(Options); }

conversion::TUserForm VB5Map::UserForm(uint32_t, int) const
{
  conversion::TRightsLayout items;
  conversion::AddRights(items, 0, "DigitalInput", 1, 11);
  conversion::AddRights(items, 1, "DigitalOutput", 1, 8);
  // In the device's order: the supply, battery and capacity inputs, A1, the add-on board, the expansion.
  conversion::AddRights(items, 2, "AnalogInput", 0, 3);
  conversion::AddRights(items, 2, "AnalogInput", 32, 35);
  conversion::AddRights(items, 2, "AnalogInput", 64, 75);
  return {Identity.version3 ? conversion::TFamily::B5v3 : conversion::TFamily::B5, kUserVariant,
          conversion::FormatRights(items, kUserVariant)};
}

std::string VB5Map::PageName(const std::string& element, int name) const
{
  if (element != "DigitalOutput") return VNewLayoutMap::PageName(element, name);
  if (name < 1 || name > 8) return {};
  // Appended apart: GCC 12 warns (-Wrestrict) on "Y" + a temporary.
  std::string text(1, 'Y');
  return text.append(std::to_string(name));
}

int VB5Map::ActionKindCount()
{
  const VConfigByteArray_EEPROMid_& id = Owner.GetImage().Identity();
  return id.MajorVersion >= 2 || (id.MajorVersion == 1 && id.MinorVersion >= 0x32) ? 3 : 2;
}

int VB5Map::TableIndex(uint16_t code) const { return VPluggedMemoryMapA4__D3__80::ActionTableIndex(code); }

// Without a station name the file takes the model's name, never a bare extension.
std::string VB5Map::FileModelName() const
{
  const VConfigByteArray_EEPROMid_& id = Owner.GetImage().Identity();
  const TB5Identity::Type* t = Find(id.TypeCode());
  const std::string model = t ? t->model : Identity.types.front().model;
  return t && id.OptionText != std::string(1, '\0') ? model + id.OptionText : model;
}

void VB5Map::FitReportToOptions()
{
  if (ReportObject && ReportObject->Expansion != !Options.ExpansionText.empty()) {
    ReportObject = std::make_unique<TReport_B512F0_01_00>(!Options.ExpansionText.empty());
    Report = ReportObject.get();
  }
}

void VB5Map::ForgetB5Build()
{
  ForgetItems();
  AnalogInputs.fill(nullptr);
  AinPool = nullptr;
  Report = nullptr;
  ReportObject.reset();
}
