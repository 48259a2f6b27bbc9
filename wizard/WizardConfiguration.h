#pragma once
// The configuration the wizard makes: a template carried as a resource, filled with the answers,
// saved, and the start of the configuration tool on it.
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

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
  // The battery input's name and its two state names as the configuration tool keeps them in its
  // language (a KX9 of version 3 carries no others); empty: the template's stand.
  std::array<QString, 3> batteryTexts;
};

// Whether the configuration tool keeps the battery input's texts of this device in its own language.
bool KeepsBatteryTexts(const std::string& deviceId);

// What filling found missing: the document is filled as far as it goes.
struct FillResult {
  bool userFound = false;
  bool inputsFound = false;
  int inputsMissing = 0;
};
// The first user's "phone", "name" and "code", inputs 1 to 8: "InStateMessage" True or False and
// "ActionsLH" Enabled 1 or 0, and the battery input's texts where given.
FillResult FillConfiguration(VZelXmlNode& doc, const Answers& answers);

// The one argument the configuration tool is started with: the file, or "/write2=" and the file.
QStringList ToolArguments(const QString& path, bool writeAtOnce);

// Starts a program with its arguments, no shell in between; false when it could not be started.
class IProgramStarter {
public:
  virtual ~IProgramStarter() = default;
  virtual bool Start(const QString& program, const QStringList& arguments) = 0;
};

class DetachedStarter : public IProgramStarter {
public:
  bool Start(const QString& program, const QStringList& arguments) override;
};

// The configuration tool beside the wizard's own program.
QString ToolProgramPath();

} // namespace wizard
