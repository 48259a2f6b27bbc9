// Every value a user types or a file gives reaches the setting whole, or is refused where it is
// given: typed, it stays as typed, red and pending, and the search before a write names it; from a
// file, it keeps the value in force and is a load problem. No coding takes a leading part of a text,
// rounds a digit away or pulls a number to its limit.
#include "BindingTestSupport.h"

#include "model/VSVBA_TelNum.h"
#include "model/VSettingByte.h"
#include "model/VSettingWord.h"
#include "model/WordCodes.h"
#include "model/ui/ControlEvents.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingWordBindings.h"
#include "support/RefusedControls.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <optional>

using namespace kxtest;

namespace {

// A control kind as a page shows it: its edits, the setting's bytes, and its element.
struct Field {
  // The first edit is the one the typed test leaves and whose colour it checks. Empty when the
  // field is a combo box.
  std::vector<QLineEdit*> edits;  // the hours, minutes and seconds of a time; one edit otherwise
  QComboBox* combo = nullptr;
  // Reads the setting in the form the tables use: one raw character for a byte, decimal digits for
  // a word, the stored bytes for a text. B, S and Pdu build the matching expectation.
  std::function<std::string()> bytes;
  std::function<bool(IXmlElement*)> load;  // gives the binding the element and loads it
};

class GivenValuesTest : public BindingTest {
protected:
  QLineEdit* Edit() { return new QLineEdit(&window); }

