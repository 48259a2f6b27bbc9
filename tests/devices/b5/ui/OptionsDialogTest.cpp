// The options dialog's controls follow its preparation, and OK and Cancel give the choice.
#include "devices/b5/ui/TFormB5__12__F0opts.h"
#include "foundation/LanguageLines.h"
#include "platform/ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(B5OptionsDialog, PreparedWithTAndTheExpansion)
{
  TFormB5__12__F0opts dialog;
  dialog.Init(true, 'T', "EXP");
  EXPECT_EQ(dialog.RGroupBase->Items(), (QStringList{"KX9-A", "KX9-D", "KX9-T"}));
  EXPECT_EQ(dialog.RGroupBase->ItemIndex(), 2);
  EXPECT_TRUE(dialog.ComboBrdex->isEnabled());
  EXPECT_EQ(dialog.ComboBrdex->currentIndex(), 1);
  // The three variants show whole, above the expansion's caption.
  dialog.RGroupBase->layout()->activate();
  for (const QRadioButton* b : dialog.RGroupBase->findChildren<QRadioButton*>())
    EXPECT_GE(b->height(), b->minimumSizeHint().height()) << b->text().toStdString();
  EXPECT_LE(dialog.RGroupBase->geometry().bottom(), dialog.LabelBrdex->y());
  dialog.BtnOkClick();
  EXPECT_EQ(dialog.ModalResult, 1);
  EXPECT_EQ(dialog.VariantLetter, 'T');
  EXPECT_EQ(dialog.ExpansionText, "EXP");
  EXPECT_TRUE(dialog.BoardText.empty());

  // Prepared again without T: the third item goes.
  dialog.Init(false, 'T', "7A");
  EXPECT_EQ(dialog.RGroupBase->Items(), (QStringList{"KX9-A", "KX9-D"}));
  EXPECT_EQ(dialog.RGroupBase->ItemIndex(), 0);
  EXPECT_FALSE(dialog.ComboBrdex->isEnabled());
  EXPECT_EQ(dialog.ComboBrdex->currentIndex(), 0);
  EXPECT_TRUE(dialog.ComboMemory->isHidden());
  EXPECT_TRUE(dialog.CheckBattery->isHidden());
}

// The expansion's box is captioned by what it offers (no extension or the expansion board), in every
// language, not by the option codes of the device's text.
TEST(B5OptionsDialog, TheExpansionBoxIsCaptionedByWhatItOffers)
{
  const std::pair<const char*, const char*> cases[] = {{":/lang/Czech.lng", "\"Rozšiřující deska:\""},
                                                       {":/lang/English.lng", "\"Expansion board:\""},
                                                       {":/lang/Swedish.lng", "\"Expansionskort:\""}};
  for (const auto& [file, caption] : cases) {
    QFile lng(QString::fromLatin1(file));
    ASSERT_TRUE(lng.open(QIODevice::ReadOnly)) << file;
    const VZelLanguageLines language(lng.readAll().toStdString());
    VZelLanguageLines::Match match;
    ASSERT_TRUE(language.FindSectionValue("FormB5__12__F0opts", "LabelBrdex", match)) << file;
    EXPECT_EQ(match.value, caption) << file;
  }
  TFormB5__12__F0opts dialog;
  EXPECT_EQ(dialog.LabelBrdex->text(), "Expansion board:");
  EXPECT_EQ(dialog.ComboBrdex->itemText(1), "KX9-EXP");
}

// Asked for an image that does not tell its variant: nothing is chosen for the user, and OK waits for a choice.
TEST(B5OptionsDialog, WithoutAVariantOkWaitsForAChoice)
{
  TFormB5__12__F0opts dialog;
  dialog.Init(true, '\0', "");
  dialog.show();
  EXPECT_EQ(dialog.RGroupBase->ItemIndex(), -1);
  EXPECT_FALSE(dialog.BtnOk->isEnabled());
  QList<QRadioButton*> items = dialog.RGroupBase->findChildren<QRadioButton*>();
  ASSERT_EQ(items.size(), 3);
  QTest::mouseClick(items[1], Qt::LeftButton);
  EXPECT_TRUE(dialog.BtnOk->isEnabled());
  dialog.BtnOkClick();
  EXPECT_EQ(dialog.VariantLetter, 'D');
  // Prepared again with a variant: OK at once.
  dialog.Init(true, 'T', "");
  EXPECT_TRUE(dialog.BtnOk->isEnabled());
}

TEST(B5OptionsDialog, EscapeCancels)
{
  TFormB5__12__F0opts dialog;
  dialog.Init(false, 'D', "");
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.ModalResult, 2);
  EXPECT_FALSE(dialog.isVisible());
}

} // namespace
