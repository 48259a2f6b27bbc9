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

  // What an unattended run ("/WRITE=", "/READ=") does not take, so that a script with a typo or a
  // name too many is not told success: a parameter written as a switch that is none ("/" and letters
  // or digits, with or without "=" and a value; a path holds a further "/" or a dot), or, beside
  // "/WRITE=", a file name (only the switch's file is written). Unknown is None when all is taken.
  struct Refusal {
    enum Kind { None, UnknownSwitch, FileBesideWrite } kind = None;
    std::string param;
  };
  Refusal Refused() const;
  const std::vector<std::string>& All() const { return Params; }

private:
  std::vector<std::string> Params;
};

// The login password given without a prompt: "/PASSWORD=" and the password, or "/PASSWORD=@" and
// the name of a file whose first line is the password ("/PASSWORD=@@x" is the password "@x"); without
// the switch, the environment variable KXINIT_PASSWORD when it is not empty. The file and the variable
// keep the password out of the process list.
inline constexpr const char* kPasswordVariable = "KXINIT_PASSWORD";
// The language of the wizard that started the program, its identifier in decimal: the run starts in
// it (and keeps it as the user's choice, as one made in Settings).
inline constexpr const char* kLanguageVariable = "KXINIT_LANGUAGE";
struct TGivenPassword {
  bool Given = false;
  std::string Password;    // UTF-8, whatever the language is then or later
  std::string FileName;    // the file named by "/PASSWORD=@", empty otherwise
  std::string FileError;   // why that file gave no password; empty when it did
};
// `environment` is the variable's value, null when it is not set.
TGivenPassword GivenPassword(const TCommandLine& line, const char* environment);

enum class TConfigFileKind { Xml, Eep, Unknown };
// By the extension, compared without case.
TConfigFileKind ConfigFileKindOf(const std::string& fileName);
