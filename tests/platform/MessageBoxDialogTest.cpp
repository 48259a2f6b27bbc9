// The program's message-box dialog: a question is never covered by a notice kept on top, and its
// buttons speak the user's language. The file dialogs open where the program proposes.
#include "platform/MessageBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxDialog.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MessageBoxDialog, ANoticeOnTopStepsAsideWhileAQuestionIsOpen)
{
  QDialog notice(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  notice.show();
  notice.activateWindow();
  platform::MessageBoxDialog dialog;
  dialog.ButtonTextUtf8 = [](int id) { return id == platform::IDYES ? "Ja" : id == platform::IDNO ? "Nej" : ""; };
  bool noticeShownDuringQuestion = true;
  QStringList captions;
  QTimer::singleShot(0, [&] {
    noticeShownDuringQuestion = notice.isVisible();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->parentWidget(), &notice);
    for (QAbstractButton* b : box->buttons()) captions << b->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "&Nej") b->click();
  });
  EXPECT_EQ(dialog.Show("Spara?", "KX Init", platform::MB_YESNO | platform::MB_ICONQUESTION), platform::IDNO);
  EXPECT_FALSE(noticeShownDuringQuestion);
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"&Ja", "&Nej"}));
  // Back after the question.
  EXPECT_TRUE(notice.isVisible());
}

// A proposed bare file name opens in the proposed folder, never in the working folder.
TEST(FileDialog, ABareNameStartsInTheInitialFolder)
{
  platform::FileDialog dialog(platform::FileDialog::Kind::Save);
  dialog.InitialDir = "/home/u/Documents/ZEL/KX Init";
  dialog.FileName = "KX Init.xml";
  EXPECT_EQ(dialog.StartPath(), "/home/u/Documents/ZEL/KX Init/KX Init.xml");
  dialog.FileName = "/tmp/other.xml";
  EXPECT_EQ(dialog.StartPath(), "/tmp/other.xml");
  dialog.FileName.clear();
  EXPECT_EQ(dialog.StartPath(), "/home/u/Documents/ZEL/KX Init");
}

// The file list shows its dates in the chosen language's way, whatever the system's locale.
TEST(FileDialog, DatesFollowTheChosenLanguage)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("site.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QDateTime when(QDate(2025, 12, 20), QTime(13, 5));
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  file.close();
  const QLocale before = platform::DialogLocale();
  for (const QLocale& locale : {QLocale(QLocale::Czech, QLocale::Czechia), QLocale(QLocale::Swedish, QLocale::Sweden),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    platform::SetDialogLocale(locale);
    platform::FileDialog dialog(platform::FileDialog::Kind::Open);
    dialog.InitialDir = dir.path();
    const std::unique_ptr<QFileDialog> shown(dialog.Make(nullptr));
    QAbstractProxyModel* proxy = shown->proxyModel();
    ASSERT_NE(proxy, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    ASSERT_NE(files, nullptr);
    const QModelIndex date = proxy->mapFromSource(files->index(path, 3));
    const QString expected = locale.toString(when, QLocale::ShortFormat);
    QString shownText;
    for (int i = 0; i < 500 && shownText != expected; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      shownText = date.data().toString();
    }
    EXPECT_EQ(shownText, expected) << locale.name().toStdString();
  }
  platform::SetDialogLocale(before);
}

// A window closed while its file dialog is open takes the dialog with it; the choice is then none.
TEST(FileDialog, AParentDeletedWhileTheDialogIsOpenEndsWithNoChoice)
{
  auto* window = new QWidget;
  QTimer::singleShot(0, window, [window] { delete window; });
  platform::FileDialog dialog(platform::FileDialog::Kind::Open);
  dialog.FileName = "kept.xml";
  EXPECT_FALSE(dialog.Execute(window));
  EXPECT_EQ(dialog.FileName, "kept.xml");
}

// The dialog's words come from the program's language, also where Qt has no catalogue of it (Swedish):
// the labels, the buttons, the side bar's "Computer" and the file list's headings.
TEST(FileDialog, WordsComeFromTheProgramsLanguage)
{
  platform::SetDialogWords([](const char* key, const char*) { return QString::fromLatin1("<%1>").arg(QLatin1String(key)); });
  for (const auto kind : {platform::FileDialog::Kind::Open, platform::FileDialog::Kind::Save}) {
    platform::FileDialog dialog(kind);
    const std::unique_ptr<QFileDialog> shown(dialog.Make(nullptr));
    EXPECT_EQ(shown->labelText(QFileDialog::LookIn), "<LookIn>");
    EXPECT_EQ(shown->labelText(QFileDialog::FileName), "<FileName>");
    EXPECT_EQ(shown->labelText(QFileDialog::FileType), "<FileType>");
    EXPECT_EQ(shown->labelText(QFileDialog::Reject), "<Cancel>");
    EXPECT_EQ(shown->labelText(QFileDialog::Accept), kind == platform::FileDialog::Kind::Open ? "<Open>" : "<Save>");
  }
  EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Computer"), "<Computer>");
  EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Date Modified"), "<DateModified>");
  // Unset, Qt's own words stand.
  platform::SetDialogWords({});
  EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Computer"), "Computer");
}

// The application owns the words' translator: a later application object finds the first one's gone
// and installs its own.
TEST(FileDialog, WordsReachAnApplicationThatFoundTheTranslatorGone)
{
  const auto words = [](const char* key, const char*) { return QString::fromLatin1("<%1>").arg(QLatin1String(key)); };
  platform::SetDialogWords(words);
  int gone = 0;
  // What the end of an application object does to the translators it owns.
  for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
    if (t->translate("QFileSystemModel", "Computer") == "<Computer>") {
      delete t;
      ++gone;
    }
  ASSERT_EQ(gone, 1);
  EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Computer"), "Computer");
  platform::SetDialogWords(words);
  EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Computer"), "<Computer>");
  platform::SetDialogWords({});
}

} // namespace
