#include "controller/ui/TFormAbout.h"

#include "foundation/ZelLanguage.h"
#include "foundation/Utf8Text.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/UiText.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

TFormAbout::TFormAbout(VZelAppInfo& app, VZelLanguage& language, QWidget* parent)
    : platform::Form(parent), App(app), Language(language)
{
  setObjectName("FormAbout");
  SetBorderStyle(platform::BorderStyle::bsSingle);
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  setFixedSize(443, 150);
  GroupInfo = new QGroupBox(this);
  GroupInfo->setObjectName("GroupInfo");
  GroupInfo->setGeometry(8, 8, 427, 64);
  LabelVersion = new QLabel(GroupInfo);
  LabelVersion->setObjectName("LabelVersion");
  LabelVersion->setGeometry(8, 14, 411, 20);
  QFont bold = LabelVersion->font();
  bold.setBold(true);
  LabelVersion->setFont(bold);
  LabelDate = new QLabel(GroupInfo);
  LabelDate->setObjectName("LabelDate");
  LabelDate->setGeometry(8, 38, 411, 18);
  LabelCopyright = new QLabel("© ZEL s.r.o.", this);
  LabelCopyright->setObjectName("LabelCopyright");
  LabelCopyright->setGeometry(8, 82, 427, 18);
  BtnDone = new QPushButton(this);
  BtnDone->setObjectName("BtnDone");
  BtnDone->setDefault(true);
  BtnDone->setGeometry(184, 114, 75, 25);
  connect(BtnDone, &QPushButton::clicked, this, &QWidget::close);
  UpdateTexts();
}

void TFormAbout::UpdateTexts()
{
  auto text = [this](const char* key, const char* defaultUtf8) {
    return Language.GetText("FormAbout", key, VZelLanguage::WideToStr(Utf8ToWide(defaultUtf8), -1));
  };
  const std::string product = App.GetProductName().empty() ? "Universal KX Init" : App.GetProductName();
  LabelVersion->setText(platform::UiToQString(Language.GetSuffixedText("FormAbout", "ProductName", product) + " " +
                                              text("Version", "Verze") + " " + App.GetProductVersion()));
  // The build's own date stands for the date of the program.
  LabelDate->setText(QLocale().toString(QDate::fromString(__DATE__, "MMM d yyyy").isValid()
                                            ? QDate::fromString(__DATE__, "MMM d yyyy")
                                            : QDate::fromString(__DATE__, "MMM  d yyyy"),
                                        QLocale::ShortFormat));
  BtnDone->setText(platform::UiToQString(text("BtnDone", "Zavřít")));
  setWindowTitle(platform::UiToQString(text("FormAbout", "O programu")));
}

void TFormAbout::showEvent(QShowEvent* e)
{
  UpdateTexts();
  LabelCopyright->setVisible(AboutVariant == 0);
  platform::Form::showEvent(e);
}
