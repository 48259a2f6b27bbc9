/*
 * Checks turning bytes into XML text and back. Escaping is compared with fixed strings; decoding
 * runs through a table that also counts the developer notes raised on the way. Further tests cover
 * the form that leaves undecodable references as written, the call that hands out one byte at a
 * time with its position and state held by the caller, and the round trip between UTF-16 and XML
 * text.
 */
#include "foundation/XmlEscape.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

TEST(XmlEscape, ControlsAndMarkup)
{
  EXPECT_EQ(XmlEscape("a\tb\n"), "a&#009;b&#010;");
  // The s suffix keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(XmlEscape("\x1f\0"s), "&#031;&#000;");
  EXPECT_EQ(XmlEscape("&<>\"'"), "&amp;&lt;&gt;&quot;'");
  EXPECT_EQ(XmlEscape("\xc3\xa9 x"), "\xc3\xa9 x");
  EXPECT_EQ(XmlEscape(""), "");
}

struct UnescapeCase {
  std::string escaped;
  std::string bytes;
  size_t notes;  // developer notes of a reference cut short; their words are no one's concern
};

class XmlUnescapeTest : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(XmlUnescapeTest, DecodesEntities)
{
  const auto& c = GetParam();
  // The counter has to exist before the call to see its notes.
  kxtest::DebugNoteCounter notes;
  EXPECT_EQ(XmlUnescape(c.escaped), c.bytes);
  EXPECT_EQ(notes.notes.size(), c.notes);
}

// Names match without regard to case. 65601 is 0x10041 and needs four bytes; cut to 16 bits it
// would be 0x41, an "A". A number cut short by a letter gives one replacement character and the
// letter stays.
INSTANTIATE_TEST_SUITE_P(
    Xml, XmlUnescapeTest,
    ::testing::Values(UnescapeCase{"&AmP;", "&", 0},
                      UnescapeCase{"&lt;&GT;&quot;", "<>\"", 0},
                      UnescapeCase{"&apos; x", "' x", 0},
                      UnescapeCase{"&x", "&x", 0},                        // no reference: the "&" stands
                      UnescapeCase{"AT&T & Q&A", "AT&T & Q&A", 0},
                      UnescapeCase{"#8364;", "#8364;", 0},
                      UnescapeCase{"&#8364;", "\xe2\x82\xac", 0},
                      UnescapeCase{"&#4097;", "\xe1\x80\x81", 0},
                      UnescapeCase{"&#233;.", "\xc3\xa9.", 0},
                      UnescapeCase{"&#65601;", "\xf0\x90\x81\x81", 0},     // beyond 16 bits, no wrap to "A"
                      UnescapeCase{"&#x41;&#X20ac;", "A\xe2\x82\xac", 0}, // hexadecimal references
                      UnescapeCase{"&#x10D;&#269;", "\xc4\x8d\xc4\x8d", 0},
                      // What cannot be decoded reads as U+FFFD, never as "?"; the rest stays.
                      UnescapeCase{"&bogus;", "\xef\xbf\xbd", 0},              // an unknown name
                      UnescapeCase{"&ltx;y", "\xef\xbf\xbd" "y", 0},
                      UnescapeCase{"a&#0;b", "a\xef\xbf\xbd" "b", 0},         // no character
                      UnescapeCase{"a&#;b", "a\xef\xbf\xbd" "b", 0},
                      UnescapeCase{"&#xD800;x", "\xef\xbf\xbd" "x", 0},       // surrogate half
                      UnescapeCase{"&#x110000;&#99999999999;", "\xef\xbf\xbd\xef\xbf\xbd", 0},
                      UnescapeCase{"&#321x", "\xef\xbf\xbd" "x", 1},   // no ";"
                      UnescapeCase{"&#65x", "\xef\xbf\xbd" "x", 1},
                      UnescapeCase{"&amp x", "\xef\xbf\xbd x", 0},
                      UnescapeCase{"&am", "&am", 0},
                      UnescapeCase{"&lt", "\xef\xbf\xbd", 1},
                      UnescapeCase{"x&", "x&", 0},
                      UnescapeCase{"&#12", "\xef\xbf\xbd", 1},
                      UnescapeCase{"&ampere", "\xef\xbf\xbd", 1}));

// A text quoted as its file gives it: what decodes is decoded, what does not stays as written.
TEST(XmlUnescapeAsGiven, KeepsWhatCannotBeDecodedAsWritten)
{
  struct Case {
    std::string escaped, given;
    // Byte offset of the first reference that cannot be decoded, npos when there is none. A
    // written U+FFFD decodes properly, so finding that character in a result is no sign of a
    // failure.
    std::size_t undecodable;
  };
  const Case cases[] = {
      {"Pat O&apos;Neil", "Pat O'Neil", std::string::npos},
      {"Dvo&#x159;&#225;k", "Dvo\xc5\x99\xc3\xa1k", std::string::npos},
      {"Pat O&rsquo;Neil &amp; co", "Pat O&rsquo;Neil & co", 5},
      {"&#0;&#x41;&#65x", "&#0;A&#65x", 0},
      {"&#xFFFD; &#8364;", "\xef\xbf\xbd \xe2\x82\xac", std::string::npos},
      {"a &ampere", "a &ampere", 2},
      {"AT&T", "AT&T", std::string::npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlUnescapeAsGiven(c.escaped), c.given) << c.escaped;
    EXPECT_EQ(FindUndecodableReference(c.escaped), c.undecodable) << c.escaped;
  }
}

TEST(XmlUnescapeNext, StatefulReadingOfAMultiByteReference)
{
  const std::string s = "&#8364;!";
  // Both start at 0 and pass from call to call: 8364 is U+20AC, three bytes in UTF-8, so three
  // calls read one reference before state returns to 0.
  int pos = 0, state = 0;
  EXPECT_EQ(XmlUnescapeNext(s, pos, state), '\xe2');
  EXPECT_EQ(XmlUnescapeNext(s, pos, state), '\x82');
  EXPECT_EQ(XmlUnescapeNext(s, pos, state), '\xac');
  EXPECT_EQ(state, 0);
  EXPECT_EQ(XmlUnescapeNext(s, pos, state), '!');
  EXPECT_EQ(XmlUnescapeNext(s, pos, state), '\0');
  EXPECT_EQ(pos, static_cast<int>(s.size()));
}

TEST(XmlWideText, RoundTrip)
{
  const std::u16string text = u"Teplota <20 °C> & \"vlhkost\"\r\n€";
  const std::string xml = WideToXmlText(text);
  // The literal is split after \xb0 because a hexadecimal escape would take the following C as one
  // more digit. Carriage return and line feed are written as references, which lets them survive
  // reading.
  EXPECT_EQ(xml, "Teplota &lt;20 \xc2\xb0" "C&gt; &amp; &quot;vlhkost&quot;&#013;&#010;\xe2\x82\xac");
  EXPECT_EQ(XmlTextToWide(xml), text);
  EXPECT_EQ(XmlTextToWide("&#269;&#x159;"), u"čř");
}

} // namespace