  template <class Binding, class... Args> Field Byte(uint8_t value, Args... args)
  {
    auto& byte = root.Add(std::make_unique<VSettingByte>());
    byte.LoadValue(value);
    QLineEdit* edit = Edit();
    auto& b = byte.MakeDependant<Binding>(edit, args...);
    // byte and b are references, so capturing them by reference binds to the objects in the tree
    // and not to these locals. The lambdas stay good after the return as long as the root keeps
    // the setting.
    return {{edit}, nullptr, [&byte] { return std::string(1, char(byte.GetValue())); }, [&b](IXmlElement* e) {
              b.SetXmlNode(e);
              return b.LoadFromXml();
            }};
  }
  Field Credit()
  {
    auto& word = root.Add(std::make_unique<VSettingWord>());
    // The word counts tenths: 100 is shown as 10.00 and 12.30 is stored as 123. That is why 12.34,
    // which falls between 123 and 124, is refused.
    word.SetValue(100);
    QLineEdit* edit = Edit();
    const WordIntervalScale s = CreditLevelScale();
    auto& b = word.MakeDependant<VSettingWord2IntervalShrinked>(edit, s.suffix, s.decimals, s.editMin, s.editMax,
                                                                s.wordMin, s.wordMax);
    return {{edit}, nullptr, [&word] { return std::to_string(word.GetValue()); }, [&b](IXmlElement* e) {
              b.SetXmlNode(e);
              return b.LoadFromXml();
            }};
  }
  Field Delay()
  {
    auto& word = root.Add(std::make_unique<VSettingWord>());
    word.SetValue(16);
    // Edits go in the order hours, minutes, seconds, since the typed test fills them by index from
    // the parts of a row.
    std::vector<QLineEdit*> edits{Edit(), Edit(), Edit()};
    auto& b = word.MakeDependant<VSettingWord2LogTime>();
    b.AttachControl(edits[0]);
    b.AttachMinSecEdits(edits[1], edits[2]);
    return {edits, nullptr, [&word] { return std::to_string(word.GetValue()); }, [&b](IXmlElement* e) {
              b.SetXmlNode(e);
              return b.LoadFromXml();
            }};
  }
  Field DelayDaysHours()
  {
    auto& word = root.Add(std::make_unique<VSettingWord>());
    word.SetValue(LogTimeDHDefaultCode);
    std::vector<QLineEdit*> edits{Edit(), Edit()};
    auto& b = word.MakeDependant<VSettingWord2LogTimeDH>();
    b.AttachControl(edits[0]);
    b.AttachHoursEdit(edits[1]);
    return {edits, nullptr, [&word] { return std::to_string(word.GetValue()); }, [&b](IXmlElement* e) {
              b.SetXmlNode(e);
              return b.LoadFromXml();
            }};
  }
  template <class Setting, class Binding> Field Text(QComboBox* combo = nullptr)
  {
    auto& text = root.Add(std::make_unique<Setting>());
    QLineEdit* edit = combo ? nullptr : Edit();
    // A local pointer, so the load lambda captures it by value; a reference to it would dangle
    // once this function returns.
    Binding* b = nullptr;
    // The binding's constructor decides which control it gets. The choice must be made at compile
    // time, because the other branch would pass a control type that the constructor does not take.
    if constexpr (std::is_constructible_v<Binding, VSettingVarByteArray&, QComboBox*>) b = &text.template MakeDependant<Binding>(combo);
    else b = &text.template MakeDependant<Binding>(edit);
    return {edit ? std::vector<QLineEdit*>{edit} : std::vector<QLineEdit*>{}, combo,
            [&text] { return text.GetBytes(); }, [b](IXmlElement* e) {
              b->SetXmlNode(e);
              return b->LoadFromXml();
            }};
  }
  // Starting values of the byte kinds, the credit word and the delay differ from what their
  // accepted rows expect, so a text that is ignored cannot pass as taken. A kind that matches no
  // name here falls through to the editable combo box, which is how "centre" gets its field.
  Field Make(const std::string& kind)
  {
    if (kind == "byte") return Byte<VSettingByte2Interval>(20, std::string(" s"), 0, uint8_t(0), uint8_t(255));
    if (kind == "decimal") return Byte<VSettingByte2Interval>(20, std::string(" V"), 1, uint8_t(0), uint8_t(100));
    if (kind == "tenths") return Byte<VSettingByte2Tenths>(20, std::string());
    if (kind == "level") return Byte<VSettingByte2IntervalShrinked>(20, 0, 100, std::string(" %"), 0, uint8_t(0), uint8_t(200));
    if (kind == "bcd") return Byte<VSettingByte2IntervalBCD>(0x20, uint8_t(0), uint8_t(59));
    if (kind == "validity") return Byte<VSettingByte2ValidityPeriod>(169);
    if (kind == "word") return Credit();
    if (kind == "delay") return Delay();
    if (kind == "days") return DelayDaysHours();
    if (kind == "phone") return Text<VSVBA_TelNumPDU, VSVBA_TelNumPDU2TEdit>();
    auto* combo = new QComboBox(&window);
    // Rows type free text, and setEditText works on an editable combo box only.
    combo->setEditable(true);
    return Text<VSVBA_DakString, VSVBA2TComboBox_SCA>(combo);
  }
};

// The bytes of an inverted semi-octet phone address ended by its zero byte.
std::string Pdu(std::initializer_list<uint8_t> plain)
{
  // Takes the bytes as they read before inversion and inverts each, but not the closing zero. For
  // "123,145" the row gives 3 digits, 145 as 0x91, then the digits swapped in pairs and filled
  // with F: 21 F3. The result is FC 6E DE 0C 00.
  std::string bytes;
  for (uint8_t b : plain) bytes += char(~b);
  // The zero is added as a character; as a string literal it would count as the end and add
  // nothing.
  return bytes + '\0';
}

struct Given {
  const char* kind;
  const char* text;  // a time's edits parted by '|'
  std::optional<std::string> bytes;  // none: refused
};

const std::string kRefused = "refused";
std::string Shown(const std::optional<std::string>& bytes) { return bytes ? *bytes : kRefused; }

std::vector<std::string> Parts(const std::string& text)
{
  // Empty parts are kept and a text without a bar gives one part, so the count equals the bars
  // plus one: "0|5|0" gives "0", "5" and "0".
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t bar; (bar = text.find('|', from)) != std::string::npos; from = bar + 1) parts.push_back(text.substr(from, bar - from));
  parts.push_back(text.substr(from));
  return parts;
}

