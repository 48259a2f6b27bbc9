/*
 * Hides pages of an eight-tab widget by index and compares the tab texts still visible with the
 * full list minus those indices. It then selects each visible tab in turn and measures where the
 * bar scrolled to, and finally shows the hidden pages again and checks places and texts. The
 * parameter of each case is just the list of hidden indices, so one test body serves every
 * combination.
 */
#include "platform/ui/TabPages.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct HiddenCase {
  const char* name;
  std::vector<int> hidden;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// HiddenCase; a case then prints as its name.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class TabPages : public testing::TestWithParam<HiddenCase> {};

std::vector<QString> ShownTexts(const QTabWidget& tabs)
{
  std::vector<QString> texts;
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.isTabVisible(i)) texts.push_back(tabs.tabText(i));
  return texts;
}

// More tabs than the bar holds, so it scrolls: a chosen tab must show whole, with no gap on the left.
TEST_P(TabPages, EveryShownTabScrollsIntoViewAndPagesKeepTheirOrder)
{
  QTabWidget tabs;
  tabs.resize(420, 160);
  std::vector<QString> all;
  for (const char* text : {"General", "Users", "Phone numbers", "SMS", "Counters", "Digital inputs", "Digital outputs",
                           "Analog inputs"}) {
    all.push_back(QString::fromLatin1(text));
    tabs.addTab(new QLabel(all.back()), all.back());
  }
  std::vector<QWidget*> pages;
  // Taken before anything is hidden, so index i here means the original place both for hiding and
  // for the final comparison.
  for (int i = 0; i < tabs.count(); ++i) pages.push_back(tabs.widget(i));
  for (int i : GetParam().hidden) platform::SetPageShown(tabs, pages[i], false);
  tabs.show();
  QApplication::processEvents();

  std::vector<QString> expected;
  for (size_t i = 0; i < all.size(); ++i)
    if (std::find(GetParam().hidden.begin(), GetParam().hidden.end(), int(i)) == GetParam().hidden.end())
      expected.push_back(all[i]);
  EXPECT_EQ(ShownTexts(tabs), expected);

  QTabBar& bar = *tabs.tabBar();
  for (int i = 0; i < tabs.count(); ++i) {
    if (!tabs.isTabVisible(i)) continue;
    tabs.setCurrentIndex(i);
    QApplication::processEvents();
    // The search needs no upper bound, because tab i itself is visible and stops it at the latest.
    int first = 0;
    while (!tabs.isTabVisible(first)) ++first;
    // Tab rectangles move with the scrolling, so a scrolled bar gives the first shown tab a
    // negative left edge; a positive one would be a gap.
    EXPECT_LE(bar.tabRect(first).left(), 0) << tabs.tabText(i).toStdString();
    EXPECT_GE(bar.tabRect(i).left(), 0) << tabs.tabText(i).toStdString();
    EXPECT_LE(bar.tabRect(i).right(), bar.width()) << tabs.tabText(i).toStdString();
  }

  // Shown again, every page is back in its own place.
  for (int i : GetParam().hidden) platform::SetPageShown(tabs, pages[i], true);
  for (int i = 0; i < tabs.count(); ++i) EXPECT_EQ(tabs.widget(i), pages[size_t(i)]) << i;
  EXPECT_EQ(ShownTexts(tabs), all);
}

INSTANTIATE_TEST_SUITE_P(Hidden, TabPages,
                         testing::Values(HiddenCase{"Last", {7}}, HiddenCase{"LastTwo", {6, 7}},
                                         HiddenCase{"SecondAndLast", {1, 7}}, HiddenCase{"Second", {1}}),
                         [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

} // namespace
