/*
 * Builds and runs the About window: program name, version and build date above a contact group
 * that changes with the brand. The constructor creates the controls for all variants, several of
 * them at the same place, and showEvent then shows those of the current AboutVariant and fits the
 * window's height. UpdateTexts fetches the texts in the current language and derives each link's
 * target from its caption. It runs at construction and at each show, and the main window calls it
 * when the language changes.
 */
#include "controller/ui/TFormAbout.h"

#include "controller/ui/AboutPictures.h"
#include "foundation/Utf8Text.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelLocale.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/UiText.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// The contact data of the maker and of the brands' vendors; the memos are the form's own texts.
const char* const kMakerAddress = "Průmyslová 1187\nCZ-500 03 Hradec Králové\nTel.: +420 495 000 100\nFax: +420 495 000 101";
// The address in one line, for the second contact's memo, which is a single line high.
const char* const kMakerContact = "Průmyslová 1187, CZ-500 03 Hradec Králové";
const char* const kBrandAddress = "Hamngatan 14\nSE-411 14 Göteborg\nTel.: +46 31 000 12 00";
const char* const kPhoenixAddress = "Vídeňská 52\nCZ-639 00 Brno\nTel.: +420 543 000 200";

} // namespace

std::string AboutLinkTarget(const std::string& caption)
{
  // The scheme is tested before the '@', so a full web address that contains an '@' is not turned
  // into a mail.
  if (caption.find("://") != std::string::npos || caption.starts_with("mailto:")) return caption;
  if (caption.find('@') != std::string::npos) return "mailto:" + caption;
  return "https://" + caption;
}

// The layout is fixed in pixels, and the positions of the lower controls are the starting point
// for the shifts in showEvent. The build date goes through simplified() because __DATE__ pads a
// one-digit day with a second space, which the "MMM d yyyy" pattern would not match.
TFormAbout::TFormAbout(VZelAppInfo& app, VZelLanguage& language, QWidget* parent)
    : platform::Form(parent), App(app), Language(language)
{
  setObjectName("FormAbout");
  SetBorderStyle(platform::BorderStyle::bsSingle);
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setFixedSize(443, 318);
  GroupInfo = new QGroupBox(this);
  GroupInfo->setObjectName("GroupInfo");
  // The lines stand below the group's titled frame, not on it.
  GroupInfo->setGeometry(8, 6, 427, 64);
  LabelVersion = new QLabel(GroupInfo);
  LabelVersion->setObjectName("LabelVersion");
  LabelVersion->setGeometry(10, 20, 407, 20);
  QFont bold = LabelVersion->font();
  bold.setBold(true);
  LabelVersion->setFont(bold);
  LabelDate = new QLabel(GroupInfo);
  LabelDate->setObjectName("LabelDate");
  LabelDate->setGeometry(10, 40, 407, 18);

  GroupContact = new QGroupBox(this);
  GroupContact->setObjectName("GroupContact");
  GroupContact->setGeometry(8, 76, 427, 196);
  // The numbers are the values of TAboutPicture, in its order. The pictures at (12, 22) overlap;
  // showEvent decides which of them is seen.
  ImageZel = Picture("ImageZel", 0, {12, 22, 120, 64});
  ImageBRV = Picture("ImageBRV", 1, {12, 22, 120, 40});
  ImageBRV2 = Picture("ImageBRV2", 2, {12, 68, 40, 40});
  ImagePNX = Picture("ImagePNX", 3, {12, 22, 120, 40});

  // Makes a text box that looks like a label, without frame, background or scroll bars, while its
  // text can still be selected and copied.
  auto memo = [this](const char* name, QRect r) {
    auto* m = new QPlainTextEdit(GroupContact);
    m->setObjectName(name);
    m->setGeometry(r);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->viewport()->setAutoFillBackground(false);
    m->setStyleSheet("QPlainTextEdit { background: transparent; }");
    // Without the document's margin the text starts at the same left edge as the labels above and
    // below it.
    m->document()->setDocumentMargin(0);
    return m;
  };
  LabelAddress1 = new QLabel(GroupContact);
  LabelAddress1->setObjectName("LabelAddress1");
  LabelAddress1->setGeometry(144, 22, 275, 16);
  LabelAddress1->setFont(bold);
  MemoAddress = memo("MemoAddress", {144, 40, 275, 58});
  UrlLabel1 = Link("UrlLabel1", {144, 100, 275, 16});
  UrlLabel2 = Link("UrlLabel2", {144, 116, 275, 16});
  LabelContact1 = new QLabel(GroupContact);
  LabelContact1->setObjectName("LabelContact1");
  LabelContact1->setGeometry(144, 136, 275, 16);
  LabelContact1->setFont(bold);
  MemoContact = memo("MemoContact", {144, 154, 275, 16});
  // The box is 16 pixels high, so a wrapped second line would fall out of sight.
  MemoContact->setLineWrapMode(QPlainTextEdit::NoWrap);
  UrlLabel3 = Link("UrlLabel3", {144, 172, 130, 16});
  UrlLabel4 = Link("UrlLabel4", {280, 172, 139, 16});

  LabelCopyright = new QLabel(this);
  LabelCopyright->setObjectName("LabelCopyright");
  LabelCopyright->setGeometry(8, 276, 427, 16);
  BtnDone = new QPushButton(this);
  BtnDone->setObjectName("BtnDone");
  BtnDone->setDefault(true);
  BtnDone->setGeometry(184, 290, 75, 25);
  connect(BtnDone, &QPushButton::clicked, this, &QWidget::close);
  // The date of the program: the day it was built.
  SourceDate = QDate::fromString(QString(__DATE__).simplified(), "MMM d yyyy");
  // Needs the controls and SourceDate in place, since it writes to the former and prints the
  // latter.
  UpdateTexts();
}