const std::string k420 = "+420602909909";
const std::optional<std::string> kNo;
std::optional<std::string> B(uint8_t b) { return std::string(1, char(b)); }
std::optional<std::string> S(std::string s) { return s; }

// Typed into a page's control.
const std::vector<Given> kTyped = {
    {"byte", "12 s", B(12)},       {"byte", "12s", B(12)},      {"byte", " 12 ", B(12)},     {"byte", "12.0", B(12)},
    {"byte", "1a5", kNo},          {"byte", "12,5", kNo},       {"byte", "1.2.0", kNo},      {"byte", "12 min", kNo},
    {"byte", "300", kNo},          {"byte", "0x10", kNo},       {"decimal", "2,5", B(25)},   {"decimal", "2.50 V", B(25)},
    {"decimal", "2.55", kNo},      {"decimal", "2,5,0", kNo},   {"tenths", "1a5", kNo},      {"tenths", "2,5", B(25)},
    {"tenths", "1.00", B(10)},     {"tenths", "1.05", kNo},     {"tenths", "0x5", B(50)},    {"tenths", "25.6", kNo},
    {"level", "50 %", B(100)},     {"level", "50%", B(100)},    {"level", "5a", kNo},        {"level", "50,5", kNo},
    {"bcd", "45", B(0x45)},        {"bcd", "4,5", kNo},         {"bcd", "4x", kNo},          {"word", "12.30", S("123")},
    {"word", "120", S("1200")},    {"word", "12.34", kNo},      {"word", "1a", kNo},         {"validity", "5t", B(197)},
    {"validity", "40", kNo},       {"validity", "1x", kNo},     {"delay", "0|5|0", S("12001")},
    {"delay", "0|0|1.2", S("192")}, {"delay", "1|00|00.0", S("9011")}, {"delay", "0|999|0", kNo},
    {"delay", "0|0|1.25", kNo},    {"delay", "0|1a|0", kNo},    {"delay", "1|-5|0", kNo},    {"days", "1|0", S("13509")},
    {"days", "38|21", kNo},         {"days", "1|2x", kNo},
    {"centre", "+420 602 909 909", S(k420)},        {"centre", "00420602909909", S(k420)},
    {"centre", "+420-602-909-909 \"Operator\"", S(k420)}, {"centre", "+420 (602) 909 909", S(k420)},
    {"centre", "+420 602/909.909", S(k420)},        {"centre", "+12345678901234567890", S("+12345678901234567890")},
    {"centre", "+123456789012345678901", kNo},      {"centre", "+420 602 12a 345", kNo},
    {"centre", "123456789012345678901234567890", kNo},
    {"phone", "123,145", S(Pdu({3, 0x91, 0x21, 0xF3}))}, {"phone", "0042 12", S(Pdu({4, 0x91, 0x24, 0x21}))},
    {"phone", "123,-1", kNo},      {"phone", "123,1.5", kNo},   {"phone", "123, 145", kNo},  {"phone", "123,256", kNo},
    {"phone", "123456789012345678901", kNo},
};

// Held in a configuration file's element.
const std::vector<Given> kFromFile = {
    {"byte", "12 s", B(12)},       {"byte", "1a5", kNo},        {"byte", "12,5", kNo},       {"decimal", "2.5 V", B(25)},
    {"decimal", "2.55", kNo},      {"tenths", "1a5", kNo},      {"tenths", "2.5", B(25)},    {"level", "50 %", B(100)},
    {"level", "50.5", kNo},        {"bcd", "4,5", kNo},         {"word", "12.30", S("123")}, {"word", "12.34", kNo},
    {"validity", "5w", B(197)},    {"validity", "2", B(168)},   {"validity", "40D", kNo},    {"validity", "40", kNo},
    {"validity", "1D 6h", kNo},    {"delay", "0:05:00.0", S("12001")}, {"delay", "0:999:0", kNo},
    {"delay", "0:0:1.25", kNo},    {"days", "1 0", S("13509")}, {"days", "1 0x", kNo},       {"days", "38 21", kNo},
    {"phone", "123,145", S(Pdu({3, 0x91, 0x21, 0xF3}))},      {"phone", "123,-1", kNo},    {"phone", "123,+1", kNo},
    {"centre", "+420 (602) 909 909", S(k420)},      {"centre", "+420 602 12a 345", kNo},
};

} // namespace

