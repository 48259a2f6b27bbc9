/*
 * Checks the rules that clean or reshape the text of string settings. A rule hangs under the
 * string it guards, or beside the strings when it handles a whole list, and takes effect when the
 * tree is accepted, refreshed or loaded from XML. Character rules fold or remove letters; rules
 * over several strings keep one text from being the beginning of another, or warn of equal ones.
 * Loading has its own table of cases, since there a change is also reported against the element
 * the text came from, and a character the rule would remove refuses the whole text.
 */
#include "FakeServices.h"
#include "foundation/Utf8Text.h"
#include "model/TextConstraints.h"
#include "model/XmlElement.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

class TextConstraintsTest : public ::testing::Test {
protected:
  TextConstraintsTest() { svc.controller.root = &root; }
  template <class T = VSVBA_DakString> T& NewString(const std::string& value)
  {
    auto& s = root.Add(std::make_unique<T>());
    // The value is set before the caller attaches a rule, so the rule first meets the text in the
    // next pass.
    s.SetValue(value);
    return s;
  }
  kxtest::FakeServices svc;
  VSettingTop root;
};

TEST_F(TextConstraintsTest, FoldTable)
{
  // The codes are those of code page 1250: 0x8A is Š, 0xC8 is Č, 0xA0 the no-break space, 0xD7 the
  // multiplication sign. Plain ASCII passes unchanged.
  EXPECT_EQ(AsciiFold(0x8A), 'S');
  EXPECT_EQ(AsciiFold(0x9A), 's');
  EXPECT_EQ(AsciiFold(0xC8), 'C');
  EXPECT_EQ(AsciiFold(0xE8), 'c');
  EXPECT_EQ(AsciiFold(0xD8), 'R');
  EXPECT_EQ(AsciiFold(0xF8), 'r');
  EXPECT_EQ(AsciiFold(0xCC), 'E');
  EXPECT_EQ(AsciiFold(0xA0), ' ');
  EXPECT_EQ(AsciiFold(0xD7), 'x');
  EXPECT_EQ(AsciiFold(0xF7), '-');
  EXPECT_EQ(AsciiFold('a'), 'a');
}

TEST_F(TextConstraintsTest, CharacterRules)
{
  auto& words = NewString("sms#smshello");
  // Case is ignored and a listed word is removed wherever it stands: "sms", "#" and "sms" go,
  // "hello" stays. The empty word must match nothing.
  words.MakeDependant<VSVBA_ConstraintSubstrIC>(std::vector<std::string>{"SMS", "#", ""});
  auto& star = NewString("a*b*c");
  star.MakeDependant<VSVBA_ConstraintSubChar>('*');
  auto& czech = NewString("\x9A\xE8\xF8");  // š č ř in code page 1250
  // The text has no 'x' to remove, so the result shows that this rule also folds the letters it
  // keeps.
  czech.MakeDependant<VSVBA_ConstraintSubChar>('x');
  auto& digits = NewString("12a3");
  // The first list holds the characters allowed, the second those removed. An empty first list
  // sets no limit, so in the next case only the blank and '=' go.
  digits.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", "", false});
  auto& blanks = NewString("a b=c");
  blanks.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"", " =", false});
  // The lengths are given because a plain literal would end at its zero byte. The zero is removed
  // from the text even though the filter lists it as allowed.
  auto& zeros = NewString(std::string("a\0b", 3));
  zeros.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{std::string("ab\0c", 4), "", false});
  root.RequestAccept();
  EXPECT_EQ(words.GetBytes(), "hello");
  EXPECT_EQ(star.GetBytes(), "abc");
  EXPECT_EQ(czech.GetBytes(), "scr");
  EXPECT_EQ(digits.GetBytes(), "123");
  EXPECT_EQ(blanks.GetBytes(), "abc");
  EXPECT_EQ(zeros.GetBytes(), "ab");
}

