/*
 * Builds one digital input, one digital output, one counter and one event sender by hand, places
 * them in a configuration image behind the user table, and checks their bytes, edits and list
 * buttons. In Channels the root owns the values, screen bindings hang on them as dependants, and
 * their image halves go into a channel's record or its group of texts. A test changes a setting,
 * has the root accept it and calls Layout before it reads spans; for the other direction it shows
 * bytes and calls Interpret. Fake windows stand in for the shared phone and user lists where only
 * the row's buttons matter.
 */
#include "OlderListsFixture.h"
#include "support/DebugNoteCounter.h"
#include "lists/ui/IListWindow.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormPhoneList.h"
#include "lists/ui/TFormUserList.h"
#include "lists/ui/VOneCounter.h"
#include "lists/ui/VOneDigInput.h"
#include "lists/ui/VOneDigOutput.h"
#include "lists/ui/VOneSendEvent.h"
#include "model/VESGroups.h"
#include "model/ValueCodings.h"
#include "model/ui/BindingTestSupport.h"
#include "model/VSettingWord.h"
#include "model/ui/ControlEvents.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingWordBindings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace {

using namespace kxtest;

// A shared list window that only remembers what it was asked to show.
struct FakeListWindow : IListWindow {
  bool Shows(const VSetting* list) const override { return list == shown; }
  // Hands the window over: the previous holder hears false before the new one hears true, so two
  // buttons of a row are not left down together. onOpen must hold a function, because it is called
  // without a test.
  void Open(VSetting* list, std::function<void(bool)> onOpen) override
  {
    if (callback) callback(false);
    // Set before the new callback runs, so a callback that asks Shows already gets the new list.
    shown = list;
    callback = std::move(onOpen);
    callback(true);
  }
  // Lets go of the list as a closing window would: the holder hears false once, and clearing the
  // callback keeps a later Open or Close from telling it again.
  void Close()
  {
    if (callback) callback(false);
    callback = nullptr;
    shown = nullptr;
  }
  const VSetting* shown = nullptr;
  std::function<void(bool)> callback;
};

// The windows member holds the addresses of the two fakes beside it, so this object has to stay
// where it was built for as long as a row uses it.
struct WindowsInstalled {
  FakeListWindow phones, users;
  ListWindows windows{&phones, &users};
};

