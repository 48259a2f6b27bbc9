/*
 * Tests the SMS list on its own, without a modem: records and storages are added by hand, as a
 * reader of the modem would. The SmsList fixture collects change notifications in seen, while
 * FakeScaChoice and FakeDisplay take the place of the service-centre combo box and the list view.
 * The tests call the list directly and check its answers, the notifications or what the fakes were
 * told. Locals of a test are destroyed before the fixture's list, so the list has to cope with a
 * view or combo that goes first.
 */
#include "foundation/ZelLanguage.h"
#include "modem/VZelSMSList.h"
#include "support/TempSettings.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QDir>
#include <fstream>

namespace {

// The service-centre combo box as the list sees it.
class FakeScaChoice : public VZelSCAChoice {
public:
  void SetItems(const std::vector<std::string>& v) override { items = v; }
  int ItemCount() const override { return int(items.size()); }
  std::string Item(int i) const override { return items[size_t(i)]; }
  int Selected() const override { return selected; }
  void Select(int i) override { selected = i; }
  // A selected item hides the typed text, and SetEditText does not clear the selection. The list
  // must therefore select -1 before its own text can show.
  std::string EditText() const override { return selected >= 0 ? items[size_t(selected)] : text; }
  void SetEditText(const std::string& t) override { text = t; }
  std::vector<std::string> items;
  int selected = -1;
  std::string text;
};

class FakeDisplay : public VZelSMSListDisplay {
public:
  int ClientWidth() const override { return 400; }
  void SetColumns(const std::vector<std::string>& c, const std::vector<int>& w) override
  {
    captions = c;
    widths = w;
  }
  void SetColumnWidth(int column, int width) override { widths[size_t(column)] = width; }
  // Lines are the records' addresses; the display does not own them.
  void AddLine(VZelSMSRecord* r) override { lines.push_back(r); }
  void RemoveLine(VZelSMSRecord* r) override { std::erase(lines, r); }
  void UpdateLine(VZelSMSRecord*) override { ++updates; }
  void RemoveAllLines() override { lines.clear(); }
  void Repaint() override {}
  std::vector<std::string> captions;
  std::vector<int> widths;
  std::vector<VZelSMSRecord*> lines;
  int updates = 0;
};

// One notification. After a removal the pointer serves only for comparing addresses.
struct Seen {
  VZelItemOperation op;
  VZelSMSRecord* record;
};

class SmsList : public ::testing::Test {
protected:
  SmsList()
  {
    changed.Set(this, [this](VZelSMSList*, VZelItemOperation op, VZelSMSRecord* r) { seen.push_back({op, r}); });
    list.AddNotification(&changed);
  }
  // The list goes first: freeing it notifies every record's removal.
  std::vector<Seen> seen;
  VZelSMSList::TNotifySMSEvent changed;
  VZelSMSList list;
};

TEST_F(SmsList, ProgramRecordsAreNumberedAndOthersFoundAgain)
{
  // "PC" is the program's own storage: the index 0 passed in is replaced by the next free number,
  // here 1 and then 2.
  VZelSMSRecord* a = list.AddRecord("PC", 0);
  VZelSMSRecord* b = list.AddRecord("PC", 0);
  EXPECT_EQ(1, a->GetIndex());
  EXPECT_EQ(2, b->GetIndex());
  // Adding the same storage and index again returns the existing record. An empty storage name
  // means "PC", so the count is two, one and one, which makes 4.
  EXPECT_EQ(list.AddRecord("SM", 5), list.AddRecord("SM", 5));
  EXPECT_EQ("PC", list.AddRecord("", 9)->GetStorage());
  EXPECT_EQ(4, list.Count());
  list.RemoveRecords("SM", 5);
  EXPECT_EQ(nullptr, list.FindRecord("SM", 5));
  EXPECT_EQ(vzioRemove, seen.back().op);
}

TEST_F(SmsList, UnreadStoragesArePendingUnlessIgnored)
{
  // Names are separated by semicolons and compared without regard to case. "PC" is not listed, yet
  // it never needs reading from the modem.
  list.IgnoredStorages = "sm;ME";
  list.AddStorage("SM");
  list.AddStorage("ME");
  list.AddStorage("PC");
  EXPECT_FALSE(list.PendingSomeOperations());

  // Clearing the list does not make SM and ME pending again, since it was applied when they were
  // added. Only MT counts, as marking it read shows.
  list.IgnoredStorages.clear();
  VZelSMSStorage* mt = list.AddStorage("MT");
  EXPECT_TRUE(list.PendingSomeOperations());
  mt->SetFirstRead(true);
  EXPECT_FALSE(list.PendingSomeOperations());
  list.RereadStorages();
  EXPECT_TRUE(list.PendingSomeOperations());
}

TEST_F(SmsList, CountingBelowZeroIsReportedAndHeld)
{
  std::vector<std::string> texts;
  list.OnDebug.Set(this, [&](QObject*, int, const std::string& t) { texts.push_back(t); });
  // Nothing was counted up before, so the counter stays at zero and the caller's text ends up in
  // the message.
  list.DecPendingSomeOperations("x");
  EXPECT_FALSE(list.PendingSomeOperations());
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ("VZelSMSList.DecPendingSomeOperations error: x", texts[0]);
}

// storage and index are both input and output. Index 0 asks for the whole storage, any other value
// for that one record.
TEST_F(SmsList, NextToReadListsAStorageWholeOrOneUnknownRecord)
{
  list.AddStorage("SM")->SetFirstRead(true);
  std::string storage = "SM";
  int index = -1;
  EXPECT_FALSE(list.NextToRead(storage, index, true));

  list.AddRecord("SM", 4);
  EXPECT_TRUE(list.NextToRead(storage, index, true));
  EXPECT_EQ(4, index);

  // With two unknown records, 4 and 6, one listing of the storage replaces two single reads.
  list.AddRecord("SM", 6);
  EXPECT_TRUE(list.NextToRead(storage, index, true));
  EXPECT_EQ(0, index);

  // A storage that was never read comes before the unknown records still left in SM.
  list.AddStorage("ME");
  EXPECT_TRUE(list.NextToRead(storage, index, true));
  EXPECT_EQ("ME", storage);
  EXPECT_EQ(0, index);
}

TEST_F(SmsList, HeldNotificationsMergeInsideAnUpdateBracket)
{
  list.BeginUpdate();
  VZelSMSRecord* r = list.AddRecord("SM", 1);
  r->SetText("hello");
  VZelSMSRecord* gone = list.AddRecord("SM", 2);
  EXPECT_TRUE(seen.empty());
  // The removal is reported at once and swallows the held addition of that record. The addition
  // and text change of the other one reach the listener as a single vzioAdd after EndUpdate.
  list.RemoveRecords("SM", 2);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(vzioRemove, seen[0].op);
  EXPECT_EQ(gone, seen[0].record);
  list.EndUpdate();
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(vzioAdd, seen[1].op);
  EXPECT_EQ(r, seen[1].record);
}

TEST_F(SmsList, WantedOperationsArePendingUntilDone)
{
  VZelSMSRecord* r = list.AddRecord("PC", 0);
  r->SetState(VZelSMSState_Unsent);
  r->SetKind(VZelSMSKind_Submit);
  r->SetAddress("+420603123456");
  // The write comes before the send, and NextWanted returns them in that order.
  r->AddWantedOperation(VZelSMSOperation_Write, "SM");
  r->AddWantedOperation(VZelSMSOperation_Send, "");
  EXPECT_TRUE(list.PendingSomeOperations());

  VZelSMSRecord* found = nullptr;
  std::string storage;
  bool isWrite = false;
  ASSERT_TRUE(list.NextWanted(found, storage, isWrite));
  EXPECT_EQ(r, found);
  EXPECT_EQ("SM", storage);
  EXPECT_TRUE(isWrite);

  // The PDU has to be built first, because FindPrepared matches on its text together with the
  // storage.
  ASSERT_TRUE(r->preparePDUpart());
  EXPECT_EQ(r, list.FindPrepared(r->GetPDUText(), "SM", true, true));
  EXPECT_EQ(nullptr, list.FindPrepared(r->GetPDUText(), "ME", true, true));

  // A finished write leaves nothing behind, while the send is found by its address and stays as
  // Sent. One operation thus remains, but it is no longer pending.
  r->doneWantedOperationByText("SM", VZelSMSOperation_Write, false, VZelSMSOperation_NoOp);
  r->doneWantedOperationByText(r->GetSendAddress(), VZelSMSOperation_Send, false, VZelSMSOperation_Sent);
  EXPECT_FALSE(list.PendingSomeOperations());
  EXPECT_EQ(1, r->WantedOperationCount());
  EXPECT_FALSE(list.NextWanted(found, storage, isWrite));
}

// Each call looks for the next index above the one passed in: 0 gives 3, 3 gives 5, and 5 gives
// false with -1. An unknown storage starts again at the first storage that has something to
// delete.
TEST_F(SmsList, NextToDeleteWalksTheDeletingRecordsByIndex)
{
  for (int i : {3, 5}) list.AddRecord("SM", i)->SetState(VZelSMSState_Deleting);
  list.AddRecord("ME", 2)->SetState(VZelSMSState_Deleting);
  std::string storage = "SM";
  int index = 0;
  ASSERT_TRUE(list.NextToDelete(storage, index));
  EXPECT_EQ(3, index);
  ASSERT_TRUE(list.NextToDelete(storage, index));
  EXPECT_EQ(5, index);
  EXPECT_FALSE(list.NextToDelete(storage, index));
  EXPECT_EQ(-1, index);
  storage = "XX";
  index = 0;
  ASSERT_TRUE(list.NextToDelete(storage, index));
  EXPECT_EQ("SM", storage);
  EXPECT_EQ(3, index);
}

TEST_F(SmsList, ServiceCentreListKeepsTheWholeNumber)
{
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("zel_smsc.ini").toStdString();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // list reads it.
  std::ofstream(file) << "+420 603 052 000 T-Mobile\r\n+12 345 678 Operator\r\n";
  auto* combo = new FakeScaChoice;
  list.SetSCAFile(file);
  EXPECT_EQ(file, list.SCAFile());
  list.SetSCACombo(combo);
  ASSERT_EQ(2, combo->ItemCount());
  EXPECT_EQ(-1, combo->Selected());

  // The number is found and returned without its spaces, and the name after it is not part of it.
  // Reloading the file keeps the selection.
  list.SelectSCA("+12 345 678", false);
  EXPECT_EQ(1, combo->Selected());
  EXPECT_EQ("+12345678", list.GetSelectedSCA());
  list.LoadSCAFile();
  EXPECT_EQ(1, combo->Selected());

  // A number that is not in the file becomes the edit text with nothing selected.
  list.SetSCA("+999");
  EXPECT_EQ(-1, combo->Selected());
  EXPECT_EQ("+999", list.GetSelectedSCA());

  // The combo's destructor makes the list forget it.
  delete combo;
  EXPECT_EQ(nullptr, list.SCACombo());
  EXPECT_EQ("", list.GetSelectedSCA());
}

TEST_F(SmsList, ListViewShowsStateTextColumnOnDemand)
{
  FakeDisplay view;
  list.SetListView(&view);
  EXPECT_EQ((std::vector<std::string>{"Id", "Stav", "Text"}), view.captions);
  // The widths add up to 380 of the client's 400. Hiding the state column sets it to 0 and gives
  // its 60 to the text, 260 + 60 = 320.
  EXPECT_EQ((std::vector<int>{60, 60, 260}), view.widths);
  EXPECT_TRUE(list.ShowSMSStateAsText());
  list.SetShowSMSStateAsText(false);
  EXPECT_FALSE(list.ShowSMSStateAsText());
  EXPECT_EQ((std::vector<int>{60, 0, 320}), view.widths);

  VZelSMSRecord* r = list.AddRecord("SM", 0);
  ASSERT_EQ(1u, view.lines.size());
  // Index 0 is shown as a question mark. The texts are Czech as long as no language is set.
  EXPECT_EQ((std::vector<std::string>{"SM: ?", "Zjišťuji...", ""}), list.LineTexts(r));
  r->SetState(VZelSMSState_Deleting);
  EXPECT_GT(view.updates, 0);
  list.RemoveRecords("SM", 0);
  EXPECT_TRUE(view.lines.empty());
}

TEST_F(SmsList, StateTextsComeFromTheLanguage)
{
  kxtest::TempSettings settings;
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("English");
  list.SetLanguage(&language);
  EXPECT_EQ("Sent", list.StateText(VZelSMSState_Sent));
  EXPECT_EQ("PDU read error", list.StateText(VZelSMSState_ReadFailed));
  // The list asks the language at each call, so the switch shows without another SetLanguage.
  language.SelectLanguageByName("Svenska");
  EXPECT_EQ("Raderas...", list.StateText(VZelSMSState_Deleting));
}

} // namespace
