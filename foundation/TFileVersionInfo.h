#pragma once
#include <QObject>
#include <string>

// The standard strings of an executable's version record. Created for the running program unless
// another file is set.
class TFileVersionInfo : public QObject {
  Q_OBJECT
public:
  explicit TFileVersionInfo(QObject* owner = nullptr);

  const std::string& GetExecutableFile() const { return executableFile_; }
  // Stores the path and reads that file's record at once.
  void SetExecutableFile(const std::string& path);
  void ReadVersionInfo();
  // Empties the ten strings and CountryCode (not ExecutableFile).
  void Clear();

  std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMarks,
      OriginalFilename, ProductName, ProductVersion, Comments;
  std::string CountryCode;

private:
  std::string executableFile_;
};
