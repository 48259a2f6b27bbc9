#pragma once
// The configuration the wizard makes: a template carried as a resource, filled with the answers,
// saved, and the start of the configuration tool on it.
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VZelXmlNode;

namespace wizard {

// The resource folder of the templates (":/templates/CSY_A4_D3_80").
inline constexpr const char* kTemplateFolder = ":/templates/";

// Reads a template as a document (the XML declaration required); nullptr when the resource is missing
// or does not read as XML, with the reason in `error`.
std::unique_ptr<VZelXmlNode> LoadTemplate(const std::string& resourceName, std::string& error);

struct Answers {
  QString phone, name, code;  // as typed
  std::array<bool, 8> inputs{};  // report input n + 1
  // The texts the configuration tool sets by its language (a KX9's battery input), each with its place
  // in the template, as the tool keeps them in its language: the hand-over then finds nothing to change.
  std::vector<std::pair<std::string, QString>> languageTexts;
};

// A text of the template that the configuration tool sets by its language: its language section, key
// and Czech default (UTF-8), and its place ("Tag#k" steps below the root element, the k-th child of that tag,
// then "@" and an attribute's name where the text is an attribute's value).
struct LanguagePlace {
  std::string section, key, czech, place;
};
// The language texts of a template, as the template's build found them in its device module; none
// for a template without.
std::vector<LanguagePlace> LanguagePlaces(const std::string& resourceName);
// Puts a text at a place of a document; false when the document has no such place.
bool PutText(VZelXmlNode& doc, const std::string& place, const QString& text);

// What filling found missing: the document is filled as far as it goes.
struct FillResult {
  bool userFound = false;
  bool inputsFound = false;
  int inputsMissing = 0;
  int textsMissing = 0;
};
// The first user's "phone", "name" and "code", inputs 1 to 8: "InStateMessage" True or False and
// "ActionsLH" Enabled 1 or 0, and the language's texts at their places.
FillResult FillConfiguration(VZelXmlNode& doc, const Answers& answers);

// The one argument the configuration tool is started with: the file, or "/write2=" and the file.
QStringList ToolArguments(const QString& path, bool writeAtOnce);

// The wizard's language goes to the configuration tool it starts as the language's identifier in
// decimal, in this variable of the tool's environment: its one parameter stays the file.
inline constexpr const char* kToolLanguageVariable = "KXINIT_LANGUAGE";
// The entries ("NAME=value") the tool's environment gets besides the wizard's own.
QStringList ToolEnvironment(int languageId);

// Starts a program with its arguments and the environment entries besides the wizard's own, no
// shell in between; false when it could not be started.
class IProgramStarter {
public:
  virtual ~IProgramStarter() = default;
  virtual bool Start(const QString& program, const QStringList& arguments, const QStringList& environment) = 0;
};

class DetachedStarter : public IProgramStarter {
public:
  bool Start(const QString& program, const QStringList& arguments, const QStringList& environment) override;
};

// The configuration tool beside the wizard's own program.
QString ToolProgramPath();

} // namespace wizard
