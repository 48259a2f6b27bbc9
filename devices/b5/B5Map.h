#pragma once
#include "devices/a-series/NewLayoutMap.h"
#include "devices/b5/B5Options.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TReport_B512F0_01_00;
class VMostGlobalAinExtract;
class VOneAnaInput7;

// Asks the user for the options of a new configuration: prepared with whether the variant T is
// offered, the variant and the expansion text; gives the modal result and the choice.
using B5OptionsChooser =
    std::function<int(bool allowT, char variant, const std::string& expansion, b5::TB5OptsResult& result)>;

// How the B5 modules of different versions differ in who they are.
struct TB5Identity {
  struct Type {
    uint32_t code;
    const char* model;  // the options text follows it
  };
  std::vector<Type> types;  // the first one's language section serves them all
  std::vector<DeviceTypeRow> rows;  // the module's rows of the device table
  uint8_t firstMajor, lastMajor;  // the majors built
  int scoreOlder, scoreNewer;     // a known type of a major below or above them
  bool version3;  // the options dialog offers the variant T and the expansion board
};

// What the B5 modules of every version share: the identity and the match from their table, the
// options dialog, the model that names a file, and the analog inputs, options and report that the
// options text shapes.
class VB5Map : public VNewLayoutMap {
public:
  static constexpr int ActionTableSize = 2560;
  static constexpr uint8_t kUserVariant = 4;  // the user table's format, of every version

  const std::vector<DeviceTypeRow>& TypeRows() const override { return Identity.rows; }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  std::string ChooseOptions() override;
  std::string ImageVariants() override;
  char VariantOf(const std::string& options) const override;
  std::string VariantOptions(char variant) const override;
  bool SameImage(char a, char b) const override;
  std::string ChooseOptionsFor(const std::string& agreed) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  conversion::TTargetInputs TargetInputs() const override;
  conversion::TUserForm UserForm(uint32_t typeCode, int major) const override;
  int ActionKindCount() override;
  // Every version's page names the outputs Y1..Y8.
  std::string PageName(const std::string& element, int name) const override;
  int AnalogInputCount() const { return b5::kAnalogInputCount; }

  b5::TB5Options Options;
  VMostGlobalAinExtract* AinPool = nullptr;

protected:
  VB5Map(const TB5Identity& identity, VUniModule& owner, int enabled, int brandVariant, B5OptionsChooser chooser);
  ~VB5Map() override;

  // Builds the configuration of a major of the module's range.
  virtual void BuildMajor(uint8_t major, const std::string& options) = 0;
  int TableIndex(uint16_t code) const override;
  std::string FileModelName() const override;
  // The report shows the expansion's inputs when the options name it.
  void FitReportToOptions();
  // Forgets what the base holds of a build; the caller tears the rest down.
  void ForgetB5Build();

  std::unique_ptr<TReport_B512F0_01_00> ReportObject;
  std::array<VOneAnaInput7*, b5::kAnalogInputCount> AnalogInputs{};

private:
  std::string Variants() const { return Identity.version3 ? "ADT" : "AD"; }
  std::string AskOptions(char preselect);
  const TB5Identity::Type* Find(uint32_t typeCode) const;

  const TB5Identity& Identity;
  B5OptionsChooser Chooser;
};