TEST_F(GivenValuesTest, ATypedTextIsTakenWholeOrStaysRefused)
{
  Show();
  for (const Given& g : kTyped) {
    SCOPED_TRACE(std::string(g.kind) + " \"" + g.text + "\"");
    Field f = Make(g.kind);
    root.RequestAccept();
    const std::string before = f.bytes();
    const std::vector<std::string> parts = Parts(g.text);
    if (f.combo) {
      f.combo->setEditText(QString::fromUtf8(g.text));
      ControlEvents::Of(f.combo).Exit();
    } else {
      // Stops the test before the loop could index past the edits when a row has the wrong number
      // of parts.
      ASSERT_EQ(parts.size(), f.edits.size());
      for (size_t i = 0; i < parts.size(); ++i) f.edits[i]->setText(QString::fromUtf8(parts[i]));
      // All parts are written before the one Exit, so a time is judged as a whole.
      ControlEvents::Of(f.edits[0]).Exit();
    }
    svc.window.boxes.clear();
    const std::vector<QWidget*> refused = RefusedControls(root);
    // One comparison covers both outcomes. For "300" the search names the edit, so none is
    // compared with the row's none; for "12 s" it names nothing and the byte 12 is compared. A
    // text wrongly taken or wrongly refused fails either way.
    EXPECT_EQ(refused.empty() ? std::optional<std::string>(f.bytes()) : kNo, g.bytes)
        << Shown(g.bytes) << " / " << f.bytes();
    if (g.bytes) continue;
    // Refused: the value in force holds and the text stays as typed, red.
    EXPECT_EQ(f.bytes(), before);
    if (f.combo) {
      EXPECT_EQ(f.combo->currentText().toStdString(), g.text);
    } else {
      for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(f.edits[i]->text().toStdString(), parts[i]);
      // The first edit turns red even when the fault is in another one, as in "0|1a|0".
      EXPECT_EQ(FontColour(f.edits[0]), kRed);
    }
    // Rows share one root and their fields stay in it. Without the revert this refused edit would
    // still be named by the next row's search and make a good text look refused.
    root.RequestRevert();
  }
}

TEST_F(GivenValuesTest, AFileTextIsTakenWholeOrIsALoadProblem)
{
  for (const Given& g : kFromFile) {
    SCOPED_TRACE(std::string(g.kind) + " \"" + g.text + "\"");
    Field f = Make(g.kind);
    root.RequestAccept();
    const std::string before = f.bytes();
    TextElement element(g.text);
    std::vector<TLoadProblem> problems;
    bool loaded = false;
    {
      // Problems are gathered while the scope lives, so it closes before the list is read.
      LoadProblemScope scope(problems);
      loaded = f.load(&element);
    }
    // A false return or a reported problem is each enough to count as refused.
    const bool taken = loaded && problems.empty();
    EXPECT_EQ(taken ? std::optional<std::string>(f.bytes()) : kNo, g.bytes) << Shown(g.bytes) << " / " << f.bytes();
    if (g.bytes) continue;
    EXPECT_EQ(f.bytes(), before);
    // Exactly one problem per refused element, even for a time such as "0:999:0" that is spread
    // over three edits.
    EXPECT_EQ(problems.size(), 1u);
  }
}
