/*
 * Tests reading and writing whole XML documents. A rebuild replaces a node by what the bytes hold;
 * a merge writes into an existing tree, keeps its nodes in place, and can list what found no place
 * or came twice. Tables pin the reason and byte position of refusals and the reading of permitted
 * forms. Many tests then read, write and read again, and require that the second output equals the
 * first. The remaining ones check that a failed read changes nothing and that saving to a file
 * replaces it whole.
 */
#include "foundation/XmlUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/FilePath.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

// Laid out just as the writer does it, with CR LF line ends and two blanks a level, since the
// round trip compares bytes. It holds a byte-order mark, a comment before the root and one inside
// an element. The character 1 after a hexadecimal escape is itself written as \x31, because a
// plain digit would be read as part of the escape.
const std::string kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<!-- saved by KXInit -->\r\n"
    "<EEPROMmap version=\"2\" device=\"KX7\">\r\n"
    "  <General>\r\n"
    "    <Name>Pump &amp; tank \xC4\x8C\x31</Name>\r\n"
    "    <Empty/>\r\n"
    "    <!-- \xC4\x8D\x61st -->\r\n"
    "  </General>\r\n"
    "  <UserList>\r\n"
    "    <User id=\"1\" name=\"Jan\"/>\r\n"
    "  </UserList>\r\n"
    "</EEPROMmap>\r\n";

struct ReadResult {
  bool ok;
  std::string text;
  std::int64_t pos;
};

// With flags at 0 the reader demands a declaration, which is why the short documents below begin
// with an empty one.
ReadResult Read(VZelXmlNode& node, const std::string& bytes, VZelXmlLoadMode mode, int flags = 0)
{
  ReadResult r{};
  r.ok = node.LoadFromString(bytes, mode, flags, r.text, r.pos);
  return r;
}

TEST(XmlReadWrite, RoundTripIsByteExact)
{
  VZelXmlNode root;
  std::istringstream in(kDocument);
  // Preset to values a success must overwrite, so that a result left untouched shows up.
  std::int64_t pos = -1;
  std::string text = "x";
  ASSERT_TRUE(root.LoadFromStream(in, pos, 0, text)) << text;
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(root.GetHasBom());
  // The declaration is kept as raw text from behind its opening name up to the last ">" before the
  // root, so the comment there belongs to it and comes back on writing.
  EXPECT_EQ(root.GetDeclaration(),
            " version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- saved by KXInit --");
  EXPECT_EQ(root.FindPath("General/Name", false)->GetRawText(), "Pump &amp; tank \xC4\x8C\x31");
  EXPECT_EQ(root.FindPath("UserList/User", false)->GetAttribute("name"), "Jan");
  EXPECT_EQ(root.SaveToString(), kDocument);
}

TEST(XmlReadWrite, CommentsHoldingGreaterThanSurviveTheRoundTrip)
{
  const std::string doc = "<?xml version=\"1.0\"?>\r\n<!-- a > b -->\r\n<a>\r\n  <!-- on -> off -->\r\n"
                          "  <b>x</b>\r\n  <!---->\r\n</a>\r\n";
  VZelXmlNode root;
  ASSERT_TRUE(Read(root, doc, VZelXmlLoadMode::Rebuild).ok);
  // Comments inside an element are kept as child nodes: two of them and the element b make three.
  EXPECT_EQ(root.GetChildCount(), 3);
  EXPECT_EQ(root.GetRawText(), "");
  EXPECT_EQ(root.SaveToString(), doc);
}

TEST(XmlReadWrite, AttributesOnFurtherLinesOfAStartTag)
{
  VZelXmlNode node;
  // A line break separates like a blank, here directly after a tag's name and before the closing
  // slash.
  const ReadResult r = Read(node, "<?xml?><a\r\n  x=\"1\"><b\r\n y=\"2\"\r\n/></a>", VZelXmlLoadMode::Rebuild);
  ASSERT_TRUE(r.ok) << r.text << " at " << r.pos;
  EXPECT_EQ(node.GetName(), "a");
  EXPECT_EQ(node.GetAttribute("x"), "1");
  ASSERT_NE(node.FindPath("b", false), nullptr);
  EXPECT_EQ(node.FindPath("b", false)->GetAttribute("y"), "2");

  auto tree = VZelXmlNode::CreateDocument("a");
  tree->SetKeyAttribute("name");
  VZelXmlNode* setting = tree->AddChild("S name=\"k\"");
  // In a merge the name has to be split from its attributes at the line break as well: Unknown is
  // skipped, and S is found by its key.
  ASSERT_TRUE(Read(*tree, "<?xml?><a><Unknown\r\n x=\"1\"></Unknown><S\r\n name=\"k\">5</S></a>",
                   VZelXmlLoadMode::Merge).ok);
  EXPECT_EQ(setting->GetRawText(), "5");
}

TEST(XmlReadWrite, TextsAreTrimmedUnlessKept)
{
  const std::string doc = "<?xml?><a>  x  </a>";
  VZelXmlNode node;
  ASSERT_TRUE(Read(node, doc, VZelXmlLoadMode::Rebuild).ok);
  EXPECT_EQ(node.GetRawText(), "x");
  ASSERT_TRUE(Read(node, doc, VZelXmlLoadMode::Rebuild, kXmlKeepTexts).ok);
  EXPECT_EQ(node.GetRawText(), "  x  ");
  // Blanks alone between tags count as no text, even when texts are kept.
  for (int flags : {0, kXmlKeepTexts}) {
    ASSERT_TRUE(Read(node, "<?xml?><a> \r\n </a>", VZelXmlLoadMode::Rebuild, flags).ok);
    EXPECT_EQ(node.GetRawText(), "");
  }
  ASSERT_TRUE(Read(node, "<b>y</b>", VZelXmlLoadMode::Rebuild, kXmlNoDeclarationOk).ok);
  EXPECT_EQ(node.GetName(), "b");
  EXPECT_EQ(node.GetDeclaration(), "");
}

struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string bytes;
  const char* text;
  std::int64_t pos;
};

class XmlReaderFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(XmlReaderFailureTest, ReportsReasonAndBytePosition)
{
  const FailureCase& c = GetParam();
  VZelXmlNode node;
  const ReadResult r = Read(node, c.bytes, VZelXmlLoadMode::Rebuild);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.pos, c.pos);
}

// Leaves each element open, 3 bytes a level after the 7 of the declaration.
std::string Nested(int depth)
{
  std::string s = "<?xml?>";
  for (int i = 0; i < depth; ++i) s += "<n>";
  return s;
}