// One input (texts in an addressed group, record: number, address word, flag byte, two delays), one
// output (log-time pulse), one counter, one event sender, on top of the user table and its events.
struct Channels {
  // Builds in order of need: the settings, then their bindings, then the four channel objects that
  // take pointers to both, and last the byte layout of the records. The flags and the sender's
  // byte are references, so they are bound in the initialiser list.
  explicit Channels(VSettingTop& root)
      : lists(root), inFlag(root.Add(std::make_unique<VSettingByte>(&root))),
        outFlag(root.Add(std::make_unique<VSettingByte>(&root))),
        counterFlag(root.Add(std::make_unique<VSettingByte>(&root))),
        sendByte(root.Add(std::make_unique<VSettingByte>(&root)))
  {
    for (auto*& t : inTexts) t = &root.Add(std::make_unique<VSVBA_DakString>(&root));
    for (auto*& w : outWords) w = &root.Add(std::make_unique<VSVBA_DakString>(&root));
    counterText = &root.Add(std::make_unique<VSVBA_DakString>(&root));
    for (auto*& d : delays) {
      d = &root.Add(std::make_unique<VSettingWord>(&root));
      // A delay other than EmptyDelay is enough to keep the input in the image, so both have to
      // start here for the input to count as empty.
      d->SetValue(VOneDigInput::EmptyDelay);
    }
    pulseWord = &root.Add(std::make_unique<VSettingWord>(&root));
    // The raw word 16 is what the seconds edit shows as 0.1; with it and no words the output still
    // takes no room.
    pulseWord->SetValue(16);
    pulse = &pulseWord->MakeDependant<VSettingWord2LogTime>();
    sendBits = &sendByte.MakeDependant<VSettingBitByte>();
    check0 = &inFlag.MakeDependant<VSettingBitByte>();
    inCheck = &check0->GetBit(0)->MakeDependant<VSettingBit2Check>(nullptr, BitCheckTexts{});
    for (size_t i = 0; i < 2; ++i) delayBindings[i] = &delays[i]->MakeDependant<VSettingWord2LogTime>();

    VOneDigInputParams ip;
    ip.number = 0;
    ip.reservedWords = &reserved;
    ip.addressed = &inTextsGroup;
    ip.phoneList = &lists.phones;
    for (size_t i = 0; i < 6; ++i) ip.texts[i] = inTexts[i];
    ip.flagByte = &inFlag;
    ip.checks[0] = inCheck;
    ip.groupName = "DigIn1";
    ip.usersLH = &lists.lh;
    ip.usersHL = &lists.hl;
    ip.delayBindings = delayBindings;
    ip.delayWords = delays;
    input = std::make_unique<VOneDigInput>(ip);

    VOneDigOutputParams op;
    op.number = 0;
    op.addressed = &outWordsGroup;
    for (size_t i = 0; i < 4; ++i) op.words[i] = outWords[i];
    op.flagByte = &outFlag;
    op.groupName = "DigOut1";
    op.pulse = pulse;
    output = std::make_unique<VOneDigOutput>(op);

    VOneCounterParams cp;
    cp.number = 0;
    cp.addressed = &counterGroup;
    cp.texts[0] = counterText;
    cp.flagByte = &counterFlag;
    cp.groupName = "Counter1";
    counter = std::make_unique<VOneCounter>(cp);

    VOneSendEventParams sp;
    sp.code = 0x2A;
    sp.nameKey = "EvPower";
    sp.defaultName = "Výpadek napájení";
    sp.hintKey = "HintEvPower";
    sp.bits = sendBits;
    sp.groupName = "Send2A";
    sendEvent = std::make_unique<VOneSendEvent>(sp);

    // records
    input->addSubSetting(&inNumber);
    // The order of these calls is the byte order of the record: number, text address, flag, then
    // the two delay words, 1 + 2 + 1 + 2 + 2 = 8 bytes. The record holds just the address; the
    // texts themselves lie in another region.
    input->addSubSetting(inTextsGroup.GetAddressSetting());
    input->addSubSetting(inFlag.GetEep());
    input->addSubSetting(delays[0]->GetEep());
    input->addSubSetting(delays[1]->GetEep());
    // Index order is the order in the image. Once the input is written, an empty text still takes
    // its closing zero, so the later ones keep their place.
    for (auto* t : inTexts) inTextsGroup.addSubSetting(t->GetEep());
    output->addSubSetting(&outNumber);
    output->addSubSetting(outWordsGroup.GetAddressSetting());
    output->addSubSetting(outFlag.GetEep());
    output->addSubSetting(pulseWord->GetEep());
    for (auto* w : outWords) outWordsGroup.addSubSetting(w->GetEep());
    counter->addSubSetting(&counterNumber);
    counter->addSubSetting(counterGroup.GetAddressSetting());
    counter->addSubSetting(counterFlag.GetEep());
    counterGroup.addSubSetting(counterText->GetEep());
    sendEvent->addSubSetting(sendByte.GetEep());
    // Inputs, outputs and counters are each closed by their own 0xFF, which cannot be mistaken for
    // a record here, as the records start with the number 0. The event sender is one bare byte
    // without an end.
    table.addSubSetting(input.get());
    table.addSubSetting(&inEnd);
    table.addSubSetting(output.get());
    table.addSubSetting(&outEnd);
    table.addSubSetting(counter.get());
    table.addSubSetting(&counterEnd);
    table.addSubSetting(sendEvent.get());
    texts.addSubSetting(&inTextsGroup);
    texts.addSubSetting(&outWordsGroup);
    texts.addSubSetting(&counterGroup);
  }
  // The order counts: first the lists' parts, then the channel table, then the texts. The byte
  // strings in the tests below are written for it. The image is given the addresses of members, so
  // this object must not move or go away while the image is in use.
  void Place(VConfigByteArray& image)
  {
    lists.Place(image);
    image.Root().addSubSetting(&table);
    image.Root().addSubSetting(&texts);
  }

