#pragma once
#include <string>
#include <vector>

// The program's parameters. A parameter is a switch only when it starts with one of the known
// switch prefixes (compared without case); everything else, absolute paths included, is a file.
class TCommandLine {
public:
  TCommandLine() = default;
  explicit TCommandLine(std::vector<std::string> params) : Params(std::move(params)) {}

  static const std::vector<std::string>& KnownSwitches();
  // The known prefix `param` starts with (upper case), empty for a file name.
  static std::string SwitchOf(const std::string& param);

  // The rest of the first parameter starting with `prefixUpper`.
  bool Value(const std::string& prefixUpper, std::string& value) const;
  bool Has(const std::string& prefixUpper) const;
  // The file of the last "/WRITE=" or "/WRITE2=", empty when there is none.
  std::string WriteFile() const;
  // The parameters that are not switches, in order.
  std::vector<std::string> Files() const;
  const std::vector<std::string>& All() const { return Params; }

private:
  std::vector<std::string> Params;
};

enum class TConfigFileKind { Xml, Eep, Unknown };
// By the extension, compared without case.
TConfigFileKind ConfigFileKindOf(const std::string& fileName);