// ASCII as UTF-16 bytes, little or big endian, without a byte-order mark.
std::string Utf16(std::string_view ascii, bool bigEndian = false)
{
  // Each character becomes two bytes, with the zero first in big endian; positions in such input
  // are therefore twice the character index.
  std::string out;
  for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// The names differ from each other, so the bound is reached without an attribute given twice.
std::string ManyAttributes(int n)
{
  std::string s = "<?xml?><r";
  for (int i = 0; i < n; ++i) s += " a" + std::to_string(i) + "=\"\"";
  return s + "/>";
}

// Each instruction takes 5 bytes after the 10 of the opening, and counts as one more piece of the
// root's text.
std::string ManyPieces(int n)
{
  std::string s = "<?xml?><r>";
  for (int i = 0; i < n; ++i) s += "<?p?>";
  return s + "</r>";
}

// Errors in a tag are reported just behind it, forbidden characters at their own byte: in
// WrongClosing 7 + 3 + 3 + 4 bytes give 17, in NulInTag the zero byte is at offset 14. For UTF-16
// the offset is in bytes, so an encoding name after 30 characters is at 60. In CodePageOffsets
// each letter counts as the one byte it has in the file, giving 54, not as its two bytes of UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlReaderFailureTest,
    ::testing::Values(FailureCase{"Empty", "", kXmlNoRoot, 0}, FailureCase{"NoTag", "x", kXmlTextOutside, 0},
                      FailureCase{"NoDeclaration", "<a/>", kXmlNoDeclaration, 0},
                      FailureCase{"BrokenMark", "\xEF\xBB<?xml?><a/>", kXmlTextOutside, 0},
                      FailureCase{"EmptyTag", "<?xml?>< >", "empty tag", 10},
                      FailureCase{"UnexpectedClosing", "<?xml?></a>", "unexpected closing tag", 11},
                      FailureCase{"WrongClosing", "<?xml?><a><b></c></a>", "Closing tag /c instead of B", 17},
                      FailureCase{"CutTag", "<?xml?><a><b", "cannot get tag", 12},
                      FailureCase{"EndBetweenTags", "<?xml?><a>\r\n<b/>\r\n", "element not closed: a", 18},
                      FailureCase{"UnquotedAtEnd", "<?xml?><a x=1>", "syntax err in tag", 14},
                      FailureCase{"AfterQuote", "<?xml?><a x=\"1\"y=\"2\">", "syntax err in tag", 21},
                      FailureCase{"SlashInName", "<?xml?><a x/y=\"1\">", "syntax err in tag", 18},
                      // A damaged tag is refused, never read by guess: a value cut off before the next
                      // tag, an attribute without a name or without a value, a bare name.
                      FailureCase{"ValueCutBeforeATag",
                                  "<?xml?><L><Event id=\"23\" Enabled=  <Event id=\"25\" Enabled=\"0\"/></L>",
                                  "syntax err in tag", 63},
                      FailureCase{"NoName", "<?xml?><a =\"1\"/>", "syntax err in tag", 16},
                      FailureCase{"NoValue", "<?xml?><a x= />", "syntax err in tag", 15},
                      FailureCase{"BareName", "<?xml?><a x y=\"1\"/>", "syntax err in tag", 19},
                      FailureCase{"EmptyTagB", "<?xml?><a>< >", "empty tag b", 13},
                      FailureCase{"TooDeep", Nested(kXmlMaxDepth + 2), kXmlTooDeep, 7 + 3 * (kXmlMaxDepth + 2)},
                      // Characters XML forbids stop the read at their byte, wherever they stand.
                      FailureCase{"NulInTag", std::string("<?xml?><a x=\"1\0\"/>", 17), kXmlForbiddenChar, 14},
                      FailureCase{"NulInName", std::string("<?xml?><a\0/>", 12), kXmlForbiddenChar, 9},
                      FailureCase{"NulInText", std::string("<?xml?><a>b\0</a>", 16), kXmlForbiddenChar, 11},
                      FailureCase{"NulAfterRoot", std::string("<?xml?><a/>\0", 12), kXmlForbiddenChar, 11},
                      FailureCase{"Control", "<?xml?><a>\x01</a>", kXmlForbiddenChar, 10},
                      FailureCase{"Escape", "<?xml?><a>\x1B</a>", kXmlForbiddenChar, 10},
                      FailureCase{"NotACharacter", "<?xml?><a>\xEF\xBF\xBF</a>", kXmlForbiddenChar, 10},
                      FailureCase{"SurrogateHalf", "<?xml?><a x=\"\xED\xA0\x80\"/>", kXmlForbiddenChar, 13},
                      // Every refusal names its reason and byte: a tag left open, "/ >" on an element
                      // with children, a comment or CDATA section never closed, an encoding not read
                      // (at its name; in a one-byte code page the file's own bytes count).
                      FailureCase{"TagLeftOpen", "<?xml?><r><a><b/></r>", "Closing tag /r instead of A", 21},
                      FailureCase{"SlashBlankOnAParent", "<?xml?><r><a / ><b/></a></r>", "Closing tag /a instead of R", 24},
                      FailureCase{"EndInsideATag", "<?xml?><r><a x=\"1>", kXmlCutTag, 18},
                      FailureCase{"CommentNotClosed", "<?xml?><r><!-- x ></r>", kXmlCutTag, 22},
                      FailureCase{"CdataNotClosed", "<?xml?><r><![CDATA[x</r>", kXmlCutTag, 24},
                      FailureCase{"CdataBeforeTheRoot", "<?xml?><![CDATA[x]]><r/>", kXmlTextOutside, 20},
                      FailureCase{"DoctypeInsideAnElement", "<?xml?><r><!DOCTYPE r></r>", kXmlDamagedTag, 22},
                      FailureCase{"Utf16Declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", "encoding not read: UTF-16", 30},
                      // Bytes that are plainly another encoding than the declaration's are named as
                      // they are, never read as other letters: UTF-16 with or without its mark, UTF-8
                      // letters under a one-byte code page.
                      FailureCase{"Utf16Mark", "\xFF\xFE<", "bytes in an encoding not read: UTF-16", 0},
                      FailureCase{"Utf16WithoutMark", Utf16("<?xml version=\"1.0\"?><r/>"),
                                  "bytes in an encoding not read: UTF-16", 0},
                      FailureCase{"Utf16WithoutDeclaration", Utf16("<r/>", true), "bytes in an encoding not read: UTF-16", 0},
                      FailureCase{"Utf16DeclaredUtf8", Utf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", true),
                                  "bytes differ from the declared encoding: UTF-16 UTF-8", 60},
                      FailureCase{"Utf16MarkDeclared1250", "\xFF\xFE" + Utf16("<?xml encoding='windows-1250'?><r/>"),
                                  "bytes differ from the declared encoding: UTF-16 windows-1250", 34},
                      FailureCase{"Utf8Declared1250",
                                  "<?xml version=\"1.0\" encoding=\"windows-1250\"?><r>\xC4\x8C\x65rpadlo \xC5\xA4\x61va</r>",
                                  "bytes differ from the declared encoding: UTF-8 windows-1250", 30},
                      FailureCase{"Utf8DeclaredLatin2", "<?xml encoding='ISO-8859-2'?><r x='\xC5\xBE'/>",
                                  "bytes differ from the declared encoding: UTF-8 ISO-8859-2", 16},
                      // A tag of more attributes, a text of more pieces than the reader takes.
                      FailureCase{"TooManyAttributes", ManyAttributes(kXmlMaxAttributes + 1), kXmlTooManyAttributes,
                                  static_cast<std::int64_t>(ManyAttributes(kXmlMaxAttributes + 1).size())},
                      FailureCase{"TooManyPieces", ManyPieces(kXmlMaxTextPieces + 1), kXmlTooManyPieces,
                                  10 + 5 * static_cast<std::int64_t>(kXmlMaxTextPieces + 1)},
                      FailureCase{"CodePageUnknown", "<?xml encoding='x-mac-klingon'?><r/>", "encoding not read: x-mac-klingon", 16},
                      FailureCase{"CodePageOffsets", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><r>\xE8\xE8</s>",
                                  "Closing tag /s instead of R", 54}),
    [](const auto& info) { return std::string(info.param.name); });

