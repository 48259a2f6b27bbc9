// The program's message-box dialog: a question is never covered by a notice kept on top, and its
// buttons speak the user's language. The file dialogs open where the program proposes.
#include "platform/MessageBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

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

} // namespace