  ListsConfig lists;
  VSettingByte& inFlag;
  VSettingByte& outFlag;
  VSettingByte& counterFlag;
  VSettingByte& sendByte;
  // Handed to the input by address, so it has to be a member and not a local of the constructor.
  std::vector<std::string> reserved{"DIN"};
  std::array<VSettingVarByteArray*, 6> inTexts{};
  std::array<VSettingVarByteArray*, 4> outWords{};
  VSettingVarByteArray* counterText = nullptr;
  std::array<VSettingWord*, 2> delays{};
  std::array<VSettingWord2TEdit*, 2> delayBindings{};
  VSettingWord* pulseWord = nullptr;
  VSettingWord2LogTime* pulse = nullptr;
  VSettingBitByte* check0 = nullptr;
  VSettingBit2Check* inCheck = nullptr;
  VSettingBitByte* sendBits = nullptr;
  // Each group plays two parts: its body is the run of texts, and its address setting is the word
  // in the channel's record that points to that body.
  VESGDakGroup inTextsGroup{"DigIn1Texts"}, outWordsGroup{"DigOut1Words"}, counterGroup{"Counter1Texts"};
  VESFixedByte inNumber{0}, outNumber{0}, counterNumber{0};
  VESFixedByte inEnd{0xFF}, outEnd{0xFF}, counterEnd{0xFF};
  std::unique_ptr<VOneDigInput> input;
  std::unique_ptr<VOneDigOutput> output;
  std::unique_ptr<VOneCounter> counter;
  std::unique_ptr<VOneSendEvent> sendEvent;
  VEepSettingGroup table{"channels"};
  VEepSettingGroup texts{"channelTexts"};
};

// ListsRig is a base, so root and image already exist when ch is built from root.
struct ChannelGroupTest : ::testing::Test, ListsRig {
  Channels ch{root};
  ChannelGroupTest()
  {
    ch.Place(image);
    // Accepts the starting delays and pulse set by Channels before a test changes anything.
    root.RequestAccept();
  }
  void Set(VSettingVarByteArray* text, const std::string& value)
  {
    text->SetValue(value);
    root.RequestAccept();
  }
};

TEST_F(ChannelGroupTest, EmptyChannelsTakeNoRoom)
{
  const std::string empty = Layout();
  // the three channel-table ends and the sender's byte; no texts
  EXPECT_EQ(SpanOf(image, &ch.table).hex, "ff ff ff 00");
  EXPECT_EQ(SpanOf(image, &ch.texts).hex, "");
  // Text 4 alone does not make the input worth a record, so the layout must stay the empty one;
  // text 1 below does.
  Set(ch.inTexts[3], "only text 4");
  EXPECT_EQ(Layout(), empty);
  Set(ch.inTexts[0], "A");
  Layout();
  // record: number 0, the texts' address, flag, two delays; then the table's ends as before
  const Span texts = SpanOf(image, &ch.inTextsGroup);
  // Words are stored low byte first, so the empty delay 16 appears as 10 00.
  const std::string record{0, char(texts.at), char(texts.at >> 8), 0, 0x10, 0, 0x10, 0};
  EXPECT_EQ(SpanOf(image, ch.input.get()).hex, Hex(record));
  EXPECT_EQ(SpanOf(image, &ch.table).hex, Hex(record) + " ff ff ff 00");
  // the input's six texts lead the texts' region, the other channels' groups staying out
  EXPECT_EQ(texts.hex, Hex(std::string("A\0\0\0only text 4\0\0\0", 18)));
  EXPECT_EQ(texts.at, SpanOf(image, &ch.texts).at);
  EXPECT_EQ(SpanOf(image, &ch.texts).hex, texts.hex);
  // 17 is one above the empty delay, the smallest step that makes it count.
  ch.delays[1]->SetValue(17);
  Set(ch.inTexts[0], "");
  EXPECT_NE(Layout(), empty);  // a delay alone keeps the input
  EXPECT_TRUE(svc.window.boxes.empty());
}

