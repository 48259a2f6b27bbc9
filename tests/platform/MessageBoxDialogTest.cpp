// The program's message-box dialog: a question is never covered by a notice kept on top, and its
// buttons speak the user's language. The file dialogs open where the program proposes.
#include "platform/MessageBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBoxDialog.h"
#include "support/RunUntil.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTranslator>
#include <gtest/gtest.h>

#include <map>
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

// A box stays centred over the main window when the desktop places that window late, until the
// user moves the box aside.
TEST(MessageBoxDialog, FollowsTheMainWindowUntilMovedAside)
{
  QWidget main;
  main.setGeometry(100, 100, 600, 400);
  main.show();
  platform::SetMainForm(&main, nullptr);
  platform::MessageBoxDialog dialog;
  const auto offset = [&](const QWidget& box) { return box.frameGeometry().center() - main.frameGeometry().center(); };
  QPoint followed, aside, before;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    before = offset(*box);
    main.move(340, 260);
    followed = offset(*box);
    box->move(box->pos() + QPoint(-200, 150));
    const QPoint put = box->pos();
    main.move(120, 140);
    aside = box->pos() - put;
    box->done(QMessageBox::Ok);
  });
  dialog.Show("Written.", "KX Init", platform::MB_OK);
  platform::SetMainForm(nullptr, nullptr);
  EXPECT_LE(before.manhattanLength(), 32);
  EXPECT_EQ(followed, before);
  EXPECT_EQ(aside, QPoint());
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
  file.write(QByteArray(1170, 'x'));  // a size with decimals, written before the time is set
  file.flush();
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
    EXPECT_EQ(date.siblingAtColumn(1).data().toString(), locale.formattedDataSize(1170)) << locale.name().toStdString();
  }
  platform::SetDialogLocale(before);
}

// A name typed without an extension gets the dialog's default one; a name with its own keeps it.
TEST(FileDialog, ANameWithoutExtensionGetsTheDefaultOne)
{
  QTemporaryDir dir;
  const struct {
    const char* typed;
    const char* chosen;
  } cases[] = {{"nova", "nova.xml"}, {"nova.eep", "nova.eep"}, {"Čech 💧", "Čech 💧.xml"}};
  for (const auto& c : cases) {
    platform::FileDialog dialog(platform::FileDialog::Kind::Save);
    dialog.InitialDir = dir.path();
    dialog.DefaultExt = "xml";
    QTimer::singleShot(0, [&c] {
      auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(shown, nullptr);
      auto* name = shown->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromUtf8(c.typed));
      QMetaObject::invokeMethod(shown, "accept");
    });
    ASSERT_TRUE(dialog.Execute(nullptr)) << c.typed;
    EXPECT_EQ(dialog.FileName, QDir(dir.path()).filePath(QString::fromUtf8(c.chosen)));
  }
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

// The file list names its types in the program's words, not the system's MIME names in its
// language, and its date column fits the dates it shows.
TEST(FileDialog, TypesAreInTheProgramsWordsAndTheDatesFit)
{
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  for (const char* name : {"a.xml", "b.eep", "plain"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  platform::SetDialogWords([](const char* key, const char* english) {
    return QString::fromLatin1("<%1:%2>").arg(QLatin1String(key), QLatin1String(english));
  });
  platform::FileDialog dialog(platform::FileDialog::Kind::Open);
  dialog.InitialDir = dir.path();
  const std::unique_ptr<QFileDialog> shown(dialog.Make(nullptr));
  auto* list = shown->findChild<QTreeView*>("treeView");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->header()->sectionResizeMode(3), QHeaderView::ResizeToContents);
  QAbstractItemModel* model = list->model();
  const QModelIndex root = list->rootIndex();
  ASSERT_TRUE(kxtest::RunUntil([&] { return model->rowCount(root) == 4; }, 5000));
  std::map<QString, QString> types;
  for (int r = 0; r < model->rowCount(root); ++r)
    types[model->index(r, 0, root).data().toString()] = model->index(r, 2, root).data().toString();
  EXPECT_EQ(types["sub"], "<Folder:Folder>");
  EXPECT_EQ(types["a.xml"], "<FileOfType:XML File>");
  EXPECT_EQ(types["b.eep"], "<FileOfType:EEP File>");
  EXPECT_EQ(types["plain"], "<File:File>");
  platform::SetDialogWords({});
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
