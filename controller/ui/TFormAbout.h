#pragma once
#include "platform/ui/Form.h"

class QLabel;
class QPushButton;
class QGroupBox;
class VZelAppInfo;
class VZelLanguage;

// The product line, version and date of the program, and the maker's notice.
class TFormAbout : public platform::Form {
  Q_OBJECT
public:
  TFormAbout(VZelAppInfo& app, VZelLanguage& language, QWidget* parent = nullptr);
  // Product line in the language of the moment (brand and device sections apply) and the date.
  void UpdateTexts();
  int AboutVariant = 0;

protected:
  void showEvent(QShowEvent* e) override;

private:
  VZelAppInfo& App;
  VZelLanguage& Language;
  QGroupBox* GroupInfo;
  QLabel* LabelVersion;
  QLabel* LabelDate;
  QLabel* LabelCopyright;
  QPushButton* BtnDone;
};
