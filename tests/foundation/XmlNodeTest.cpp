/*
 * Tests the XML node as a tree in memory, mostly without the parser. A node holds its start tag as
 * raw text, so reading and editing attributes works on that string, and an edit that alters it
 * reports a change. Children are owned by their parent and found by name together with a key
 * attribute, by a condition in brackets or by a path. The last tests fix what a copy takes over
 * and the exact layout the writer gives.
 */
#include "foundation/XmlUtils.h"

#include "foundation/XmlEscape.h"
#include "foundation/ZelList.h"

#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The argument is the inside of a start tag without its brackets, here with a quoted, an unquoted
// and a bare attribute.
std::unique_ptr<VZelXmlNode> UserNode() { return VZelXmlNode::CreateNamed("User id=\"7\" name=abc flag"); }

TEST(XmlNodeAttributes, ReadsEachKindOfAttribute)
{
  auto node = UserNode();
  EXPECT_EQ(node->GetName(), "User");
  EXPECT_EQ(node->GetAttribute("id", "x"), "7");
  EXPECT_EQ(node->GetAttribute("NAME", "x"), "abc");
  // A bare attribute reads as empty; the default is returned just for a missing one.
  EXPECT_EQ(node->GetAttribute("flag", "x"), "");
  EXPECT_EQ(node->GetAttribute("other", "x"), "x");
  EXPECT_EQ(node->GetAttributeRawW("id"), u"\"7\"");
  EXPECT_EQ(node->GetAttributeRawW("flag"), u"\"\"");
  EXPECT_EQ(node->GetAttributeRawW("other"), u"");
  int pos, total, offset;
  EXPECT_EQ(node->LocateAttribute("name", pos, total, offset), VZelXmlNode::AttrUnquoted);
  // Positions count from 1: name=abc begins at index 12 of the start tag, is 8 long, and its value
  // starts 5 further on.
  EXPECT_EQ(pos, 13);
  EXPECT_EQ(total, 8);
  EXPECT_EQ(offset, 5);
}

TEST(XmlNodeAttributes, EditsTheRawStartTagInPlace)
{
  auto node = UserNode();
  int changes = 0;
  // Counts the reports, one for each of the four edits below that alter the start tag.
  node->SetOnChange([&](VZelXmlNode*, VZelXmlNode*) { ++changes; });
  node->SetAttribute("ID", "8", false);
  EXPECT_EQ(node->StartTag(), "User id=\"8\" name=abc flag");
  // An empty raw value leaves the bare name, without an equals sign.
  node->SetAttributeRaw("name", "", false);
  EXPECT_EQ(node->StartTag(), "User id=\"8\" name flag");
  // The last argument allows a missing attribute to be added; with false the tag stays as it is
  // and a developer note is raised.
  node->SetAttribute("new", "1", true);
  EXPECT_EQ(node->StartTag(), "User id=\"8\" name flag new=\"1\"");
  node->SetAttributeRaw("flag", "\"on\"", false);
  EXPECT_EQ(node->StartTag(), "User id=\"8\" name flag=\"on\" new=\"1\"");
  EXPECT_EQ(changes, 4);
  node->SetAttribute("id", "8", false); // same bytes: no change to report
  EXPECT_EQ(changes, 4);

  kxtest::DebugNoteCounter notes;
  node->SetAttribute("missing", "1", false);
  EXPECT_EQ(node->StartTag(), "User id=\"8\" name flag=\"on\" new=\"1\"");
  EXPECT_EQ(notes.notes.size(), 1u);
}

TEST(XmlNodeAttributes, EscapesValuesAndConvertsWideOnes)
{
  auto node = VZelXmlNode::CreateNamed("a");
  node->SetAttribute("v", "a<b", true);
  EXPECT_EQ(node->StartTag(), "a v=\"a&lt;b\"");
  EXPECT_EQ(node->GetAttribute("v"), "a<b");
  node->SetAttributeW("w", u"\u010Ce\u0161tina", true);
  EXPECT_EQ(node->GetAttribute("w"), "\xC4\x8C" "e\xC5\xA1tina"); // stored as UTF-8, read without decoding
  EXPECT_EQ(node->GetAttributeW("w"), u"\u010Ce\u0161tina");
  EXPECT_EQ(node->FindChildByAttribute("w", u"x"), nullptr);
  // A raw value is taken as it stands: quoted and escaped already.
  node->SetAttributeRawW("r", u"\"x&amp;y\"", true);
  EXPECT_EQ(node->GetAttribute("r"), "x&y");
  EXPECT_EQ(VZelXmlNode::EscapeText("a<b&\"c\""), XmlEscape("a<b&\"c\""));
  EXPECT_EQ(VZelXmlNode::UnescapeText(VZelXmlNode::EscapeText("a<b&c")), "a<b&c");
}