TEST_F(ChannelGroupTest, InputTextsFoldAccentsAndDropReservedWords)
{
  // The literal is split because the e after C8 would otherwise be read as another hex digit. The
  // reserved word is DIN, so the match ignores case: din goes, the accented letter becomes C, and
  // Cep is left.
  Set(ch.inTexts[0], "din\xC8" "ep");  // cp1250 "Č"
  EXPECT_EQ(ch.inTexts[0]->GetBytes(), "Cep");
  Set(ch.inTexts[3], "\xC8" "ep");  // text 4 stays as typed
  EXPECT_EQ(ch.inTexts[3]->GetBytes(), "\xC8" "ep");
}

TEST_F(ChannelGroupTest, OutputWordsKeepLettersDigitsAndUnderscore)
{
  QWidget form;
  auto* edit = new QLineEdit(&form);
  VOneDigOutputControls c;
  c.words[0] = edit;
  ch.output->AttachControls(c);
  const std::string before = ch.outWords[0]->GetBytes();
  // A blank has no place in a command word: the text stays as typed and is not taken, never "Zaba_1x".
  edit->setText(QString::fromUtf8("Žába_1 x"));
  // Typed text is checked and taken on leaving the edit, so an Exit has to follow setText.
  ControlEvents::Of(edit).Exit();
  EXPECT_EQ(ch.outWords[0]->GetBytes(), before);
  EXPECT_EQ(edit->text(), QString::fromUtf8("Žába_1 x"));
  // Letters with marks become their plain ones.
  edit->setText(QString::fromUtf8("Žába_1x"));
  ControlEvents::Of(edit).Exit();
  EXPECT_EQ(ch.outWords[0]->GetBytes(), "Zaba_1x");
  EXPECT_EQ(edit->text().toStdString(), "Zaba_1x");

  ch.outWords[1]->SetValue("AB");
  ch.outWords[2]->SetValue("ABC");
  root.RequestAccept();
  // AB begins ABC, so the accept has to change at least one of them. Finding a word at position 0
  // means the other starts with it; both directions are tried, as neither word may begin the
  // other.
  const std::string a = ch.outWords[1]->GetBytes(), b = ch.outWords[2]->GetBytes();
  EXPECT_FALSE(b.rfind(a, 0) == 0 || a.rfind(b, 0) == 0) << a << " / " << b;
}

// A row's minutes and seconds edits go to the input's two delays and the output's pulse, each its own.
TEST_F(ChannelGroupTest, DelayAndPulseEditsBindTheirOwnWords)
{
  QWidget form;
  // Hours, minutes and seconds of the input's two delays, then of the output's pulse.
  std::array<QLineEdit*, 9> e{};
  for (auto*& edit : e) edit = new QLineEdit(&form);
  // The edits run in threes: 0 to 2 for the first delay, 3 to 5 for the second, 6 to 8 for the
  // pulse. Minutes and seconds are attached here, the hours through the controls below.
  ch.input->AttachDelayEdits(e[1], e[2], e[4], e[5]);
  ch.output->AttachPulseEdits(e[7], e[8]);
  VOneDigInputControls in;
  in.delays = {e[0], e[3]};
  ch.input->AttachControls(in);
  VOneDigOutputControls out;
  out.pulse = e[6];
  ch.output->AttachControls(out);
  ch.delays[1]->SetValue(0x2580);  // one minute
  root.RequestAccept();
  // Both values shown fit 160 units a second: 16 / 160 is 0.1 s, and 0x2580 is 9600, which is 60 *
  // 160.
  EXPECT_EQ(e[2]->text(), "0.1");
  EXPECT_EQ(e[4]->text(), "1");
  EXPECT_EQ(e[5]->text(), "00.0");
  EXPECT_EQ(e[8]->text(), "0.1");
  // No Exit or accept follows, so the change of text has to reach the words by itself. The second
  // delay is not edited and must keep its minute, which shows that the rows do not cross.
  e[2]->setText("2");
  e[7]->setText("1");
  e[8]->setText("0");
  bool error = false;
  EXPECT_EQ(ch.delays[0]->GetValue(), EncodeLogTime("0", "0", "2", error));
  EXPECT_EQ(ch.delays[1]->GetValue(), 0x2580);
  EXPECT_EQ(ch.pulseWord->GetValue(), 0x2580);
}