QLabel* TFormAbout::Picture(const char* name, int which, QRect r)
{
  auto* image = new QLabel(GroupContact);
  image->setObjectName(name);
  image->setGeometry(r);
  // A picture that cannot be decoded gives a null pixmap, and the label stays blank.
  image->setPixmap(QPixmap::fromImage(DecodeJpeg(AboutPictureJpeg(TAboutPicture(which)))));
  return image;
}

// The target is read from the "Target" property at the click, not bound here, so UpdateTexts can
// change it later without connecting anew.
QPushButton* TFormAbout::Link(const char* name, QRect r)
{
  auto* link = new QPushButton(GroupContact);
  link->setObjectName(name);
  link->setGeometry(r);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet("QPushButton { color: #0645ad; text-decoration: underline; border: none; text-align: left; padding: 0; }");
  // The desktop's handler opens the mail or the page; no shell is involved.
  connect(link, &QPushButton::clicked, this,
          [link] { QDesktopServices::openUrl(QUrl(link->property("Target").toString())); });
  return link;
}

std::string TFormAbout::Text(const char* key, const char* defaultUtf8) const
{
  // The default is written in UTF-8 in the source and converted to the interface's encoding, so
  // that a default and a translated text can both go through UiToQString.
  return Language.GetSuffixedText("FormAbout", key, VZelLanguage::WideToStr(Utf8ToWide(defaultUtf8), -1));
}