class XmlFindChildTest : public ::testing::Test {
protected:
  XmlFindChildTest() : root(VZelXmlNode::CreateNamed("Inputs"))
  {
    root->SetKeyAttribute("Name");
    // The root owns both children, so these pointers last as long as it does.
    first = root->AddChild("Input name=\"1\"");
    second = root->AddChild("Input name=\"2\"");
  }
  std::unique_ptr<VZelXmlNode> root;
  VZelXmlNode* first;
  VZelXmlNode* second;
};

TEST_F(XmlFindChildTest, MatchesByKeyAttribute)
{
  EXPECT_EQ(root->GetKeyAttribute(), "name");
  EXPECT_EQ(root->FindChild("Input name=\"2\""), second);
  EXPECT_EQ(root->FindChild("input name=\"1\" other=\"x\""), first);
  EXPECT_EQ(root->FindChild("Input name=\"3\""), nullptr);
  // Without a key in the tag sought, the later of the two children is found.
  EXPECT_EQ(root->FindChild("Input"), second);
  EXPECT_EQ(root->FindChild("Output"), nullptr);
  EXPECT_EQ(root->FindChildByAttribute("name", u"2"), second);
}

TEST_F(XmlFindChildTest, SelectsByConditionList)
{
  EXPECT_EQ(root->SelectChild("Input[@name=1]"), first);
  EXPECT_EQ(root->SelectChild("Input[]"), second);
  EXPECT_EQ(root->SelectChild("Input[@name=9]"), nullptr);
  EXPECT_EQ(root->SelectChild("Input[name]"), nullptr); // no at sign: ends, selects nothing here
  // A condition compares what the value reads, references decoded.
  VZelXmlNode* third = root->AddChild("Input name=\"&#65;&amp;\"");
  EXPECT_EQ(root->SelectChild("Input[@name=A&]"), third);
  // The condition's value is taken literally: a reference in it is not decoded and matches
  // nothing.
  EXPECT_EQ(root->SelectChild("Input[@name=&#65;&amp;]"), nullptr);
  EXPECT_EQ(root->SelectChild("Input[@name=2]"), second);
}

// A key matches by what it reads, however either side writes it: references, UTF-8, a bare name.
struct KeyWriting {
  const char* held;   // the child's key attribute as its tag holds it
  const char* sought; // the key as the tag looked for gives it
  bool same;
};

class XmlKeyWritings : public ::testing::TestWithParam<KeyWriting> {};

TEST_P(XmlKeyWritings, MatchWhatTheKeyReads)
{
  const KeyWriting& w = GetParam();
  VZelXmlNode root;
  std::string text;
  std::int64_t pos = 0;
  // The child under test comes second, after an Input without the key. Loading from text lets the
  // held form pass through the reader.
  ASSERT_TRUE(root.LoadFromString(std::string("<?xml?><Inputs><Input x=\"0\"/><Input ") + w.held + "/></Inputs>",
                                  VZelXmlLoadMode::Rebuild, 0, text, pos))
      << text;
  root.SetKeyAttribute("name");
  EXPECT_EQ(root.FindChild(std::string("Input name=") + w.sought), w.same ? root.GetChild(1) : nullptr)
      << w.held << " / " << w.sought;
}

// Values are compared with their letter case, the attribute name without, and an unquoted 1
// differs from a quoted one. The blank after name=1 ends the unquoted value before the slash.
INSTANTIATE_TEST_SUITE_P(
    Keys, XmlKeyWritings,
    ::testing::Values(KeyWriting{"name=\"A\"", "\"A\"", true}, KeyWriting{"name=\"A\"", "\"&#65;\"", true},
                      KeyWriting{"name=\"&#x41;\"", "\"A\"", true}, KeyWriting{"name=\"a&amp;b\"", "\"a&#38;b\"", true},
                      KeyWriting{"name=\"\xC4\x8C\"", "\"&#268;\"", true},
                      KeyWriting{"name=\"\xC4\x8C\"", "\"\xC4\x8C\"", true},
                      KeyWriting{"name=\"\xC4\x8C\"", "\"C\"", false}, KeyWriting{"name=\"A\"", "\"a\"", false},
                      KeyWriting{"name=\"A\"", "\"B\"", false}, KeyWriting{"name=\"&#65;\"", "\"&#66;\"", false},
                      KeyWriting{"NAME=\"1\"", "\"1\"", true}, KeyWriting{"name=1 ", "1", true},
                      KeyWriting{"name=1 ", "\"1\"", false}, KeyWriting{"other=\"1\"", "\"1\"", false}));

