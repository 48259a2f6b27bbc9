#pragma once
#include "platform/ui/Form.h"

#include <QDate>
#include <string>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class VZelAppInfo;
class VZelLanguage;

// What a link label opens: a mail to an address, else the web page (https when no scheme is given).
std::string AboutLinkTarget(const std::string& caption);

// The product line, version and date of the program, and the contact page of the maker or of the
// brand the program is shown for.
class TFormAbout : public platform::Form {
  Q_OBJECT
public:
  TFormAbout(VZelAppInfo& app, VZelLanguage& language, QWidget* parent = nullptr);
  // Product line in the language of the moment (brand and device sections apply) and the date.
  void UpdateTexts();
  int AboutVariant = 0;
  QDate SourceDate;

  QGroupBox* GroupInfo;
  QLabel* LabelVersion;
  QLabel* LabelDate;
  QGroupBox* GroupContact;
  QLabel* LabelCopyright;
  QLabel* ImageZel;
  QLabel* ImageBRV;
  QLabel* ImageBRV2;
  QLabel* ImagePNX;
  QLabel* LabelAddress1;
  QPlainTextEdit* MemoAddress;
  QLabel* LabelContact1;
  QPlainTextEdit* MemoContact;
  QPushButton* UrlLabel1;
  QPushButton* UrlLabel2;
  QPushButton* UrlLabel3;
  QPushButton* UrlLabel4;
  QPushButton* BtnDone;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QLabel* Picture(const char* name, int which, QRect r);
  QPushButton* Link(const char* name, QRect r);
  std::string Text(const char* key, const char* defaultUtf8) const;

  VZelAppInfo& App;
  VZelLanguage& Language;
};