TEST_F(ChannelGroupTest, SendEventShowsItsCodeAndName)
{
  QWidget form;
  VOneSendEventControls c;
  c.code = new QLabel(&form);
  c.name = new QLabel(&form);
  for (auto*& box : c.checks) box = new QCheckBox(&form);
  ch.sendEvent->AttachControls(c);
  EXPECT_EQ(c.code->text().toStdString(), "2A");
  EXPECT_EQ(c.name->text(), QString::fromUtf8("Výpadek napájení"));
  static_cast<QCheckBox*>(c.checks[2])->click();
  root.RequestAccept();
  // The third box is bit 2, so the byte becomes 1 << 2 = 4.
  EXPECT_EQ(ch.sendByte.GetValue(), 4);
}

TEST_F(ChannelGroupTest, SendEventBitsHaveXmlElementsT1ToT8)
{
  auto doc = VZelXmlNode::CreateDocument("Event");
  XmlNodeElement element(*doc);
  VOneSendEventParams sp;
  sp.code = 1;
  sp.bits = &ch.sendByte.MakeDependant<VSettingBitByte>();
  sp.xml = &element;
  // The constructor itself makes the eight child elements, so they can be counted before any pass
  // has run.
  VOneSendEvent event(sp);
  ASSERT_EQ(element.ChildCount(), 8);
  EXPECT_EQ(element.Child(7)->UpperName(), "T8");
  // 0x02 has just bit 1 set, so T2, the child at index 1, is saved as True and T1 as False.
  ch.sendByte.LoadValue(0x02);
  root.RequestAccept();
  root.DoPass(spSaveToXml);
  EXPECT_EQ(element.Child(1)->GetText(), "True");
  EXPECT_EQ(element.Child(0)->GetText(), "False");
}

TEST_F(ChannelGroupTest, MissingInputRecordClearsTheInput)
{
  Set(ch.inTexts[0], "Door");
  Set(ch.inTexts[3], "kept");
  ch.inFlag.LoadValue(5);
  ch.lists.phones.SetItem(0, "123");
  root.RequestAccept();
  // an image without any channel record
  // (the device's memory goes on after the configuration)
  ShowBytes(image, "0d 00 0e 00 0f 00 10 00 11 00 12 00 ff 00 ff ff ff ff ff ff ff ff 00 00 00");
  // Six pointer words take 12 bytes, then come the event end, the phone list's 00 at 0x0d, the
  // user records and four pools as ff at 0x0e to 0x12, three channel ends and the sender's 00: 12
  // + 1 + 1 + 5 + 3 + 1 = 23. The last two zeros must stay unread.
  ASSERT_EQ(image.Interpret(), 23);
  EXPECT_EQ(ch.inTexts[0]->GetBytes(), "");
  // Text 4 survives the missing record, in line with its not counting when the input is judged
  // empty.
  EXPECT_EQ(ch.inTexts[3]->GetBytes(), "kept");
  EXPECT_EQ(ch.inFlag.GetValue(), 0);
  EXPECT_EQ(ch.lists.phones.GetEep()->GetAddrWord()->GetAddress(), 0);
  EXPECT_TRUE(ch.lists.phones.Entries().empty());
}