TEST_F(TextConstraintsTest, StepChar)
{
  // Digits run on into capitals, while letters wrap within their own case: 'Z' gives 'A', not '0'.
  EXPECT_EQ(StepPrefixChar('9'), 'A');
  EXPECT_EQ(StepPrefixChar('Z'), 'A');
  EXPECT_EQ(StepPrefixChar('z'), 'a');
  EXPECT_EQ(StepPrefixChar('N'), 'O');
}

TEST_F(TextConstraintsTest, DifPrefEditedWins)
{
  for (bool editOn : {false, true}) {
    VSettingTop top;
    auto& on = top.Add(std::make_unique<VSVBA_DakString>());
    auto& one = top.Add(std::make_unique<VSVBA_DakString>());
    // The rule hangs under one string but may change either. "ON" begins "ONE", so the accepted
    // text gives way by stepping the last character of the shared beginning, 'N' to 'O': "ON"
    // becomes "OO" when the other is edited, and "ONE" becomes "OOE" when "ON" is. The accept
    // between the two SetValue calls is what makes one text the accepted one.
    on.MakeDependant<VSVBA_ConstraintDifPref>(&one);
    top.RequestAccept();
    if (editOn) {
      one.SetValue("ONE");
      top.RequestAccept();
      on.SetValue("ON");
    } else {
      on.SetValue("ON");
      top.RequestAccept();
      one.SetValue("ONE");
    }
    top.Refresh();
    EXPECT_EQ(on.GetBytes(), editOn ? "ON" : "OO");
    EXPECT_EQ(one.GetBytes(), editOn ? "OOE" : "ONE");
  }
}

TEST_F(TextConstraintsTest, DifPrefXStepsAcceptedOthers)
{
  auto& a = NewString("AB");
  auto& b = NewString("ABC");
  auto& c = NewString("X");
  root.RequestAccept();
  // The list may name the string that carries the rule. "ABC" begins with "AB", so its 'B' steps
  // to 'C' and gives "ACC"; "X" shares nothing and stays.
  a.MakeDependant<VSVBA_ConstraintDifPrefX>(std::vector<VSettingVarByteArray*>{&a, &b, &c});
  a.SetValue("AB");
  root.Refresh();
  EXPECT_EQ(b.GetBytes(), "ACC");
  EXPECT_EQ(c.GetBytes(), "X");
}

TEST_F(TextConstraintsTest, DifPrefAll)
{
  const struct {
    const char *first, *second;
    // "OUT" begins "OUT1", so its 'T' steps to 'U'; "A1" and "A9" share only the "A", so both
    // stay. Of two equal "Z" texts the accepted one gets a '0' in front instead of a step. The
    // last case shows that the same rule also drops a control character and folds a letter.
    const char *firstAfter, *secondAfter;
  } cases[] = {{"OUT", "OUT1", "OUU", "OUT1"}, {"A1", "A9", "A1", "A9"}, {"Z", "Z", "0Z", "Z"},
               {"a\x01\x9A", "b", "as", "b"}};
  for (const auto& c : cases) {
    VSettingTop top;
    auto& s1 = top.Add(std::make_unique<VSVBA_PelString>());
    auto& s2 = top.Add(std::make_unique<VSVBA_PelString>());
    top.Add(std::make_unique<VSVBA_ConstraintDifPrefAll>(std::vector<VSVBA_PelString*>{&s1, &s2}, true));
    s1.SetValue(c.first);
    // The second text is still empty here. It must not count as the beginning of the first, or
    // "A1" would already be changed by this accept.
    top.RequestAccept();
    s2.SetValue(c.second);  // being edited
    top.Refresh();
    EXPECT_EQ(s1.GetBytes(), c.firstAfter) << c.first << " " << c.second;
    EXPECT_EQ(s2.GetBytes(), c.secondAfter) << c.first << " " << c.second;
  }
}

