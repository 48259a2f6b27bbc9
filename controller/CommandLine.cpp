#include "controller/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefixUpper)
{
  return text.size() >= prefixUpper.size() && Upper(text.substr(0, prefixUpper.size())) == prefixUpper;
}

} // namespace

const std::vector<std::string>& TCommandLine::KnownSwitches()
{
  static const std::vector<std::string> switches = {"/WRITE=", "/WRITE2=", "/READ=", "/PORT=", "/PHONE=", "/PASSWORD="};
  return switches;
}

std::string TCommandLine::SwitchOf(const std::string& param)
{
  for (const std::string& s : KnownSwitches())
    if (StartsWithNoCase(param, s)) return s;
  return {};
}

bool TCommandLine::Value(const std::string& prefixUpper, std::string& value) const
{
  for (const std::string& p : Params)
    if (SwitchOf(p) == prefixUpper) {
      value = p.substr(prefixUpper.size());
      return true;
    }
  return false;
}

bool TCommandLine::Has(const std::string& prefixUpper) const
{
  std::string unused;
  return Value(prefixUpper, unused);
}

std::string TCommandLine::WriteFile() const
{
  std::string file;
  for (const std::string& p : Params) {
    const std::string s = SwitchOf(p);
    if (s == "/WRITE=" || s == "/WRITE2=") file = p.substr(s.size());
  }
  return file;
}

std::vector<std::string> TCommandLine::Files() const
{
  std::vector<std::string> files;
  for (const std::string& p : Params)
    if (!p.empty() && SwitchOf(p).empty()) files.push_back(p);
  return files;
}

TConfigFileKind ConfigFileKindOf(const std::string& fileName)
{
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return TConfigFileKind::Unknown;
  const std::string ext = Upper(fileName.substr(dot));
  if (ext == ".XML") return TConfigFileKind::Xml;
  if (ext == ".EEP") return TConfigFileKind::Eep;
  return TConfigFileKind::Unknown;
}