void TFormAbout::UpdateTexts()
{
  // A fixed name stands in when the program information has no product name; the language's own
  // "ProductName" text still goes before either.
  const std::string product = App.GetProductName().empty() ? "Universal KX Init" : App.GetProductName();
  LabelVersion->setText(platform::UiToQString(Language.GetSuffixedText("FormAbout", "ProductName", product) + " " +
                                              Text("Version", "Verze") + " " + App.GetProductVersion()));
  LabelDate->setText(zellocale::QtLocaleOf(Language.GetLanguageId()).toString(SourceDate, QLocale::ShortFormat));
  BtnDone->setText(platform::UiToQString(Text("BtnDone", "Zavřít")));
  setWindowTitle(platform::UiToQString(Text("FormAbout", "O programu")));
  // Padded as the form translator pads group titles, so the title reads the same whichever set it last.
  GroupInfo->setTitle(platform::UiToQString(" " + Text("GroupInfo", "Program") + " "));
  GroupContact->setTitle(platform::UiToQString(" " + Text("GroupContact", "Kontakt") + " "));
  LabelCopyright->setText(platform::UiToQString(Text("LabelCopyright", "© ZEL s.r.o. Všechna práva vyhrazena.")));
  LabelAddress1->setText(platform::UiToQString(Text("LabelAddress1", "ZEL s.r.o.")));
  LabelContact1->setText(platform::UiToQString(Text("LabelContact1", "")));
  // The captions are fallbacks for texts the language does not supply; the last two links have
  // none of their own.
  const std::pair<QPushButton*, const char*> links[] = {{UrlLabel1, "info@zel.example"},
                                                        {UrlLabel2, "www.zel.example"},
                                                        {UrlLabel3, ""},
                                                        {UrlLabel4, ""}};
  for (const auto& [link, caption] : links) {
    // The object's name is also the key of its text, so renaming a link in the constructor cuts it
    // off from its translation.
    link->setText(platform::UiToQString(Text(link->objectName().toLatin1().constData(), caption)));
    // Taken from the text just set, so a translated caption changes the place the link opens as
    // well.
    link->setProperty("Target", QString::fromStdString(AboutLinkTarget(platform::QStringToUi(link->text()))));
  }
}

void TFormAbout::keyPressEvent(QKeyEvent* e)
{
  // Return presses the focused button (a link), else Done, as OK is on a platform's box.
  const int key = e->key();
  // The visibility test keeps Return from pressing a focused link that the current variant has
  // hidden.
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isVisible()) return b->click();
  // Return gets this far when no visible button has the focus, and then closes the window like
  // Escape.
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) close();
  else platform::Form::keyPressEvent(e);
}

// Applies AboutVariant at each show, so a variant set while the window is open takes effect the
// next time it is shown.
void TFormAbout::showEvent(QShowEvent* e)
{
  UpdateTexts();
  const int v = AboutVariant;
  // Variant 0 shows the maker, 1 and 2 the brand with its two pictures and extra links, 3 the
  // fourth picture with its own address. Above 3 the whole contact group goes.
  const bool brand = v == 1 || v == 2;
  LabelCopyright->setVisible(v == 0);
  ImageZel->setVisible(v == 0);
  LabelContact1->setVisible(brand);
  ImageBRV->setVisible(brand);
  ImageBRV2->setVisible(brand);
  UrlLabel3->setVisible(brand);
  UrlLabel4->setVisible(brand);
  ImagePNX->setVisible(v == 3);
  // In variant 0 the maker's address already stands in MemoAddress, so the second contact is left
  // out.
  MemoContact->setVisible(v >= 1 && v <= 3);
  // A brand's vendor stands first; the maker is then the second contact.
  MemoAddress->setPlainText(QString::fromUtf8(brand ? kBrandAddress : v == 3 ? kPhoenixAddress : kMakerAddress));
  MemoContact->setPlainText(QString::fromUtf8(kMakerContact));
  if (v > 3 && !GroupContact->isHidden()) {
    GroupContact->hide();
    setFixedHeight(height() - GroupContact->height());
    LabelCopyright->move(LabelCopyright->x(), LabelCopyright->y() - GroupContact->height());
    BtnDone->move(BtnDone->x(), BtnDone->y() - GroupContact->height());
  } else if (v <= 3 && GroupContact->isHidden()) {
    // The exact reverse: a hidden group keeps its height, so 122 + 196 gives 318 again. Both
    // branches must move the same controls by the same amount, or they would drift with each
    // change of variant.
    setFixedHeight(height() + GroupContact->height());
    LabelCopyright->move(LabelCopyright->x(), LabelCopyright->y() + GroupContact->height());
    BtnDone->move(BtnDone->x(), BtnDone->y() + GroupContact->height());
    GroupContact->show();
  }
  platform::Form::showEvent(e);
}

#include "moc_TFormAbout.cpp"