TEST_F(TextConstraintsTest, EqualValuesWarnOncePerRefresh)
{
  auto& a = NewString("1 8:00:00");
  auto& b = NewString("x");
  a.MakeDependant<VSVBA_ConstraintDifValsWarn>(std::vector<VSettingVarByteArray*>{&a, &b}, "Texts", "SameTimes");
  root.RequestAccept();
  EXPECT_TRUE(svc.window.boxes.empty());
  b.SetValue("1 8:00:00");
  root.Refresh();
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(svc.window.boxes[0].text, modelsvc::UiDefaultLossy("Stejné hodnoty nedávají smysl"));
  EXPECT_EQ(svc.window.boxes[0].flags, MB_ICONWARNING);
  root.RequestAccept();
  // Boxes raised up to and including the accept are dropped, so the last check sees the final
  // refresh alone.
  svc.window.boxes.clear();
  a.SetValue("1 8:00:00");
  root.Refresh();  // both accepted and equal: nothing
  EXPECT_TRUE(svc.window.boxes.empty());
}

// An element that holds only its text and its place.
class PlacedText : public IXmlElement {
public:
  PlacedText(std::string text, std::string place) : Text(std::move(text)), Place(std::move(place)) {}
  std::string GetText() override { return Text; }
  // Text holds bytes of the device's code page, so it goes through wide characters to reach UTF-8.
  std::string GetTextUtf8() override { return WideToUtf8(CodePageToWide(Text, kDeviceCodePage)); }
  void SetText(const std::string& text) override { Text = text; }
  IXmlElement* FindChild(const std::string&) override { return nullptr; }
  IXmlElement* AddChild(const std::string&) override { return nullptr; }
  std::string Path() override { return Place; }

private:
  std::string Text, Place;
};

// Two texts of a file ("First", "Second") under one rule: what the rule changes is reported against
// its element with what the file said, in the kind that says why.
struct FileTextCase {
  const char* name;
  const char* first;   // in the device's code page
  const char* second;
  // Gets the top as well, because a rule over a list of strings is added as a node of the tree and
  // not under one string.
  std::function<void(VSettingTop&, VSVBA_PelString&, VSVBA_PelString&)> rule;
  const char* firstLoaded;
  const char* secondLoaded;
  std::vector<std::pair<std::string, TLoadProblem::TKind>> reported;  // element and kind, in order
  // Left null, the refused characters are not checked.
  const char* refused = nullptr;  // the characters a refusal of the first names (UTF-8)
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const FileTextCase& c, std::ostream* out) { *out << c.name; }