TEST_F(ChannelGroupTest, AbsentPhoneListAddressReadsEmpty)
{
  // the phone list word at 0: no list, the input record missing gives it address 0
  ch.lists.phones.GetEep()->AbsentWhenEmpty = true;
  ch.lists.phones.SetItem(0, "1");
  ShowBytes(image, "00 00 0d 00 0e 00 0f 00 10 00 11 00 ff ff ff ff ff ff ff ff ff 00 00 00");
  // One byte fewer than in the test above: the first pointer is 0 and the phone list has no byte
  // of its own, so 12 + 1 + 5 + 3 + 1 = 22.
  ASSERT_EQ(image.Interpret(), 22);
  EXPECT_TRUE(ch.lists.phones.Entries().empty());
  EXPECT_EQ(ch.lists.phones.GetEep()->GetAddrWord()->GetAddress(), 0);
}

TEST_F(ChannelGroupTest, InputRowButtonsOpenTheirListWindows)
{
  WindowsInstalled windows;
  QWidget form;
  auto* row = new QHBoxLayout(&form);
  VOneDigInputControls c;
  c.windows = &windows.windows;
  c.number = new QLabel(&form);
  c.texts[0] = new QLineEdit(&form);
  c.phones = new QPushButton("Tel", &form);
  c.usersLH = new QPushButton("L->H", &form);
  c.usersHL = new QPushButton("H->L", &form);
  c.checks[0] = new QCheckBox(&form);
  for (QWidget* w : std::initializer_list<QWidget*>{c.number, c.texts[0], c.checks[0], c.phones, c.usersLH, c.usersHL})
    row->addWidget(w);
  Set(ch.inTexts[0], "Door");
  ch.input->AttachControls(c);
  // Channel numbers count from 0 inside and are shown from 1, here and in the tooltip.
  EXPECT_EQ(c.number->text().toStdString(), "1");
  EXPECT_EQ(c.texts[0]->text().toStdString(), "Door");
  EXPECT_EQ(c.usersHL->toolTip(), QString::fromUtf8("Uživatelé pro přechod H->L digitálního vstupu 1"));

  c.usersLH->click();
  EXPECT_EQ(windows.users.shown, &ch.lists.lh);
  EXPECT_TRUE(c.usersLH->isChecked());
  form.show();
  KeepForReview(form.grab().toImage(), "input-row-lh-open.png");
  c.usersHL->click();  // the window takes the other list: the first button comes up
  EXPECT_FALSE(c.usersLH->isChecked());
  EXPECT_TRUE(c.usersHL->isChecked());
  c.phones->click();
  EXPECT_EQ(windows.phones.shown, &ch.lists.phones);

  // binding the row to other buttons releases the old ones and presses the new one
  auto* other = new QPushButton(&form);
  // The copy keeps the other controls, so just the phone button changes hands. The phone window
  // still shows this row's list, so the new button has to go down without a click.
  VOneDigInputControls c2 = c;
  c2.phones = other;
  ch.input->AttachControls(c2);
  EXPECT_TRUE(other->isChecked());
  EXPECT_FALSE(c.phones->isChecked());
  c.phones->click();  // no longer the row's button
  // The release must reach the button the row has now, not the one whose click opened the window.
  windows.phones.Close();
  EXPECT_FALSE(other->isChecked());
  EXPECT_EQ(windows.phones.shown, nullptr);

  ch.input->SetEnabled(false);
  EXPECT_FALSE(c.number->isEnabled());
  EXPECT_FALSE(c.texts[0]->isEnabled());
  EXPECT_FALSE(c.checks[0]->isEnabled());
  EXPECT_FALSE(other->isEnabled());
}