// What well-formed XML allows reads as any XML reader reads it: the element's text (decoded) and its
// attribute x, with the flags a configuration file is read with.
struct FormCase {
  const char* name;
  std::string bytes;
  std::string text;
  std::string x;
};

class XmlFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(XmlFormTest, ReadsAsXmlReadingGivesIt)
{
  const FormCase& c = GetParam();
  VZelXmlNode node;
  const ReadResult r = Read(node, c.bytes, VZelXmlLoadMode::Rebuild, kXmlUserFile);
  ASSERT_TRUE(r.ok) << r.text << " at " << r.pos;
  const VZelXmlNode& e = node.GetChildCount() > 0 && node.GetChild(0)->GetName() == "e" ? *node.GetChild(0) : node;
  EXPECT_EQ(VZelXmlNode::UnescapeText(e.GetRawText()), c.text);
  EXPECT_EQ(e.GetAttribute("x"), c.x);
  // Written by the program, it reads back the same.
  VZelXmlNode again;
  const std::string written = node.SaveToString();
  ASSERT_TRUE(Read(again, written, VZelXmlLoadMode::Rebuild, kXmlUserFile).ok) << written;
  // The comparison is with the first output, not with the source, whose form the writer need not
  // keep.
  EXPECT_EQ(again.SaveToString(), written);
}