using Pel = VSVBA_PelString;
const std::vector<std::string> kStav{"STAV"};
// A literal is split after a hex escape when a hex digit follows, because the escape takes in all
// the hex digits after it: in "\xC8erpadlo" it would swallow the 'e'. Keep the split when adding
// cases.
const FileTextCase kFileTextCases[] = {
    // A letter the code page holds but the field keeps plain: told as the field's rule, not as a
    // character the device cannot hold.
    {"FoldedLetter", "\xC8" "erpadlo", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChar>('\0'); },
     "Cerpadlo", "", {{"First", TLoadProblem::lpPlain}}},
    {"SharpS", "Stra\xDF" "e", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChar>('\0'); },
     "Strasse", "", {{"First", TLoadProblem::lpPlain}}},
    {"DegreeSign", "\xB0" "C", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChar>('\0'); },
     "_C", "", {{"First", TLoadProblem::lpPlain}}},
    // A character the field cannot hold refuses the text whole: the value held stays.
    {"RemovedCharacter", "a*b", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChar>('*'); },
     "", "", {{"First", TLoadProblem::lpValue}}},
    {"PlainTextStays", "Pump 1", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChar>('\0'); },
     "Pump 1", "", {}},
    {"FilteredCharacters", "12a3", "",
     [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", "", false}); },
     "", "", {{"First", TLoadProblem::lpValue}}},
    // A filtered text is one line: a line end or another control character refuses it, whatever else
    // the filter lets through.
    {"LineFeedInAName", "Door\nopen", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, {}, true}); },
     "", "", {{"First", TLoadProblem::lpValue}}, "\n"},
    {"CrLfInAName", "Door\r\nopen", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, "*", false}); },
     "", "", {{"First", TLoadProblem::lpValue}}, "\r\n"},
    {"TabInAName", "Door\topen", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, {}, true}); },
     "", "", {{"First", TLoadProblem::lpValue}}},
    {"DeleteInAWord", "AB\x7F", "", [](VSettingTop&, Pel& a, Pel&) { a.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"AB\x7F", {}, false}); },
     "", "", {{"First", TLoadProblem::lpValue}}},
    {"ReservedWordThenLetter", "stav\xC8" "erpadlo", "",
     [](VSettingTop&, Pel& a, Pel&) {
       // Attached first, yet reported second: the letter is folded first, giving "stavCerpadlo",
       // and then "stav" is removed, leaving "Cerpadlo".
       a.MakeDependant<VSVBA_ConstraintSubstrIC>(kStav);
       a.MakeDependant<VSVBA_ConstraintSubChar>('\0');
     },
     "Cerpadlo", "", {{"First", TLoadProblem::lpPlain}, {"First", TLoadProblem::lpReserved}}},
    {"BeginningOfAnother", "ONE", "ON", [](VSettingTop&, Pel& a, Pel& b) { a.MakeDependant<VSVBA_ConstraintDifPref>(&b); },
     "ONE", "OO", {{"Second", TLoadProblem::lpPrefix}}},
    {"NamesFoldedTogether", "a\x9A", "b",
     [](VSettingTop& top, Pel& a, Pel& b) {
       // Neither "as" nor "b" begins the other, so the folded letter is the only change to report.
       top.Add(std::make_unique<VSVBA_ConstraintDifPrefAll>(std::vector<Pel*>{&a, &b}, true));
     },
     "as", "b", {{"First", TLoadProblem::lpPlain}}},
};

class FileTexts : public ::testing::TestWithParam<FileTextCase> {};

TEST_P(FileTexts, AChangeOfAFileTextIsReportedAgainstItsElement)
{
  const FileTextCase& c = GetParam();
  VSettingTop top;
  Pel& a = top.Add(std::make_unique<Pel>());
  Pel& b = top.Add(std::make_unique<Pel>());
  PlacedText first(c.first, "First"), second(c.second, "Second");
  a.SetXmlNode(&first);
  b.SetXmlNode(&second);
  c.rule(top, a, b);
  // Accepts the empty texts before the load, so a refused text shows as "" afterwards.
  top.RequestAccept();
  std::vector<TLoadProblem> problems;
  {
    // Problems are gathered while the scope lives, so the load and the accept that follows it both
    // run inside.
    LoadProblemScope scope(problems);
    top.DoPass(spLoadFromXml);
    top.RequestAccept();
  }
  EXPECT_EQ(a.GetBytes(), c.firstLoaded);
  EXPECT_EQ(b.GetBytes(), c.secondLoaded);
  std::vector<std::pair<std::string, TLoadProblem::TKind>> reported;
  for (const TLoadProblem& p : problems) {
    // The first change of an element shows what the file said (UTF-8); a later one what the
    // earlier left.
    const bool firstOfItsElement =
        std::none_of(reported.begin(), reported.end(), [&](const auto& r) { return r.first == p.where; });
    const char* given = p.where == "First" ? c.first : c.second;
    if (firstOfItsElement) {
      EXPECT_EQ(Utf8ToWide(p.text), CodePageToWide(given, kDeviceCodePage)) << p.where;
    }
    if (c.refused && p.where == "First") {
      EXPECT_EQ(p.letters, c.refused);
    }
    reported.emplace_back(p.where, p.kind);
  }
  // The order counts too, and an empty expected list means that nothing at all may be reported.
  EXPECT_EQ(reported, c.reported);
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rules, FileTexts, ::testing::ValuesIn(kFileTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextConstraintsTest, ATextOfNoElementIsTheModulesOwnAndNotReported)
{
  auto& text = NewString<VSVBA_PelString>("");
  text.MakeDependant<VSVBA_ConstraintSubChar>('\0');
  root.RequestAccept();
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    // No element was set with SetXmlNode. The rule still folds the letter to "C", but there is no
    // place in a file to report it against.
    text.SetValue("\xC8");
    root.RequestAccept();
  }
  EXPECT_EQ(text.GetBytes(), "C");
  EXPECT_TRUE(problems.empty());
}