// The shared dialogs keep a row's button down while they show its list and release it as they let go.
TEST_F(ChannelGroupTest, InputRowButtonsStayDownWhileTheDialogsShowTheirLists)
{
  ListWindows windows;
  ListDialogs dialogs;
  // Puts the real dialogs behind the same ListWindows struct that carried the fakes above, so the
  // row is attached in the same way.
  dialogs.Lend(windows);
  QWidget form;
  VOneDigInputControls c;
  c.windows = &windows;
  c.phones = new QPushButton("Tel", &form);
  c.usersLH = new QPushButton("L->H", &form);
  c.usersHL = new QPushButton("H->L", &form);
  ch.input->AttachControls(c);
  c.phones->click();
  EXPECT_TRUE(dialogs.PhoneList->isVisible());
  EXPECT_TRUE(dialogs.PhoneList->Shows(&ch.lists.phones));
  EXPECT_TRUE(c.phones->isChecked());
  dialogs.PhoneList->close();
  EXPECT_FALSE(c.phones->isChecked());

  c.usersLH->click();
  EXPECT_TRUE(dialogs.UserList->Shows(&ch.lists.lh));
  EXPECT_TRUE(c.usersLH->isChecked());
  // One user dialog serves both lists, so showing the second one has to release the first button.
  c.usersHL->click();
  EXPECT_FALSE(c.usersLH->isChecked());
  EXPECT_TRUE(c.usersHL->isChecked());
  EXPECT_TRUE(dialogs.UserList->Shows(&ch.lists.hl));
  dialogs.UserList->close();
  EXPECT_FALSE(c.usersHL->isChecked());
}

TEST_F(ChannelGroupTest, UnknownPulseKindIsWrittenAndKept)
{
  DebugNoteCounter notes;
  VSettingByte byte;
  // An interval binding in place of a log time gives the output a pulse whose emptiness it cannot
  // judge.
  auto& plain = byte.MakeDependant<VSettingByte2Interval2>(nullptr, 0, 255);
  VOneDigOutputParams op;
  op.pulse = &plain;
  VOneDigOutput out(op);
  EXPECT_FALSE(out.IsEmpty(image));
  int position = 0;
  out.Read(image, position, 0);
  // In order, the notes say "don't know, so rather write it" and "don't know, so leave it". In
  // doubt the output counts as not empty, so that its record is not dropped.
  EXPECT_EQ(notes.notes, (std::vector<std::string>{"nevim tak radsi zapisuji", "nevim tak necham"}));
}

// The user table, two events and the four channel groups go through the image and XML unchanged.
TEST_F(ChannelGroupTest, ConfigurationRoundTrips)
{
  for (int i = 0; i < 3; ++i) ch.lists.table.AddUser();
  ch.lists.lh.AddMember(1);
  ch.lists.hl.AddMember(2);
  // Member 2 stands before 0, so a list sorted while being read would lay out differently at the
  // end.
  ch.lists.hl.AddMember(0);
  Set(ch.inTexts[0], "Door");
  Set(ch.inTexts[1], "open");
  Set(ch.outWords[0], "Pump");
  Set(ch.outWords[1], "ON");
  Set(ch.counterText, "Water");
  ch.sendByte.LoadValue(0x81);
  ch.delays[0]->SetValue(40);
  root.RequestAccept();
  const std::string hex = Layout();

  ListsRig again;
  // The second rig starts with empty settings, so the values checked below can come only from the
  // bytes shown to it.
  Channels back(again.root);
  back.Place(again.image);
  again.root.RequestAccept();
  ShowBytes(again.image, hex);
  // A layout of n bytes prints as 3n - 1 characters, two digits each and blanks between, so this
  // is n: the reader has to consume the whole image.
  ASSERT_EQ(again.image.Interpret(), int(hex.size() + 1) / 3);
  EXPECT_EQ(back.inTexts[1]->GetBytes(), "open");
  EXPECT_EQ(back.sendByte.GetValue(), 0x81);
  EXPECT_EQ(back.delays[0]->GetValue(), 40);
  EXPECT_EQ(again.Layout(), hex);
  EXPECT_TRUE(again.svc.window.boxes.empty());
}

} // namespace