// Literal line ends read as a line feed, whether CR LF or a lone CR, while a carriage return given
// as a reference stays. Literal blanks at the ends of a text are trimmed unless they come from
// CDATA or the element carries a mark to keep them; blanks given as references stay too. So
// TwoLines loses its outer line ends and keeps the two blanks before its second line. Around child
// elements blanks remain layout even under the mark.
INSTANTIATE_TEST_SUITE_P(
    Forms, XmlFormTest,
    ::testing::Values(
        FormCase{"NoDeclaration", "<r><e x=\"1\">t</e></r>", "t", "1"},
        FormCase{"SingleQuotes", "<?xml version='1.0'?><r><e x='a \"b\" &amp; c' y=\"'\">t</e></r>", "t", "a \"b\" & c"},
        FormCase{"SingleQuotedGreaterThan", "<?xml?><r><e x = '>'/></r>", "", ">"},
        FormCase{"Cdata", "<?xml?><r><e><![CDATA[ a<b & ]]c> ]]></e></r>", " a<b & ]]c> ", ""},
        FormCase{"CdataOuterTabsAndLineEnds", "<?xml?><r><e><![CDATA[\tx\r\n]]></e></r>", "\tx\n", ""},
        FormCase{"CdataBetweenTexts", "<?xml?><r><e>x <![CDATA[<y>]]> z</e></r>", "x <y> z", ""},
        FormCase{"ProcessingInstructions", "<?xml?><?style a=\"b>\"?><r><e>a<?pi ?>b</e></r>", "ab", ""},
        FormCase{"Doctype", "<?xml?><!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST e x CDATA \"1>\">]><r><e x=\"2\">t</e></r>",
                 "t", "2"},
        FormCase{"CodePage1250", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><r><e x=\"\x9E\">\xE8\x65rpadlo</e></r>",
                 "\xC4\x8D\x65rpadlo", "\xC5\xBE"},
        FormCase{"Latin2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r><e>\xB9</e></r>", "\xC5\xA1", ""},
        FormCase{"TwoLines", "<?xml?><r><e>\r\n  Door\r\n  open\r\n</e></r>", "Door\n  open", ""},
        FormCase{"LoneCr", "<?xml?><r><e>a\rb</e></r>", "a\nb", ""},
        FormCase{"ReferencesStay", "<?xml?><r><e>a&#13;&#10;b&#13;c</e></r>", "a\r\nb\rc", ""},
        FormCase{"CommentInside", "<?xml?><r><e>Door <!-- was: gate --> open</e></r>", "Door  open", ""},
        FormCase{"CommentBetweenLines", "<?xml?><r><e>Door\n<!-- x -->\nopen</e></r>", "Door\n\nopen", ""},
        FormCase{"TabsAsBlanks", "<?xml?>\t<r>\t<e\tx=\"1\"\t>t</e\t>\t</r>", "t", "1"},
        FormCase{"TabBeforeComment", "<?xml?><r><e>t</e><\t!-- c --></r>", "t", ""},
        FormCase{"BlanksAsReferences", "<?xml?><r><e>&#32;PUMP&#32; </e></r>", " PUMP ", ""},
        FormCase{"KeptByXmlSpace", "<?xml?><r><e xml:space=\"preserve\" x=\"1\"> a\r\n</e></r>", " a\n", "1"},
        FormCase{"BlanksAloneKeptByTheMark", "<?xml?><r><e x-space='preserve'> \r\n </e></r>", " \n ", ""},
        FormCase{"XmlSpaceDefaultTrims", "<?xml?><r><e xml:space=\"default\"> a </e></r>", "a", ""},
        FormCase{"KeptAroundChildren", "<?xml?><r><e xml:space=\"preserve\">\r\n  <c/>\r\n</e></r>", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Up to the bound, a tag's attributes and a text's pieces are all read: the last attribute counts
// among them, the text is every piece's.
TEST(XmlReadWrite, ATagAndATextAtTheirBoundsRead)
{
  VZelXmlNode node;
  ReadResult r = Read(node, ManyAttributes(kXmlMaxAttributes), VZelXmlLoadMode::Rebuild);
  ASSERT_TRUE(r.ok) << r.text;
  // Attributes count from 0, so the last one allowed has the bound minus one in its name. An empty
  // result instead of the default shows it was read.
  EXPECT_EQ(node.GetAttribute("a" + std::to_string(kXmlMaxAttributes - 1), "none"), "");
  std::string pieces = ManyPieces(kXmlMaxTextPieces);
  // The first piece gets an "a" before it and the last becomes a CDATA section with "b"; "ab"
  // shows that both ends of the text were taken.
  pieces.replace(pieces.find("<?p?>"), 5, "a<?p?>");
  pieces.replace(pieces.rfind("<?p?>"), 5, "<![CDATA[b]]>");
  r = Read(node, pieces, VZelXmlLoadMode::Rebuild);
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(node.GetRawText(), "ab");
}

// Merged into an element with attributes of its own, the file's take their places (the first of a
// name given twice, found without case) and new ones follow in the file's order.
TEST(XmlReadWrite, MergedAttributesTakeTheirPlacesAndNewOnesFollow)
{
  auto tree = VZelXmlNode::CreateDocument("r");
  tree->SetAttribute("x", "0", true);
  tree->SetAttribute("Y", "0", true);
  // y finds Y and sets its value under the tree's spelling; x becomes 3 and the later X is
  // dropped; z and w have no place yet and are added in that order, w still without quotes.
  ASSERT_TRUE(Read(*tree, "<?xml?><r z=\"1\" y=\"2\" x=\"3\" w=4 X=\"5\"/>", VZelXmlLoadMode::Merge).ok);
  EXPECT_EQ(tree->StartTag(), "r x=\"3\" Y=\"2\" z=\"1\" w=4");
}

TEST(XmlReadWrite, ADeclaredCodePageIsWrittenBackAsTheUtf8ItWasReadAs)
{
  VZelXmlNode node;
  // The byte E9 is converted in the text and in the comment before the root alike. The encoding
  // named in the declaration must change with it, in its own quotes, or the saved bytes would not
  // match what the file says about itself.
  ASSERT_TRUE(Read(node, "<?xml version=\"1.0\" encoding='cp1252' standalone=\"yes\"?><!-- \xE9 --><r>\xE9</r>",
                   VZelXmlLoadMode::Rebuild)
                  .ok);
  EXPECT_EQ(node.SaveToString(),
            "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\r\n<!-- \xC3\xA9 -->\r\n<r>\xC3\xA9</r>\r\n");
  // Merged without a declaration, the tree keeps its own.
  auto tree = VZelXmlNode::CreateDocument("r");
  // These flags accept a document without a declaration, which flags of 0 refuse.
  ASSERT_TRUE(Read(*tree, "<r>x</r>", VZelXmlLoadMode::Merge, kXmlUserFile).ok);
  EXPECT_EQ(tree->SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r>x</r>\r\n");
}

// What the program saves it reads back the same: a text with blanks or line ends at either end, a tag
// whose attributes were given twice in any form.
TEST(XmlReadWrite, TextsWithOuterBlanksReadBackAsSaved)
{
  const std::string texts[] = {"PUMP ", " PUMP", "  ", "\tA B\t", "\r\nAT\r\n", "a\nb ", " &<> "};
  for (const std::string& value : texts)
    for (const bool children : {false, true}) {
      auto root = VZelXmlNode::CreateDocument("r");
      VZelXmlNode* e = root->AddChild("e");
      e->SetRawText(VZelXmlNode::EscapeText(value));
      if (children) e->AddChild("c");
      // Written as the program writes a text, and as a tool that keeps a line end literal does.
      for (const std::string& raw : {VZelXmlNode::EscapeText(value), value == "a\nb " ? value : std::string()}) {
        // Just one value has a second, literal form; for the others an empty string stands in its
        // place and is skipped.
        if (raw.empty()) continue;
        e->SetRawText(raw);
        VZelXmlNode back;
        const std::string written = root->SaveToString();
        ASSERT_TRUE(Read(back, written, VZelXmlLoadMode::Rebuild).ok) << written;
        EXPECT_EQ(VZelXmlNode::UnescapeText(back.GetChild(0)->GetRawText()), value) << written;
        EXPECT_EQ(back.SaveToString(), written);
        // Only a text written alone is marked to be read whole: around child elements stands their layout.
        EXPECT_EQ(written.find(kXmlKeepBlanksMark) != std::string::npos, !children) << written;
      }
    }
}

// Another tool writes a blank's or a line end's reference as the character (c14n a carriage return as
// "&#xD;"): the marked text still reads whole, merged into a tree as a configuration file is, with
// nothing told; the tree holds no mark, so it is written once, anew from the text.
TEST(XmlReadWrite, TextsWithOuterBlanksSurviveAToolWritingTheirReferences)
{
  const std::string texts[] = {"PUMP ", " PUMP", "  ", "\tA B\t", "\r\nAT\r\n", " &<> "};
  // A carriage return is replaced by another reference and not by the character, which the reader
  // would turn into a line feed. The patterns allow leading zeros, however many digits the writer
  // gives.
  const std::pair<const char*, const char*> tool[] = {
      {"&#0*32;", " "}, {"&#0*9;", "\t"}, {"&#0*10;", "\n"}, {"&#0*13;", "&#xD;"}};
  for (const std::string& value : texts) {
    auto root = VZelXmlNode::CreateDocument("r");
    root->AddChild("e")->SetRawText(VZelXmlNode::EscapeText(value));
    root->AddChild("f")->SetRawText("x");
    const std::string written = root->SaveToString();
    std::string rewritten = written;
    for (const auto& [reference, character] : tool)
      rewritten = std::regex_replace(rewritten, std::regex(reference), character);
    // Makes sure that the writer did use references, or the replacement would test nothing.
    ASSERT_NE(rewritten, written);
    // The merge needs both elements in place, since it adds none that the tree lacks.
    auto tree = VZelXmlNode::CreateDocument("r");
    tree->AddChild("e");
    tree->AddChild("f");
    std::string text;
    std::int64_t pos = 0;
    std::vector<std::string> unused, twice;
    ASSERT_TRUE(tree->LoadFromString(rewritten, VZelXmlLoadMode::Merge, kXmlUserFile, text, pos, nullptr, &unused, &twice))
        << text;
    EXPECT_EQ(VZelXmlNode::UnescapeText(tree->GetChild(0)->GetRawText()), value) << rewritten;
    // The mark in the file is an attribute the tree does not have, yet it must not be reported.
    EXPECT_TRUE(unused.empty() && twice.empty()) << rewritten;
    const std::string saved = tree->SaveToString();
    EXPECT_NE(saved.find("<e x-space=\"preserve\">"), std::string::npos) << saved;
    // First and last occurrence are the same, so the mark was written once, and not for f, whose
    // text needs none.
    EXPECT_EQ(saved.find(kXmlKeepBlanksMark), saved.rfind(kXmlKeepBlanksMark)) << saved;
  }
}

TEST(XmlReadWrite, AttributesGivenTwiceReadBackAsSaved)
{
  // Attributes of one name in different quoting, letter case and order. An unquoted value at the
  // end is followed by a blank, since the reader refuses it directly before ">".
  const char* tags[] = {"x=1 x=\"2\"", "x=\"1\" x=2 ", "x=1 x=2 ", "x=1 X=\"2\" y=\"3\"", "t=\xBA t=\"\"",
                        "x='1' x=\"2\"", "x=1 x='2'"};
  for (const char* tag : tags)
    for (const char* end : {"/>", ">t</e>", "><c/></e>"}) {
      const std::string document = std::string("<?xml?><r><e ") + tag + end + "</r>";
      VZelXmlNode first;
      const ReadResult r = Read(first, document, VZelXmlLoadMode::Rebuild);
      ASSERT_TRUE(r.ok) << document << ": " << r.text;
      const std::string written = first.SaveToString();
      VZelXmlNode second;
      const ReadResult again = Read(second, written, VZelXmlLoadMode::Rebuild);
      ASSERT_TRUE(again.ok) << written << ": " << again.text << " at " << again.pos;
      // The default "none" tells a lost attribute from one with an empty value. The test does not
      // fix which of the two values wins, just that it is the same after writing.
      for (const char* name : {"x", "t", "y"})
        EXPECT_EQ(second.GetChild(0)->GetAttribute(name, "none"), first.GetChild(0)->GetAttribute(name, "none"))
            << document;
      EXPECT_EQ(second.SaveToString(), written) << document;
    }
}

TEST(XmlReadWrite, AllowedCharactersNextToForbiddenOnesRead)
{
  VZelXmlNode node;
  // These sit at the edges of what is permitted: U+FFFD just below the forbidden U+FFFE, U+D7FF
  // just below the surrogates, U+1F600 beyond 16 bits, and 0x7F, a control character that XML
  // allows.
  ASSERT_TRUE(Read(node, "<?xml?><a x=\"\t\">\xEF\xBF\xBD\xED\x9F\xBF\xF0\x9F\x98\x80 \x7F</a>",
                   VZelXmlLoadMode::Rebuild)
                  .ok);
  EXPECT_EQ(node.GetRawText(), "\xEF\xBF\xBD\xED\x9F\xBF\xF0\x9F\x98\x80 \x7F");
}

TEST(XmlReadWrite, ForbiddenCharactersTheProgramSetIsWrittenAsReferences)
{
  auto root = VZelXmlNode::CreateDocument("a");
  // The length is given because the text holds a zero byte: 3 + 3 + 1 = 7 bytes. EF BF BE is
  // U+FFFE, written as 65534.
  root->AddChild("b x=\"1\x02\"")->SetRawText(std::string("c\0d\xEF\xBF\xBE\x1F", 7));
  const std::string written = root->SaveToString();
  EXPECT_NE(written.find("<b x=\"1&#2;\">c&#0;d&#65534;&#31;</b>"), std::string::npos) << written;
  VZelXmlNode again;
  // The reader checks the characters in the file, not what references stand for, so these
  // references pass although the characters themselves would be refused.
  EXPECT_TRUE(Read(again, written, VZelXmlLoadMode::Rebuild).ok);
}

// An element name the reader took from a start tag, quote and all, ends with an end tag of that name
// once the element holds a text: what the writer gives back reads again the same.
TEST(XmlReadWrite, ANameHoldingAQuoteReadsBackWithATextOfAnyBytes)
{
  // The second text holds a quote and a ">" of its own, bytes that are not UTF-8 and two forbidden
  // characters, so the end tag has to be found without being misled by the text.
  const std::string texts[] = {"t", "v=\"\xFF\xFF\x9B 1.0\"?>\x01\xEF\xBF\xBE"};
  // The names taken here hold quotes, such as a="b in the second document; the writer has to
  // repeat that name in the end tag.
  const char* documents[] = {
      "<?xml?><EEd=\"\x9A\x9D name=\"Operator\" code=\"8219\"/>",
      "<?xml?><r><a=\"b x=\"1\"/><c/></r>",
      "<?xml?><r><a=\">\" x=\"1\"/></r>",
      // The quote that closes the name's comes with an attribute given a second time.
      "<?xml?><a=\"?x t=\xBA tS=E t=\xBA tS=\"\"/>",
  };
  for (const char* document : documents) {
    for (const std::string& text : texts) {
      VZelXmlNode node;
      ASSERT_TRUE(Read(node, document, VZelXmlLoadMode::Rebuild).ok) << document;
      VZelXmlNode& element = node.GetChildCount() > 0 ? *node.GetChild(0) : node;
      // The documents give an empty element; the text forces a separate end tag.
      element.SetRawText(text);
      const std::string written = node.SaveToString();
      VZelXmlNode again;
      const ReadResult r = Read(again, written, VZelXmlLoadMode::Rebuild);
      ASSERT_TRUE(r.ok) << written << " " << r.text << " at " << r.pos;
      EXPECT_EQ(again.SaveToString(), written);
    }
  }
}

// An unquoted value followed by a blank reads in an empty element; once the element holds a text the
// writer gives its start tag back before ">", and that reads again the same.
TEST(XmlReadWrite, AnUnquotedValueBeforeABlankReadsBackWithAText)
{
  // Each unquoted value is followed by a blank or a line end; the second document has one in the
  // middle of the tag and one at its end.
  const char* documents[] = {
      "<?xml?><a x=1 />",
      "<?xml?><r><a x=1\ny=\"2\" z=3\r\n/></r>",
      "<?xml?><a x=1 >t</a>",
  };
  for (const char* document : documents) {
    VZelXmlNode node;
    ASSERT_TRUE(Read(node, document, VZelXmlLoadMode::Rebuild).ok) << document;
    VZelXmlNode& element = node.GetChildCount() > 0 ? *node.GetChild(0) : node;
    // For the first two documents this moves the start tag's end from "/>" to ">", directly before
    // which an unquoted value would be refused; the blank has to survive in the written tag.
    element.SetRawText("v");
    const std::string written = node.SaveToString();
    VZelXmlNode again;
    const ReadResult r = Read(again, written, VZelXmlLoadMode::Rebuild);
    ASSERT_TRUE(r.ok) << written << " " << r.text << " at " << r.pos;
    EXPECT_EQ(again.SaveToString(), written);
    const VZelXmlNode& back = again.GetChildCount() > 0 ? *again.GetChild(0) : again;
    EXPECT_EQ(back.StartTag(), element.StartTag());
  }
}

// One rule for a tag's attributes, whether it ends in "/>" or ">": what one form refuses, so does the
// other, so a start tag the writer gives back before a text reads again.
TEST(XmlReadWrite, AnAttributeReadsAlikeWhateverTheTagsEnd)
{
  // A mix of damaged forms, such as a value without a name or a lone name, and sound ones; the
  // loop asks for equal treatment and does not say which are refused.
  const char* attributes[] = {"=   ", "=\" ==\"\r", " = ", "x=\"1\" =\"2\"", "x", "x=1 ", "x = \"1\" ", "x=\"1\"\ty=\"2\""};
  for (const char* a : attributes) {
    VZelXmlNode empty, full;
    const bool emptyRead = Read(empty, std::string("<?xml?><EP ") + a + "/>", VZelXmlLoadMode::Rebuild).ok;
    const bool fullRead = Read(full, std::string("<?xml?><EP ") + a + ">t</EP>", VZelXmlLoadMode::Rebuild).ok;
    EXPECT_EQ(emptyRead, fullRead) << a;
    if (!emptyRead) continue;
    // With a text the empty element is written with its start tag ending in ">", which makes it
    // comparable with the one read that way.
    empty.SetRawText("t");
    VZelXmlNode again;
    const std::string written = empty.SaveToString();
    ASSERT_TRUE(Read(again, written, VZelXmlLoadMode::Rebuild).ok) << written;
    EXPECT_EQ(again.GetAttribute("x"), full.GetAttribute("x")) << a;
    EXPECT_EQ(again.GetAttribute("y"), full.GetAttribute("y")) << a;
  }
  VZelXmlNode node;
  ASSERT_TRUE(Read(node, "<?xml?><a x = \"1\"\ty=\"2\"/>", VZelXmlLoadMode::Rebuild).ok);
  EXPECT_EQ(node.GetAttribute("x"), "1");
  EXPECT_EQ(node.GetAttribute("y"), "2");
}

// Merging, an attribute given twice in one tag is named as an element given twice (the first applies),
// and one the tree's element does not have as an element that matched nothing ("x-" attributes, for
// the file's readers, aside); the root's own attributes are the file's, not settings.
TEST(XmlReadWrite, AMergeNamesAttributesGivenTwiceOrWithoutAPlace)
{
  auto tree = VZelXmlNode::CreateDocument("root");
  VZelXmlNode* inputs = tree->AddChild("Inputs");
  inputs->SetKeyAttribute("name");
  VZelXmlNode* input = inputs->AddChild("Input name=\"1\"");
  // Rebuilt from the file, so its children are taken as given instead of being matched with the
  // tree.
  VZelXmlNode* list = tree->AddChild("List Enabled=\"1\"");
  list->SetRebuildOnLoad(true);
  std::string text;
  std::int64_t pos = 0;
  std::vector<std::string> unused, twice;
  // Bogus and Extra have no place and are named by their path, keyed elements with their key.
  // x-name is passed over, and version sits on the root. In List the later enabled is the
  // duplicate, found without regard to case; inside the rebuilt list a duplicate is named as well,
  // though an attribute there cannot be without a place.
  ASSERT_TRUE(tree->LoadFromString("<?xml?><root version=\"2\"><Inputs Bogus=\"x\"><Input name=\"1\" Extra=\"y\" x-name=\"DI1\"/></Inputs>"
                                   "<List Enabled=\"0\" enabled=\"1\"><Item a=\"1\" A=\"2\"/></List></root>",
                                   VZelXmlLoadMode::Merge, 0, text, pos, nullptr, &unused, &twice))
      << text;
  EXPECT_EQ(unused, (std::vector<std::string>{"Inputs/@Bogus", "Inputs/Input[name=1]/@Extra"}));
  EXPECT_EQ(twice, (std::vector<std::string>{"List/@enabled", "List/Item/@A"}));
  // With a list for unused names passed in, an attribute without a place is reported and not added
  // to the tree.
  EXPECT_EQ(inputs->StartTag(), "Inputs");
  EXPECT_EQ(input->GetAttribute("Extra", "none"), "none");
  EXPECT_EQ(list->GetAttribute("Enabled"), "0");
  EXPECT_EQ(list->GetChild(0)->GetAttribute("a"), "1");
}

TEST(XmlReadWrite, AMergeNamesEveryElementThatMatchedNothing)
{
  auto tree = VZelXmlNode::CreateDocument("root");
  VZelXmlNode* general = tree->AddChild("General");
  general->AddChild("Attempts");
  VZelXmlNode* inputs = tree->AddChild("Inputs");
  inputs->SetKeyAttribute("name");
  inputs->AddChild("Input name=\"1\"");
  tree->AddChild("List")->SetRebuildOnLoad(true);
  std::string text;
  std::int64_t pos = 0;
  std::vector<std::string> unused;
  // attempts fits Attempts without regard to case; the misspelled Atempts does not. Of an
  // unmatched element just the outermost name is listed: Input[name=2] without its Name, Other
  // without Deeper. Anything does not appear, since List is rebuilt from the file.
  ASSERT_TRUE(tree->LoadFromString("<?xml?><root><General><Atempts>3</Atempts><attempts>4</attempts></General>"
                                   "<Inputs><Input name=\"2\"><Name>x</Name></Input><Input name=\"1\"/></Inputs>"
                                   "<List><Anything/></List><Other><Deeper/></Other></root>",
                                   VZelXmlLoadMode::Merge, 0, text, pos, nullptr, &unused));
  EXPECT_EQ(unused, (std::vector<std::string>{"General/Atempts", "Inputs/Input[name=2]", "Other"}));
  EXPECT_EQ(general->GetChild(0)->GetRawText(), "4");
}

// An element given a second time for one place: the first stays, the second is named (keyed ones by
// their key), in a list rebuilt from the file every item counts.
TEST(XmlReadWrite, MergeKeepsTheFirstOfAnElementGivenTwiceAndNamesTheSecond)
{
  auto tree = VZelXmlNode::CreateDocument("root");
  VZelXmlNode* general = tree->AddChild("General");
  general->AddChild("StationName");
  VZelXmlNode* inputs = tree->AddChild("Inputs");
  inputs->SetKeyAttribute("name");
  VZelXmlNode* input = inputs->AddChild("Input name=\"1\"");
  input->AddChild("Name");
  VZelXmlNode* list = tree->AddChild("List");
  list->SetRebuildOnLoad(true);
  std::string text;
  std::int64_t pos = 0;
  std::vector<std::string> unused, twice;
  // Both spellings of the station name lead to one element: the first sets ONE, the second is
  // listed as the file spells it. The second Input with key 1 is passed over whole, so its Name
  // "b" does not replace "a". Items of the rebuilt list share a name without being duplicates.
  ASSERT_TRUE(tree->LoadFromString("<?xml?><root><General><StationName>ONE</StationName><stationname>TWO</stationname>"
                                   "</General><Inputs><Input name=\"1\"><Name>a</Name></Input>"
                                   "<Input name=\"1\"><Name>b</Name></Input></Inputs>"
                                   "<List><Item>1</Item><Item>2</Item></List></root>",
                                   VZelXmlLoadMode::Merge, 0, text, pos, nullptr, &unused, &twice));
  EXPECT_TRUE(unused.empty());
  EXPECT_EQ(twice, (std::vector<std::string>{"General/stationname", "Inputs/Input[name=1]"}));
  EXPECT_EQ(general->GetChild(0)->GetRawText(), "ONE");
  EXPECT_EQ(input->FindChild("Name")->GetRawText(), "a");
  EXPECT_EQ(list->GetChildCount(), 2);
}

TEST(XmlReadWrite, DeepButBoundedNestingReads)
{
  // This is the root and kXmlMaxDepth levels below it; one level more is refused, as the case
  // TooDeep shows.
  std::string doc = Nested(kXmlMaxDepth + 1);
  for (int i = 0; i < kXmlMaxDepth + 1; ++i) doc += "</n>";
  VZelXmlNode node;
  EXPECT_TRUE(Read(node, doc, VZelXmlLoadMode::Rebuild).ok);
}

TEST(XmlReadWrite, DeepTreesKeepTheirIndent)
{
  auto root = VZelXmlNode::CreateDocument("n");
  VZelXmlNode* node = root.get();
  // The root is at indent 0 and each child two blanks further in, so the hundredth stands at 200
  // and its parent's end tag at 198.
  for (int i = 0; i < 100; ++i) node = node->AddChild("n");
  node->SetRawText("deep");
  const std::string written = root->SaveToString();
  EXPECT_NE(written.find(std::string(200, ' ') + "<n>deep</n>\r\n" + std::string(198, ' ') + "</n>"),
            std::string::npos);
  VZelXmlNode again;
  ASSERT_TRUE(Read(again, written, VZelXmlLoadMode::Rebuild).ok);
  EXPECT_EQ(again.SaveToString(), written);
}

// The tree a configuration is merged into: key attribute "name", one list rebuilt from the file.
class XmlMergeTest : public ::testing::Test {
protected:
  XmlMergeTest() : root(VZelXmlNode::CreateDocument("EEPROMmap"))
  {
    root->SetKeyAttribute("name");
    root->AddChild("Setting name=\"A\"")->SetRawText("1");
    root->AddChild("Setting name=\"B\"")->SetRawText("2");
    // Has no name attribute; paths therefore show it with an empty key.
    list = root->AddChild("List");
    list->SetRebuildOnLoad(true);
    list->AddChild("Item")->SetRawText("default");
    // Taken last, so it describes the finished tree that a failed merge must leave unchanged.
    before = root->SaveToString();
  }
  std::unique_ptr<VZelXmlNode> root;
  VZelXmlNode* list;
  std::string before;
};

TEST_F(XmlMergeTest, MergesByKeyAndRebuildsFlaggedNode)
{
  VZelXmlNode* b = root->GetChild(1);
  // B is matched by its key and gets 20; C and Unknown have no counterpart and are left out, and
  // so is the comment, which keeps the count at 3. The list drops its default item and takes x and
  // y.
  const ReadResult r = Read(*root,
                            "<?xml?><EEPROMmap extra=\"x\"><Setting name=\"B\">20</Setting>"
                            "<Setting name=\"C\">30</Setting><Unknown><Deep>5</Deep></Unknown><!-- c -->"
                            "<List><Item>x</Item><Item>y</Item></List></EEPROMmap>",
                            VZelXmlLoadMode::Merge);
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(root->GetChild(0)->GetRawText(), "1");
  EXPECT_EQ(root->GetChild(1), b); // merged in place: references to it stay valid
  EXPECT_EQ(b->GetRawText(), "20");
  EXPECT_EQ(root->GetAttribute("extra"), "x");
  ASSERT_EQ(list->GetChildCount(), 2);
  EXPECT_EQ(list->GetChild(0)->GetRawText(), "x");
  EXPECT_EQ(list->GetChild(1)->GetRawText(), "y");
}

// Every node stays where it was, also those of a list the file leaves out, and a merge into a node
// below the root names what it left out through the node's parents.
TEST_F(XmlMergeTest, KeepsEveryNodeItDoesNotRebuild)
{
  VZelXmlNode* a = root->GetChild(0);
  // Held to show by address that the list's default item is the same node afterwards, not an equal
  // copy.
  VZelXmlNode* item = list->GetChild(0);
  ASSERT_TRUE(Read(*root, "<?xml?><EEPROMmap><Setting name=\"A\" v=\"1\">7</Setting></EEPROMmap>", VZelXmlLoadMode::Merge).ok);
  EXPECT_EQ(root->GetChild(0), a);
  // No list for unused names is passed here, and the new attribute v is added. In
  // AMergeNamesAttributesGivenTwiceOrWithoutAPlace, where such a list is passed, an attribute new
  // to the tree is reported and left out.
  EXPECT_EQ(a->StartTag(), "Setting name=\"A\" v=\"1\"");
  EXPECT_EQ(a->GetRawText(), "7");
  EXPECT_EQ(root->GetChild(1)->GetRawText(), "2");
  ASSERT_EQ(list->GetChild(0), item);
  EXPECT_EQ(item->GetRawText(), "default");

  VZelXmlNode* inner = list->GetChild(0);
  std::vector<std::string> unused, twice;
  std::string text;
  std::int64_t pos = 0;
  // The merge starts two levels down, and the reported path still begins just below the root. List
  // has no name and shows an empty key. Gone matches nothing either time, so it appears two times
  // among the unused.
  ASSERT_TRUE(inner->LoadFromString("<?xml?><Item>n<Gone/><Gone/></Item>", VZelXmlLoadMode::Merge, 0, text, pos,
                                    nullptr, &unused, &twice))
      << text;
  EXPECT_EQ(inner->GetRawText(), "n");
  EXPECT_EQ(unused, (std::vector<std::string>{"List[name=]/Item/Gone", "List[name=]/Item/Gone"}));
}

TEST_F(XmlMergeTest, OtherRootIsReadThroughAndReported)
{
  bool differs = false;
  std::string text;
  std::int64_t pos;
  // A root of another name is no failure: the document is read to its end, the flag is set, and
  // nothing is merged, so A keeps 1.
  EXPECT_TRUE(root->LoadFromString("<?xml?><Other><Setting name=\"A\">9</Setting></Other>", VZelXmlLoadMode::Merge,
                                   0, text, pos, &differs));
  EXPECT_TRUE(differs);
  EXPECT_EQ(root->GetChild(0)->GetRawText(), "1");
}

TEST_F(XmlMergeTest, CommentsInsideSkippedElementsAreReadThrough)
{
  // Unknown is skipped, comment and child included, and the reader must find its way back to the
  // level of Setting.
  const ReadResult r = Read(*root,
                            "<?xml?><EEPROMmap><Unknown><!-- note --><Deep>5</Deep></Unknown>"
                            "<Setting name=\"B\">20</Setting></EEPROMmap>",
                            VZelXmlLoadMode::Merge);
  ASSERT_TRUE(r.ok) << r.text << " at " << r.pos;
  EXPECT_EQ(root->GetChild(1)->GetRawText(), "20");
  bool differs = false;
  std::string text;
  std::int64_t pos;
  EXPECT_TRUE(root->LoadFromString("<?xml?><Other><!-- note --></Other>", VZelXmlLoadMode::Merge, 0, text, pos,
                                   &differs))
      << text;
  EXPECT_TRUE(differs);
}

TEST_F(XmlMergeTest, FailedMergeLeavesTheTreeAsItWas)
{
  VZelXmlNode* b = root->GetChild(1);
  // The error comes last, after a sound change to B and a rebuilt list, so a merge that wrote
  // straight into the tree would have left both behind. The node itself must also be the same one,
  // so that pointers stay valid after a failure.
  const ReadResult r = Read(*root,
                            "<?xml?><EEPROMmap><Setting name=\"B\">20</Setting><List><Item>x</Item></List>"
                            "<Setting name=\"A\">5</Wrong></EEPROMmap>",
                            VZelXmlLoadMode::Merge);
  EXPECT_FALSE(r.ok);
  // The expected name is given in upper case, the one found as written.
  EXPECT_EQ(r.text, "Closing tag /Wrong instead of SETTING");
  EXPECT_EQ(root->SaveToString(), before);
  EXPECT_EQ(root->GetChild(1), b);
}

TEST(XmlReadWrite, FailedRebuildLeavesTheNodeAsItWas)
{
  auto root = VZelXmlNode::CreateDocument("keep");
  root->AddChild("child");
  const std::string before = root->SaveToString();
  EXPECT_FALSE(Read(*root, "<?xml?><a><b></a>", VZelXmlLoadMode::Rebuild).ok);
  EXPECT_EQ(root->SaveToString(), before);
}

TEST(XmlReadWrite, CreateFromStreamThrowsWithPosition)
{
  std::istringstream in("<?xml?><a><b");
  try {
    // The returned node is not needed, as the call has to throw; FAIL reports the case where it
    // does not.
    VZelXmlNode::CreateFromStream(in, 0);
    FAIL() << "no exception";
  } catch (const VZelXmlException& e) {
    // The position is given in decimal and, after the dollar sign, in hexadecimal: 12 is C.
    EXPECT_STREQ(e.what(), "XML parsing error at byte 12 ($C), err=cannot get tag");
  }
}

TEST(XmlReadWrite, SaveToFileReplacesTheFileWhole)
{
  QTemporaryDir dir;
  const std::string name = (dir.path() + "/sub/config.xml").toStdString();
  auto root = VZelXmlNode::CreateDocument("EEPROMmap");
  root->AddChild("a")->SetRawText("1");
  ASSERT_TRUE(root->SaveToFile(name)); // creates the missing folder
  root->GetChild(0)->SetRawText("2");
  // The second save meets an existing file and must leave just the new content.
  ASSERT_TRUE(root->SaveToFile(name));
  QFile file(QString::fromStdString(name));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), root->SaveToString());
  EXPECT_EQ(QDir(dir.path() + "/sub").entryList(QDir::Files).size(), 1); // no temporary file left

  // A folder in the way: the file cannot be created.
  ASSERT_TRUE(QDir(dir.path()).mkpath("blocked.xml"));
  std::string error;
  EXPECT_FALSE(root->SaveToFile((dir.path() + "/blocked.xml").toStdString(), &error));
  // Finding the expected words at index 0 means that the message begins with them; the reason
  // after the colon is left open.
  EXPECT_EQ(error.rfind("cannot create " + (dir.path() + "/blocked.xml").toStdString() + ": ", 0), 0u) << error;
}

TEST(XmlReadWrite, SaveToFileTakesPathsAsTheFileSystemsBytes)
{
  QTemporaryDir dir;
  // The name holds a letter outside ASCII, converted to the form SaveToFile takes; the check
  // through Qt shows that the file was created under that name.
  const std::string name = platform::PathFromQString(dir.path() + QString::fromUtf8("/\u010Dlen.xml"));
  auto root = VZelXmlNode::CreateDocument("EEPROMmap");
  ASSERT_TRUE(root->SaveToFile(name));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + QString::fromUtf8("/\u010Dlen.xml")));
  EXPECT_EQ(platform::PathFromQString(platform::PathToQString(name)), name);
}

} // namespace