// A field that takes plain letters gives each letter its own plain form, never another letter, and
// names every character it changed; a sign keeps the table's plain sign.
TEST(PlainDeviceText, EachLetterBecomesItsOwnPlainForm)
{
  // The plain text can be longer than the given one: ß becomes two letters and € three. The
  // changed characters are listed in the order they occur, and the list is empty when nothing
  // changed.
  const struct {
    const char* given;  // code page 1250
    const char* plain;
    const char16_t* letters;
  } cases[] = {
      {"\xE8" "ep", "cep", u"č"},
      {"Stra\xDF" "e", "Strasse", u"ß"},
      {"A\x80" "B", "AEURB", u"€"},
      {"Dve\xF8" "e \xC8" "erpadlo", "Dvere Cerpadlo", u"řČ"},
      {"\xA3" "\xB3" "\xD0" "\xF0", "LlDd", u"ŁłĐđ"},
      {"\x84" "x\x93", "'x'", u"„“"},
      {"Pump 1", "Pump 1", u""},
  };
  for (const auto& c : cases) {
    std::u16string letters;
    EXPECT_EQ(PlainDeviceText(c.given, &letters), c.plain) << c.plain;
    EXPECT_EQ(letters, c.letters) << c.plain;
  }
}

// A typed or loaded text meets the rule before it is taken: plain forms are taken and named, a
// character the rule would remove refuses the text ("12a4" in a PIN is never "124").
TEST_F(TextConstraintsTest, AdmitFoldsOrRefusesWhatTheRuleWouldChange)
{
  auto& pin = NewString("");
  pin.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  auto& station = NewString("");
  // Digits are not in the list, so "Pump #1 &" is refused for '1' as well as for '#' and '&'. The
  // € in "\x80 #" folds to "EUR", which is allowed, so that refusal names '#' alone.
  station.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ", {}, true});
  auto& plain = NewString("");
  plain.MakeDependant<VSVBA_ConstraintSubChar>('\0');
  const struct {
    VSettingVarByteArray* setting;
    const char* given;
    bool admitted;
    const char* taken;
    const char16_t* letters;
  } cases[] = {
      {&pin, "1234", true, "1234", u""},
      // A refusal names each character refused once, after the plain forms were taken.
      {&pin, "12a4b4a", false, nullptr, u"ab"},
      {&station, "Stra\xDF" "e", true, "Strasse", u"ß"},
      {&station, "Pump #1 &", false, nullptr, u"#1&"},
      {&station, "\x80 #", false, nullptr, u"#"},
      {&plain, "\xE8" "ep", true, "cep", u"č"},
      {&plain, "A\x80" "B", true, "AEURB", u"€"},
  };
  for (const auto& c : cases) {
    // AdmitText rewrites the text it is given, so each case works on its own copy.
    std::string bytes = c.given;
    std::u16string letters;
    EXPECT_EQ(c.setting->AdmitText(bytes, letters), c.admitted) << c.given;
    // A refused case has a null taken, and a std::string must not be compared with a null pointer.
    if (c.admitted) {
      EXPECT_EQ(bytes, c.taken);
    }
    EXPECT_EQ(letters, c.letters) << c.given;
  }
}

} // namespace
