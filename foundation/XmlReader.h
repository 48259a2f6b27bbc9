#pragma once
#include "foundation/XmlUtils.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Reads one XML document from bytes into a node tree: the declaration (its encoding honoured), comments,
// a document type and processing instructions before the root, start and end tags with attributes in
// either quotes, empty-element tags, texts, CDATA sections and comments between elements. Used by
// VZelXmlNode::LoadFromString; ErrorPos counts the file's bytes consumed when reading stopped.
class VZelXmlReader {
public:
  VZelXmlReader(std::string_view bytes, int flags) : bytes_(bytes), flags_(flags) {}

  bool ReadDocument(VZelXmlNode& node, VZelXmlLoadMode mode, std::string& errorText, std::int64_t& errorPos,
                    bool& rootNameDiffers);
  // Merging: the paths of the file's elements that match no element of the tree go to list, and of
  // attributes the tree's element does not have ("Inputs/Input[name=1]/@x").
  void CollectUnused(std::vector<std::string>* list) { unused_ = list; }
  // Merging: the paths of elements given again for an element already read go to list, and of
  // attributes given again in one tag; the first one's content stays.
  void CollectTwice(std::vector<std::string>* list) { twice_ = list; }
  // Merging: the nodes read anew as a whole, for their content is rebuilt on load.
  const std::unordered_set<const VZelXmlNode*>& Rebuilt() const { return rebuilt_; }

private:
  // A tag read, or why none was: the bytes ended before a "<", another byte stood there, or the bytes
  // ended inside the tag.
  enum class TagRead { Ok, End, Stray, Cut };
  TagRead ReadTag(std::string_view& tag, bool* bomSeen);
  bool FailTag(TagRead read);
  // A document in a one-byte code page its declaration names is read as UTF-8; false (with the reason)
  // for an encoding that cannot be read.
  bool Decode();
  std::size_t OriginalOffset(std::size_t pos) const;
  bool ReadProlog(VZelXmlNode& node, VZelXmlLoadMode mode);
  void AppendText(VZelXmlNode& node, std::string_view text);
  // The element's end: its text trimmed as a whole, unless the element is marked to keep it whole (then
  // only blanks between child elements go). Always true.
  bool Closed(VZelXmlNode& node, VZelXmlLoadMode mode, bool keepBlanks, bool elementRead);
  // whole: a text of blanks alone gets the line ends' rule too.
  bool ReadText(std::string_view& text, bool whole);
  bool ReadElement(VZelXmlNode& node, VZelXmlLoadMode mode, std::string_view tag, int depth);
  // blanksAfter: the blanks that followed the tag before its ">" (trimmed off). placesKnown: merging, the
  // node's own attributes are all the file may give (others go to the unused list). keepBlanks: the tag
  // marks the text to be kept whole.
  bool TakeAttributes(VZelXmlNode& node, std::string_view attributes, std::string_view blanksAfter, bool placesKnown,
                      bool& keepBlanks);
  // The attributes of a tag as the node takes them: the first of each name, the mark to keep a text
  // whole left out when merging.
  std::string AttributesAsTaken(std::string_view attributes, std::string_view blanksAfter) const;
  // Whether the end tag of the element name stands at byte at (then read past it).
  bool EndTagAt(std::size_t at, std::string_view name);
  void NoteUnused(const VZelXmlNode& parent, std::string tag, std::vector<std::string>& list);
  bool Fail(const char* text);
  bool Fail(std::string text);

  std::string_view bytes_;
  std::size_t pos_ = 0;
  int flags_;
  std::string error_;
  bool rootNameDiffers_ = false;
  // Merged into a tree, the mark to keep a text whole is taken by the reader: the writer gives it anew
  // from the text.
  bool merging_ = false;
  std::string textScratch_;
  std::string converted_;
  std::vector<std::string>* unused_ = nullptr;
  std::vector<std::string>* twice_ = nullptr;
  std::unordered_set<const VZelXmlNode*> merged_;
  std::unordered_set<const VZelXmlNode*> rebuilt_;
};
