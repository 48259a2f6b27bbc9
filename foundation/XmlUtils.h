#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
enum class SaveFault;
}

class VZelXmlNode;

// The rarely used part of a node. Texts are kept raw (escaped UTF-8 as in the file).
struct VZelXMLNode_advanced {
  std::string Declaration; // after "<?xml", up to and including the final "?", plus tags before the root
  bool HasBom = false;
  std::string Text;
  std::string KeyAttribute; // lower case
  bool RebuildOnLoad = false;
  // Called with (the node holding this data, the node that changed).
  std::function<void(VZelXmlNode* holder, VZelXmlNode* changed)> OnChange;
};

enum class VZelXmlLoadMode { Merge = 0, Skip = 1, Rebuild = 2 };

// Reader flags.
inline constexpr int kXmlKeepTexts = 1;       // keep line ends and outer blanks of texts as written
inline constexpr int kXmlNoDeclarationOk = 2; // accept a document whose first tag is not a declaration
// A file a person or another tool wrote: XML lets it leave the declaration out.
inline constexpr int kXmlUserFile = kXmlNoDeclarationOk;

// Elements nested deeper than this fail with kXmlTooDeep instead of exhausting the stack.
inline constexpr int kXmlMaxDepth = 256;
inline constexpr const char* kXmlTooDeep = "nesting too deep";
// A document holding a character XML forbids (a NUL, another control character) is refused with
// this text, at the character's byte.
inline constexpr const char* kXmlForbiddenChar = "character not allowed in XML";
// A start tag whose attributes do not read (no name, no value, a "<" out of place) fails with this text.
inline constexpr const char* kXmlDamagedTag = "syntax err in tag";
// The other reasons a document is refused, each at the byte where reading stopped. Those ending in ": "
// are followed by a name: the element left open, the encoding named.
inline constexpr const char* kXmlNoRoot = "no element in the document";
inline constexpr const char* kXmlTextOutside = "text outside the root element";
inline constexpr const char* kXmlNoDeclaration = "no XML declaration";
inline constexpr const char* kXmlCutTag = "cannot get tag";
inline constexpr const char* kXmlEmptyTag = "empty tag";
inline constexpr const char* kXmlUnexpectedClosing = "unexpected closing tag";
inline constexpr const char* kXmlUnclosed = "element not closed: ";
inline constexpr const char* kXmlEncoding = "encoding not read: ";
// Bytes that are plainly another encoding than the declaration names (UTF-8 with letters beyond ASCII
// under a one-byte code page, UTF-16 under any other name): what the bytes are, a blank, the declared
// name. Read by the declaration they would become other letters.
inline constexpr const char* kXmlEncodingDiffers = "bytes differ from the declared encoding: ";
// Bytes of an encoding the reader does not take, told by the bytes themselves (UTF-16, with or without
// its byte-order mark): the encoding's name follows.
inline constexpr const char* kXmlBytesEncoding = "bytes in an encoding not read: ";
// More attributes on one tag, or more comments, CDATA sections and processing instructions among one
// element's text, than any document of the program's has: refused where the one too many ends.
inline constexpr int kXmlMaxAttributes = 65536;
inline constexpr int kXmlMaxTextPieces = 1 << 20;
inline constexpr const char* kXmlTooManyAttributes = "too many attributes in a tag";
inline constexpr const char* kXmlTooManyPieces = "too many pieces in a text";
// "Closing tag </x> instead of Y": the closing tag as read and the open element's name in upper case.
inline constexpr const char* kXmlWrongClosing = "Closing tag ";
inline constexpr const char* kXmlWrongClosingInstead = " instead of ";

// An attribute whose name begins "x-": written for a human reader of the file, never read back.
bool IsInformationalAttribute(std::string_view name);
// The mark the writer gives an element whose text begins or ends in a blank or line end. Its references
// keep the text whole for this reader, but another tool writes them back as the characters, which a
// reader trims; a marked text is read whole. Older copies of the program pass over an "x-" attribute,
// where they would tell XML's own xml:space as an attribute without a place; that one is read as well.
inline constexpr const char* kXmlKeepBlanksMark = "x-space";
inline constexpr const char* kXmlKeepBlanksValue = "preserve";
// Whether an attribute, its value as written (quoted or not), asks for the element's text to be kept whole.
bool IsKeepBlanksAttribute(std::string_view name);
bool KeepsBlanks(std::string_view name, std::string_view value);

