// The About window: its pictures, the contact page of each brand variant and its links.
#include "MainWindowRig.h"

#include "controller/ui/AboutPictures.h"
#include "controller/ui/TFormAbout.h"
#include "controller/ui/TFormOptions.h"
#include "platform/ui/RadioGroup.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace kxtest {
namespace {

// Each picture is checked as raw bytes first and then decoded, so a failure shows whether the
// stored data or its decoded size is off. The last part gives the decoder input it must refuse
// with a null image.
TEST(AboutPictures, EveryPictureDecodesAndGarbageGivesNone)
{
  const std::pair<TAboutPicture, QSize> pictures[] = {{TAboutPicture::Maker, {120, 64}},
                                                      {TAboutPicture::Brand, {120, 40}},
                                                      {TAboutPicture::BrandEmblem, {40, 40}},
                                                      {TAboutPicture::Phoenix, {120, 40}}};
  for (const auto& [picture, size] : pictures) {
    const std::string_view jpeg = AboutPictureJpeg(picture);
    // This asserts rather than expects, because the reads of bytes 0 and 1 below would run past a
    // shorter view.
    ASSERT_GT(jpeg.size(), 4u);
    // The cast matters where plain char is signed: there the byte 0xFF reads as -1 and would not
    // equal 255.
    EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
    EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);  // a JPEG start-of-image marker
    const QImage image = DecodeJpeg(jpeg);
    EXPECT_EQ(image.size(), size);
  }
  // The maker's tile is blue in its middle.
  const QColor middle = DecodeJpeg(AboutPictureJpeg(TAboutPicture::Maker)).pixelColor(10, 50);
  // JPEG is lossy, so no exact colour is asked for, only a clear lead of blue: with red at 60,
  // blue must be at least 101.
  EXPECT_GT(middle.blue(), middle.red() + 40);

  const std::string_view maker = AboutPictureJpeg(TAboutPicture::Maker);
  // The first 40 bytes still carry the start marker checked above, so the decoder has to notice
  // the missing rest and not just a wrong beginning.
  EXPECT_TRUE(DecodeJpeg(maker.substr(0, 40)).isNull());
  EXPECT_TRUE(DecodeJpeg("not a picture at all").isNull());
  EXPECT_TRUE(DecodeJpeg({}).isNull());
}

TEST(AboutLinks, MailAddressesBecomeMailsAndNamesPages)
{
  EXPECT_EQ(AboutLinkTarget("info@zel.example"), "mailto:info@zel.example");
  EXPECT_EQ(AboutLinkTarget("www.zel.example"), "https://www.zel.example");
  EXPECT_EQ(AboutLinkTarget("http://zel.example/kx"), "http://zel.example/kx");
}

// Catches what the desktop handler would open.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  // Qt keeps URL handlers for the whole process, one per scheme. Only mailto and https are caught
  // here, so a plain http link would still reach the desktop.
  UrlCatcher()
  {
    QDesktopServices::setUrlHandler("mailto", this, "Open");
    QDesktopServices::setUrlHandler("https", this, "Open");
  }
  ~UrlCatcher() override
  {
    QDesktopServices::unsetUrlHandler("mailto");
    QDesktopServices::unsetUrlHandler("https");
  }
  QStringList opened;
public slots:
  // Qt calls this by the name given to setUrlHandler, so it must stay a slot called "Open" that
  // takes a QUrl.
  void Open(const QUrl& url) { opened << url.toString(); }
};

TEST_F(MainWindow, AboutShowsTheMakersPageForVariantZeroAndOpensItsLinks)
{
  auto form = Make({});
  TFormAbout& about = form->AboutWindow();
  about.show();
  // A child's isVisible() is true only while its window is shown too, so these checks have to come
  // after show().
  EXPECT_TRUE(about.LabelCopyright->isVisible());
  EXPECT_TRUE(about.ImageZel->isVisible());
  EXPECT_FALSE(about.ImageZel->pixmap().isNull());
  EXPECT_FALSE(about.LabelContact1->isVisible());
  EXPECT_FALSE(about.UrlLabel3->isVisible());
  EXPECT_FALSE(about.UrlLabel4->isVisible());
  EXPECT_FALSE(about.MemoContact->isVisible());
  EXPECT_FALSE(about.LabelVersion->text().isEmpty());
  UrlCatcher urls;
  about.UrlLabel1->click();
  about.UrlLabel2->click();
  EXPECT_EQ(urls.opened, (QStringList{"mailto:info@zel.example", "https://www.zel.example"}));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    about.grab().save(shots + "/about.png");
    form->OptionsWindow().show();
    form->OptionsWindow().grab().save(shots + "/options.png");
    form->OptionsWindow().BtnCancelClick();
  }
  about.close();
}

