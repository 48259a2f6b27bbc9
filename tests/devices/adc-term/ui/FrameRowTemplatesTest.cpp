// The frame row kit's templates: a frame's captions and hidden templates from its table of columns,
// rows copied from them left to right with the language files' names, and the rows of a kind made,
// hidden beyond the unit's count and bound to the module's plans in one call (on the 23-D3-82's unit).
#include "controller/VUniModule.h"
#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"
#include "devices/pages/ui/FrameRowTemplates.h"
#include "support/FakeClock.h"
#include "support/TempSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr pagectl::RowGeometry kRows{80, 21};

// The columns out of order, the mention left of the negate (as on the 30-D3-82's page); no state or
// pulse columns.
rowkit::OutputLayout SparseColumns()
{
  rowkit::OutputLayout l;
  l.Number = {{}, {"TNumber", 4, 22}};
  l.Negate = {{"CNegate", "Negovat", 500}, {"TNegate", 502}};
  l.Name = {{"CName", "Název", 30, 100}, {"TName", 30, 100, 79}};
  l.Mention = {{"CMention", "Uvádět", 475}, {"TMention", 477}};
  return l;
}

std::vector<std::string> ChildNames(const QWidget& page)
{
  std::vector<std::string> names;
  for (QObject* c : page.children()) names.push_back(c->objectName().toStdString());
  return names;
}

TEST(FrameRowTemplates, TemplatesStandHiddenUnderTheirCaptionsAndRowsCopyThemLeftToRight)
{
  QWidget page;
  const rowkit::OutputWidgets t = rowkit::MakeTemplates(&page, kRows, SparseColumns());
  ASSERT_TRUE(t.Number && t.Name && t.Negate && t.Mention);
  EXPECT_EQ(t.StateL, nullptr);
  EXPECT_EQ(t.Pulse, nullptr);
  // The captions first, then the templates, each from left to right.
  EXPECT_EQ(ChildNames(page), (std::vector<std::string>{"CName", "CMention", "CNegate", "TNumber", "TName",
                                                        "TMention", "TNegate"}));
  for (QWidget* w : std::initializer_list<QWidget*>{t.Number, t.Name, t.Negate, t.Mention}) EXPECT_TRUE(w->isHidden());
  EXPECT_EQ(t.Name->geometry(), QRect(30, 80, 100, 21));
  EXPECT_EQ(t.Name->maxLength(), 79);
  EXPECT_EQ(t.Negate->geometry().topLeft(), QPoint(502, 81));
  auto* name = page.findChild<QLabel*>("CName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QString::fromUtf8("Název"));
  EXPECT_EQ(name->geometry(), QRect(30, 80 - 34, 100, 32));
  auto* negate = page.findChild<QLabel*>("CNegate");
  ASSERT_NE(negate, nullptr);
  EXPECT_EQ(negate->geometry(), QRect(500, 2, 18, 80 - 4));  // turned over its narrow column

  rowkit::OutputNames names;
  names.Negate = {"CheckNeg%1", 0};
  const rowkit::OutputWidgets r = rowkit::MakeRow(t, 2, names);
  ASSERT_TRUE(r.Number && r.Name && r.Negate && r.Mention);
  EXPECT_EQ(r.StateL, nullptr);
  EXPECT_EQ(r.Number->objectName(), "LabelDout3");
  EXPECT_EQ(r.Number->text(), "3");
  EXPECT_EQ(r.Name->objectName(), "EditDoutName3");
  EXPECT_EQ(r.Mention->objectName(), "CheckDigOutMent3");
  EXPECT_EQ(r.Negate->objectName(), "CheckNeg2");
  EXPECT_EQ(r.Name->geometry(), QRect(30, 80 + 2 * 23, 100, 21));
  EXPECT_EQ(r.Name->maxLength(), 79);
  for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.Negate, r.Mention}) EXPECT_FALSE(w->isHidden());
  // Tab walks the row as it reads: the mention, left of the negate, comes first.
  EXPECT_EQ(r.Number->nextInFocusChain(), r.Name);
  EXPECT_EQ(r.Name->nextInFocusChain(), r.Mention);
  EXPECT_EQ(r.Mention->nextInFocusChain(), r.Negate);
}