TEST(XmlNodePaths, FindPathWalksAndCreates)
{
  VZelXmlNode root;
  VZelXmlNode* b = root.FindPath("a/b", true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName(), "b");
  EXPECT_EQ(b->Parent()->GetName(), "a");
  EXPECT_EQ(root.FindPath("a/c", false), nullptr);
  // Either slash separates steps, and names match without regard to case.
  EXPECT_EQ(root.FindPath("A\\B", false), b);
  EXPECT_EQ(root.FindPath("a//c", false), root.GetChild(0)); // an empty step ends the walk
}

TEST(XmlNodeChildren, ListRulesAndOwnership)
{
  auto root = VZelXmlNode::CreateNamed("r");
  EXPECT_FALSE(root->HasChildList());
  // Inserting or deleting past the end throws, while GetChild returns null there.
  EXPECT_THROW(root->InsertChild(VZelXmlNode::CreateNamed("x"), 1), EListError);
  root->AddChild("a");
  root->InsertChild(VZelXmlNode::CreateNamed("b"), 0);
  EXPECT_EQ(root->GetChild(0)->GetName(), "b");
  EXPECT_EQ(root->GetChild(2), nullptr);
  // Ownership passes to the caller, and the node loses its parent.
  auto extracted = root->ExtractChild(0);
  EXPECT_EQ(extracted->Parent(), nullptr);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_THROW(root->DeleteChild(1), EListError);
  root->DeleteChild(0);
  // The emptied list still exists, so the element is written as a start and an end tag; Clear
  // drops the list and the short form returns.
  EXPECT_TRUE(root->HasChildList());
  EXPECT_EQ(root->SaveToString(), "<r>\r\n</r>\r\n");
  root->Clear(false);
  EXPECT_EQ(root->SaveToString(), "<r/>\r\n");
}

TEST(XmlNodeChildren, CopyFromKeepsExistingChildrenFirst)
{
  auto source = VZelXmlNode::CreateNamed("s k=\"1\"");
  source->AddChild("c x=\"2\"")->SetRawText("t");
  source->SetRawText("text");
  source->SetKeyAttribute("k");
  auto target = VZelXmlNode::CreateNamed("old");
  target->AddChild("mine");
  // Start tag and text are replaced, copied children follow those already there, and the key
  // attribute is not taken over.
  target->CopyFrom(*source);
  EXPECT_EQ(target->StartTag(), "s k=\"1\"");
  EXPECT_EQ(target->GetChildCount(), 2);
  EXPECT_EQ(target->GetChild(1)->StartTag(), "c x=\"2\"");
  EXPECT_EQ(target->GetChild(1)->GetRawText(), "t");
  EXPECT_EQ(target->GetRawText(), "text");
  EXPECT_EQ(target->GetKeyAttribute(), "");
}

TEST(XmlNodeWriter, LayoutOfElements)
{
  auto root = VZelXmlNode::CreateDocument("EEPROMmap");
  root->SetHasBom(true);
  root->AddChild("Name")->SetRawText("x");
  root->AddChild("Empty");
  VZelXmlNode* list = root->AddChild("List");
  // A text beside children shares a line with the first of them: two blanks, the text, then the
  // item's own indent of four.
  list->SetRawText("t");
  list->AddChild("Item");
  EXPECT_EQ(root->SaveToString(),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<EEPROMmap>\r\n  <Name>x</Name>\r\n  <Empty/>\r\n  <List>\r\n  t    <Item/>\r\n  </List>\r\n"
            "</EEPROMmap>\r\n");
  std::ostringstream stream;
  root->SaveToStream(stream);
  EXPECT_EQ(stream.str(), root->SaveToString());
  // Without a declaration the byte-order mark is left out too, though it is still set: the output
  // starts directly with the root tag.
  root->SetDeclaration({});
  EXPECT_EQ(root->SaveToString().substr(0, 12), "<EEPROMmap>\r");
}

} // namespace