// Qt's own texts (the file dialogs') and About's date follow the language chosen, not the system's.
TEST_F(MainWindow, QtsOwnTextsAndAboutsDateFollowTheChosenLanguage)
{
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  TFormAbout& about = form->AboutWindow();
  // A fixed date keeps the expected text independent of the build, and day 15 cannot pass for a
  // month if the order is wrong.
  about.SourceDate = QDate(2026, 12, 15);
  const QString open = QStringLiteral("Open");
  const struct {
    const char* name;
    QLocale locale;
    bool translated;
    const char* languageCaption;
  } cases[] = {{"Čeština", QLocale(QLocale::Czech), true, "Jazyk:"},
               {"Svenska", QLocale(QLocale::Swedish), true, "Språk:"},
               {"English", QLocale(QLocale::English, QLocale::UnitedKingdom), false, "Language:"}};
  // English comes last on purpose for the check: translate() must return the source text "Open"
  // again, so the Swedish texts may not linger.
  for (const auto& c : cases) {
    const int index = options.ComboLanguage->findText(QString::fromUtf8(c.name));
    ASSERT_GE(index, 0) << c.name;
    // Changing the box is enough to switch the language; OK is not clicked before the checks.
    options.ComboLanguage->setCurrentIndex(index);
    about.show();
    EXPECT_EQ(about.LabelDate->text(), c.locale.toString(QDate(2026, 12, 15), QLocale::ShortFormat)) << c.name;
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open") != open, c.translated) << c.name;
    // The language box has its caption, as the README names it.
    EXPECT_EQ(options.LabelLanguage->text(), QString::fromUtf8(c.languageCaption));
    EXPECT_EQ(options.LabelLanguage->buddy(), options.ComboLanguage);
    about.close();
  }
}

// The area inside a group's titled frame, as the style draws it.
QRect GroupContents(const QGroupBox& group)
{
  // QGroupBox's own initStyleOption is protected, so the option is filled by hand. initFrom brings
  // only the general widget state; without the title and the label subcontrol the style would
  // reserve no room for the caption, and the contents would come out too tall.
  QStyleOptionGroupBox option;
  option.initFrom(&group);
  option.text = group.title();
  option.lineWidth = 1;
  option.textAlignment = group.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, &group);
}

TEST_F(MainWindow, AboutDrawsItsLinesInsideTheGroupsNotOnTheirFrames)
{
  auto form = Make({});
  TFormAbout& about = form->AboutWindow();
  // The maker's page and a brand's, which shows the second contact lower down.
  for (const int variant : {0, 1}) {
    about.AboutVariant = variant;
    about.show();
    for (const QGroupBox* group : {about.GroupInfo, about.GroupContact}) {
      const QRect inside = GroupContents(*group);
      // Only direct children are taken, since their geometry() is in the group's coordinates, as
      // is the contents rectangle. A deeper widget's would be relative to its own parent.
      for (const QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible()) continue;
        EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString() << " " << variant;
      }
    }
    about.close();
  }
  about.AboutVariant = 0;
}

TEST_F(MainWindow, BrandVariantsShowTheirVendorAndAVariantAboveThreeHidesTheContacts)
{
  auto form = Make({});
  TFormAbout& about = form->AboutWindow();
  form->SetBrandVariant(1, "", true);
  // The options window is not shown here, so isVisible() would be false in either case; isHidden()
  // reads the widget's own flag.
  EXPECT_TRUE(form->OptionsWindow().RGroupExpLevel->isHidden());  // the level belongs to the maker's variants
  form->SetBrandVariant(1, "A4D380", false);
  EXPECT_EQ(about.AboutVariant, 1);
  about.show();
  EXPECT_FALSE(about.LabelCopyright->isVisible());
  EXPECT_TRUE(about.ImageBRV->isVisible());
  EXPECT_TRUE(about.ImageBRV2->isVisible());
  EXPECT_TRUE(about.UrlLabel3->isVisible());
  EXPECT_EQ(about.LabelAddress1->text(), "BRV Telemetri AB");
  EXPECT_TRUE(about.LabelVersion->text().startsWith("BRV KX Init"));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (!shots.isEmpty()) about.grab().save(shots + "/about-brv.png");
  about.close();

  // The full height is taken from the brand page. If it were 400 with a contact group of 150,
  // variant 5 would have to give 250, and variant 0 must bring the same window back to 400.
  const int full = about.height();
  about.AboutVariant = 5;
  about.show();
  EXPECT_TRUE(about.GroupContact->isHidden());
  EXPECT_EQ(about.height(), full - about.GroupContact->height());
  about.close();
  about.AboutVariant = 0;
  about.show();
  EXPECT_FALSE(about.GroupContact->isHidden());
  EXPECT_EQ(about.height(), full);
  about.close();
}

} // namespace
} // namespace kxtest

#include "AboutWindowTest.moc"