class FrameRowTemplatesOnAUnit : public ::testing::Test {
protected:
  ~FrameRowTemplatesOnAUnit() override
  {
    if (built) unit.Teardown();
  }
  void Build()
  {
    ASSERT_GT(unit.Match(VPluggedMemoryMap23__D3__82::Type, "", 2, 0, true), 0);
    built = true;
  }
  static void Type(QLineEdit* edit, const char* text)
  {
    edit->setText(QString::fromUtf8(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }

  QWidget page;  // outlives the bindings the teardown frees
  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  VPluggedMemoryMap23__D3__82 unit{uni, 1, 0};
  bool built = false;
};

TEST_F(FrameRowTemplatesOnAUnit, TheRowsOfAKindAreMadeHiddenBeyondTheCountAndBoundToThePlans)
{
  Build();
  const TAnalogUnitSettings& u = unit.Unit;
  rowkit::OutputLayout columns = SparseColumns();
  columns.PulseLength = {{"CLength", "Délka", 140, 50}, {"TLength", 140, 50, 6}};
  const rowkit::OutputWidgets t = rowkit::MakeTemplates(&page, kRows, columns);
  std::vector<int> planned;
  const std::vector<rowkit::OutputWidgets> rows = rowkit::MakeOutputRows(unit, t, 6, 3, [&](int i) {
    planned.push_back(i);
    const TAnalogUnitOutput& out = u.Outputs[size_t(i)];
    return rowkit::OutputRow{out.Name, nullptr, nullptr, nullptr, out.PulseLength, u.DoutNegate.Bit(i),
                             u.DoutMention.Bit(i)};
  });
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(planned, (std::vector<int>{0, 1, 2}));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Name->objectName().toStdString(), "EditDoutName" + std::to_string(i + 1));
    for (QWidget* w : std::initializer_list<QWidget*>{rows[i].Number, rows[i].Name, rows[i].PulseLength,
                                                      rows[i].Negate, rows[i].Mention})
      EXPECT_EQ(w->isHidden(), i >= 3) << w->objectName().toStdString();
  }
  // The hints carry the row's number; the edits and checks reach the row's own settings.
  EXPECT_EQ(rows[1].Negate->toolTip(), QString::fromUtf8("Negovat dig. výstup 2"));
  EXPECT_EQ(rows[2].Mention->toolTip(), QString::fromUtf8("Uvádět dig. výstup 3 ve zprávě o stavu"));
  EXPECT_TRUE(rows[4].Negate->toolTip().isEmpty());
  Type(rows[1].Name, "Pump");
  Type(rows[2].PulseLength, "1.5");
  rows[2].Negate->click();
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(u.Outputs[1].Name->GetBytes(), "Pump");
  EXPECT_EQ(u.Outputs[2].PulseLength->GetValue(), 15);
  EXPECT_EQ(u.DoutNegate.Byte->GetValue(), 0x04);
}

// The 01-DA's way: rows shown and hinted from 0, the state names from 0 and the names from 1, the short
// mention hint.
TEST_F(FrameRowTemplatesOnAUnit, InputRowsTakeTheirFirstNumberNamesAndMentionHint)
{
  Build();
  const TAnalogUnitSettings& u = unit.Unit;
  rowkit::InputLayout columns;
  columns.Number = {{}, {"TNumber", 4, 22}};
  columns.Name = {{"CName", "Název", 30, 90}, {"TName", 30, 90, 40}};
  columns.LH = {{"CLH", "Zpráva", 255}, {"TLH", 257}};
  columns.Mention = {{"CMention", "Uvádět", 555}, {"TMention", 557}};
  const rowkit::InputWidgets t = rowkit::MakeTemplates(&page, kRows, columns);
  const std::vector<rowkit::InputWidgets> rows = rowkit::MakeInputRows(
      unit, t, 3, 2,
      [&](int i) {
        const TAnalogUnitInput& in = u.Inputs[size_t(i)];
        return rowkit::InputRow{.Name = in.Name, .LH = u.DinLH[0].Bit(i), .Mention = u.DinMention[0].Bit(i)};
      },
      {.Number = {"LabelDin%1", 0}, .Name = {"EditDinName%1", 1}, .LH = {"CheckDinMessLH%1", 0}, .FirstNumber = 0},
      rowkit::Hint::InputMention);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].Number->text(), "1");
  EXPECT_EQ(rows[1].Number->objectName(), "LabelDin1");
  EXPECT_EQ(rows[1].Name->objectName(), "EditDinName2");
  EXPECT_EQ(rows[1].LH->objectName(), "CheckDinMessLH1");
  EXPECT_EQ(rows[0].LH->toolTip(), QString::fromUtf8("Dig. vstup 0 L->H"));
  EXPECT_EQ(rows[1].Mention->toolTip(), QString::fromUtf8("Uvádět dig. vstup 1"));
  EXPECT_TRUE(rows[2].Name->isHidden());
  EXPECT_EQ(rows[0].Name->nextInFocusChain(), rows[0].LH);
  Type(rows[1].Name, "Door");
  rows[1].LH->click();
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(u.Inputs[1].Name->GetBytes(), "Door");
  EXPECT_EQ(u.DinLH[0].Byte->GetValue(), 0x02);
}

} // namespace