class VZelXmlException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An XML element kept close to its written form: the start tag as raw text (name and attributes as in
// the file, escaped UTF-8), the raw text, and the owned children. Attributes are found and edited in
// the raw start tag, so untouched attributes are written back byte for byte.
class VZelXmlNode {
public:
  VZelXmlNode() = default;
  ~VZelXmlNode();
  VZelXmlNode(const VZelXmlNode&) = delete;
  VZelXmlNode& operator=(const VZelXmlNode&) = delete;

  // Tag: 8-bit text in the system code page, the name optionally followed by attributes as written.
  static std::unique_ptr<VZelXmlNode> CreateNamed(const std::string& tag);
  // A root with the usual declaration of XML 1.0, UTF-8, standalone.
  static std::unique_ptr<VZelXmlNode> CreateDocument(const std::string& name);
  // Reads a whole document; throws VZelXmlException with the position and reason on failure.
  static std::unique_ptr<VZelXmlNode> CreateFromStream(std::istream& stream, int flags);

  const std::string& StartTag() const { return startTag_; }
  int NameLength() const { return nameLength_; }
  VZelXmlNode* Parent() const { return parent_; }

  // Children. A node without a child list is written as an empty element.
  bool HasChildList() const { return children_.has_value(); }
  int GetChildCount() const { return children_ ? static_cast<int>(children_->size()) : 0; }
  VZelXmlNode* GetChild(int index) const;
  // Index outside 0 .. count throws EListError.
  void InsertChild(std::unique_ptr<VZelXmlNode> node, int index);
  void AppendChild(std::unique_ptr<VZelXmlNode> node);
  VZelXmlNode* AddChild(const std::string& tag);
  VZelXmlNode* AddChildForStep(const std::string& step);
  void DeleteChild(int index);
  std::unique_ptr<VZelXmlNode> ExtractChild(int index);
  void Clear(bool removeAttributes);
  void CopyFrom(const VZelXmlNode& source);

  // Name and text.
  std::string GetName() const { return startTag_.substr(0, static_cast<std::size_t>(nameLength_)); }
  std::string GetUpperName() const;
  void SetName(const std::string& name);
  const std::string& GetRawText() const;
  void SetRawText(const std::string& text);
  // The text in the current language's 8-bit code page.
  std::string GetText() const;
  void SetText(const std::string& text);
  // The text in the given code page (a device text's); lost tells whether a character had none
  // there (and became "?").
  std::string GetTextIn(int codePage, bool& lost) const;
  void SetTextIn(const std::string& text, int codePage);
  // The same for a device's text: a letter the code page lacks becomes its plain letter and is added
  // to folded; lost only for what has none there.
  std::string GetTextFolded(int codePage, std::u16string& folded, bool& lost) const;
  // The text as the file gives it: a reference that cannot be decoded stays as written.
  std::string GetTextUtf8() const;
  // False when the text holds what reads as no character (a reference that cannot be decoded, bytes that
  // are no UTF-8); GetText shows such places as replacement characters.
  bool TextReadsWhole() const;
  // The path below the document's root element, a keyed child with its key:
  // "configuration/DigitalInputs/DigitalInput[name=x]".
  std::string GetPath() const;
  static std::string EscapeText(const std::string& s);
  static std::string EscapeTextW(const std::u16string& w);
  static std::string UnescapeText(const std::string& s);
  static std::u16string UnescapeTextW(const std::string& s);

  // Extra data.
  std::string GetDeclaration() const;
  void SetDeclaration(const std::string& declaration);
  bool GetHasBom() const;
  void SetHasBom(bool hasBom);
  std::string GetKeyAttribute() const;
  void SetKeyAttribute(const std::string& name);
  bool GetRebuildOnLoad() const;
  void SetRebuildOnLoad(bool rebuild);
  void SetOnChange(std::function<void(VZelXmlNode* holder, VZelXmlNode* changed)> handler);

  // Attributes, found case-insensitively in the raw start tag.
  enum AttributeKind { AttrAbsent = 0, AttrBare = 1, AttrUnquoted = 2, AttrQuoted = 3 };
  // pos is 1-based; total covers name, "=" and value; valueOffset is from pos to the value.
  AttributeKind LocateAttribute(const std::string& name, int& pos, int& total, int& valueOffset) const;
  // Whether the start tag ends in an unquoted value, which a blank must follow before the tag's end.
  bool EndsInUnquotedValue() const;
  // The names of the attributes as the start tag holds them, in order.
  std::vector<std::string> AttributeNames() const;
  std::string GetAttribute(const std::string& name, const std::string& defaultValue = {}) const;
  std::u16string GetAttributeW(const std::string& name, const std::u16string& defaultValue = {}) const;
  std::u16string GetAttributeRawW(const std::string& name) const;
  // The value as the file gives it, UTF-8: a reference that cannot be decoded stays as written.
  std::string GetAttributeUtf8(const std::string& name) const;
  // False when the value holds a reference that cannot be decoded (GetAttributeW shows U+FFFD there).
  bool AttributeDecodes(const std::string& name) const;
  void SetAttribute(const std::string& name, const std::string& value, bool addIfMissing);
  void SetAttributeW(const std::string& name, const std::u16string& value, bool addIfMissing);
  void SetAttributeRawW(const std::string& name, const std::u16string& rawValue, bool addIfMissing);
  void SetAttributeRaw(const std::string& name, const std::string& rawValue, bool addIfMissing);
  VZelXmlNode* FindChildByAttribute(const std::string& name, const std::u16string& value) const;

  // Finding and paths.
  VZelXmlNode* FindChild(const std::string& tag) const;
  VZelXmlNode* SelectChild(const std::string& step) const;
  VZelXmlNode* FindPath(const std::string& path, bool create);

  void NotifyChanged(VZelXmlNode* changed);

  // Reading. On failure the tree is left as it was; errorPos is the byte offset where reading stopped
  // and errorText the innermost reason (empty for a missing declaration or an early end).
  // rootNameDiffers (optional) tells whether a merged document's root had another name than this node.
  bool LoadFromStream(std::istream& stream, std::int64_t& errorPos, int flags, std::string& errorText);
  bool LoadFromStreamMode(std::istream& stream, VZelXmlLoadMode mode, int flags, std::string& errorText,
                          std::int64_t& errorPos, bool* rootNameDiffers = nullptr);
  // unused (optional, merging only) gets the paths of the file's elements that matched no element of
  // this tree, so were left out (a keyed one with its key: "Inputs/Input[name=3]"); twice (optional,
  // merging only) those of elements given again for an element the file filled already, which keep
  // the first one's content.
  bool LoadFromString(const std::string& bytes, VZelXmlLoadMode mode, int flags, std::string& errorText,
                      std::int64_t& errorPos, bool* rootNameDiffers = nullptr,
                      std::vector<std::string>* unused = nullptr, std::vector<std::string>* twice = nullptr);

  // Writing, with this node as the root.
  void SaveToStream(std::ostream& stream) const;
  std::string SaveToString() const;
  // Writes a temporary file beside fileName and renames it over it, so a failed write keeps the old file.
  // Every failure (create, write, replace) gives false, with its reason in errorText and the system's
  // cause in fault when given.
  bool SaveToFile(const std::string& fileName, std::string* errorText = nullptr, platform::SaveFault* fault = nullptr) const;

private:
  friend class VZelXmlReader;
  friend class VZelXmlWriter;

  // A node whose start tag is already UTF-8 as in a file: the reader keeps such bytes unconverted.
  static std::unique_ptr<VZelXmlNode> CreateRaw(std::string startTagUtf8);
  VZelXMLNode_advanced& Extra();
  // Appended in place, so a text read in many pieces costs what its bytes do.
  void AppendRawText(std::string_view text);
  // An attribute's value between its quotes, escaped as written (quoted false for an unquoted one).
  std::string QuotedAttributeValue(const std::string& name, bool& quoted) const;
  // The value as GetAttributeRawW decodes it: quotes and references as written, "\"\"" for a bare name.
  std::string_view RawAttributeValue(const std::string& name) const;
  void ReplaceStartTagRange(const std::string& text, int pos, int count);
  // Gives each attribute of the start tag, in order, the raw value valueOf has for its name (none:
  // kept), in one pass however many there are.
  void SetAttributesRawInPlace(const std::function<std::optional<std::string>(const std::string& name)>& valueOf);
  std::unique_ptr<VZelXmlNode> DeepCopy() const;
  void TakeContentOf(VZelXmlNode& other);
  // What a merge gave a DeepCopy of this tree; rebuilt names the copy's nodes read anew as a whole.
  void TakeMergeOf(VZelXmlNode& merged, const std::function<bool(const VZelXmlNode*)>& rebuilt);

  std::string startTag_;
  int nameLength_ = 0;
  std::optional<std::vector<std::unique_ptr<VZelXmlNode>>> children_;
  VZelXmlNode* parent_ = nullptr;
  std::unique_ptr<VZelXMLNode_advanced> extra_;
};
