/*
 * Keeps a list of telephone numbers as coded entries and moves them between typed text, XML, the
 * device image and the attached views. Text enters through EncodePhoneListEntry, in SetItem as in
 * LoadFromXml, and ItemText decodes an entry again for display and saving. Edits and loads change
 * Items, which Accept copies to AcceptedItems and Revert takes back; reading the image goes the
 * other way, filling AcceptedItems first. The layout node writes the body and publishes its start
 * in an address word, which Measure and Read need to find the list. The free Loaded functions
 * check single texts of a file and report what they refuse.
 */
#include "lists/VPhoneList.h"

#include "foundation/PhoneNumberArg.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlEscape.h"
#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSVBA_TelNum.h"
#include "model/ValueCodings.h"
#include "model/XmlElement.h"
#include "model/XmlNodeElement.h"
#include "platform/CodePage.h"

#include <algorithm>

std::string EncodePhoneListEntry(std::string_view text, bool& error)
{
  std::string bytes = EncodeInvertedPhonePdu(text, error);
  // Byte 1 holds the complemented type, so 255 is stored as 255 - 255 = 0.
  if (bytes.size() >= 2 && uint8_t(bytes[1]) == 0) {
    // Only a ",255" suffix gives type 255; keep the number, drop the suffix.
    const auto comma = text.find(',');
    bool ignored = false;
    // A fault in the number itself may go to ignored, because error is set in any case. The caller
    // thus gets bytes together with a refusal and must look at error before it stores them.
    bytes = EncodeInvertedPhonePdu(text.substr(0, comma), ignored);
    error = true;
  }
  return bytes;
}

namespace {

// A problem quotes the file's text as UTF-8; the loader has it in the device's code page.
std::string FileText(const std::string& text) { return WideToUtf8(CodePageToWide(text, kDeviceCodePage)); }

} // namespace

namespace {

// A file's number (UTF-8) as its cell's rule (`encode`) takes it, else refused as a load problem
// that names the fault.
template <typename Encode>
std::string LoadedNumber(const std::string& text, const std::string& where, Encode encode)
{
  bool error = false;
  // encode serves only as a judge: its bytes are dropped, and the caller gets the normalised text
  // instead.
  encode(text, error);
  // What is taken is ASCII: the device's code page holds it as it stands.
  if (!error) return NormalisePhoneText(text);
  ReportRefusedPhoneLoad(where, text);
  return {};
}

} // namespace

std::string LoadedPhoneText(const std::string& text, const std::string& where)
{
  return LoadedNumber(text, where, [](const std::string& t, bool& e) { EncodePhonePdu(t, e); });
}

std::string LoadedPhoneListText(const std::string& text, const std::string& where)
{
  return LoadedNumber(text, where, [](const std::string& t, bool& e) { EncodePhoneListEntry(t, e); });
}

std::string LoadedDigitCode(const std::string& text, const std::string& where, int maxLength)
{
  const size_t first = text.find_first_not_of(" \t");
  // A blank text means that no code is given, so it is not reported.
  if (first == std::string::npos) return {};
  const std::string code = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && int(code.size()) <= maxLength) return code;
  // The reason depends on which test failed: with maxLength 4, "12345" is reported as lrInvalid
  // and "12a" as lrDigitsOnly.
  ReportLoadProblem(TLoadProblem::lpValue, where, FileText(text),
                    digits ? TLoadProblem::lrInvalid : TLoadProblem::lrDigitsOnly);
  return {};
}

// Accepts other characters than digits and sets no limit on the length, unlike LoadedDigitCode.
// Only blanks left inside after trimming are refused: " 12 " gives "12", while "1 2" is reported.
std::string LoadedCodeText(const std::string& text, const std::string& where)
{
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::string code = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  if (code.find_first_of(" \t") == std::string::npos) return code;
  ReportLoadProblem(TLoadProblem::lpValue, where, FileText(text));
  return {};
}

VPhoneList2Eep::VPhoneList2Eep(VPhoneList& list) : List(list), AddrWord(std::make_unique<VESAddrWordLH>()) {}

bool VPhoneList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (AbsentWhenEmpty && List.Items.empty()) {
    if (AddrWord->setClientAddress(0, measureOnly)) MarkChanged(true);
    LayoutChanged = false;
    return true;
  }
  // The start must be published before position moves over the body.
  if (AddrWord->setClientAddress(position, measureOnly)) MarkChanged(true);
  for (const std::string& entry : List.Items) {
    // An empty entry would put down a lone 0, which readers take as the end of the list.
    if (entry.empty()) continue;
    if (!measureOnly) {
      for (size_t i = 0; i < entry.size(); ++i) image.setShowingByte(position + int(i), uint8_t(entry[i]));
      image.setShowingByte(position + int(entry.size()), 0);
    }
    // position advances in a measuring pass too, so both passes give the same size. Entries of 3
    // and 2 bytes take 4 + 3 + 1 = 8 bytes with the closing 0.
    position += int(entry.size()) + 1;
  }
  if (!measureOnly) image.setShowingByte(position, 0);
  ++position;
  LayoutChanged = false;
  return true;
}

// The walk starts at the published address, but the result counts from position, so a gap before
// the body is included. With position 100, address 110 and a body of 8 bytes, the closing 0 lies
// at 117 and the result is 18.
int VPhoneList2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int address = AddrWord->GetAddress();
  if (!VESAddr::IsSet(address)) return 0;
  image.NoteMeasuredPlace(*AddrWord, address, position);
  // Tells the 0 that ends a number from the one that closes the list: in the bytes 5 6 0 7 0 0
  // only the last 0 is met outside a number.
  bool inNumber = false;
  for (int p = address;; ++p) {
    if (!image.HasByte(source, p)) {
      image.FlagFault(missing);
      return p - position;
    }
    if (image.GetByte(source, p) != 0) inNumber = true;
    else if (inNumber) inNumber = false;
    else return p + 1 - position;
  }
}

bool VPhoneList2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  List.AcceptedItems.clear();
  const int address = AddrWord->GetAddress();
  // A list over the area before it (a damaged address) would take that area's bytes as numbers.
  bool missing = false;
  if (VESAddr::IsSet(address) &&
      !image.MayPlace(*AddrWord, {}, address, Measure(image, address, eeSourceShowing, missing), position))
    return true;
  if (VESAddr::IsSet(address)) {
    position = address;
    const int end = image.GetImageLength();
    // The image length bounds both loops, so a body without its closing 0 ends there and keeps the
    // numbers read so far.
    while (position < end) {
      std::string run;
      while (position < end) {
        const uint8_t b = image.GetShowingByte(position++);
        if (b == 0) break;
        run += char(b);
      }
      // A run without bytes is the closing 0; position already stands behind it.
      if (run.empty()) break;
      List.AcceptedItems.push_back(std::move(run));
    }
  }
  List.TakeAccepted();
  return false;
}

void VPhoneList2Eep::SetAddress(int address)
{
  if (AddrWord->setClientAddress(address, true)) MarkChanged(true);
}

// ---------------------------------------------------------------------------------------------

VPhoneList::VPhoneList(VSetting* parent, std::string captionSection, std::string captionKey,
                       std::string captionDefault, int number)
    : VPhoneXList(parent), Eep(std::make_unique<VPhoneList2Eep>(*this)), CaptionSection(std::move(captionSection)),
      CaptionKey(std::move(captionKey)), CaptionDefault(std::move(captionDefault)), Number_(number)
{
}

VPhoneList::~VPhoneList() = default;

bool VPhoneList::SetItem(int index, const std::string& text)
{
  if (index < 0 || index > int(Items.size())) return false;
  bool error = false;
  const std::string entry = EncodePhoneListEntry(text, error);
  if (index == int(Items.size())) Items.emplace_back();
  // A number that cannot be coded is not stored, not even its first part; an entry of its own stays
  // empty (and is not laid out) until the text can be.
  if (error) {
    SetErrorFlag(true);
    MarkForRefresh();
    return false;
  }
  if (Items[size_t(index)] == entry) return false;
  ChildChanged(this, false);
  // Stored before RequestAccept, so that an accept finds the new entry in Items.
  Items[size_t(index)] = entry;
  RequestAccept();
  return true;
}

void VPhoneList::DeleteItem(int index)
{
  if (index < 0 || index >= int(Items.size())) return;
  // Later entries move down by one, so an index kept by the caller then names the following
  // number.
  Items.erase(Items.begin() + index);
  ChildChanged(this, false);
  RequestAccept();
}

bool VPhoneList::IsEmpty() const
{
  // Entries left empty by refused texts do not count, so a list may have items and still be empty
  // here.
  return std::all_of(Items.begin(), Items.end(), [](const std::string& e) { return e.empty(); });
}

std::string VPhoneList::ItemText(const std::string& entry) { return DecodeInvertedPhonePdu(entry); }

std::string VPhoneList::GetCaption() const
{
  return FormatArgs(modelsvc::SuffixedText(CaptionSection, CaptionKey, CaptionDefault), {Number_ + 1});
}

void VPhoneList::SetXmlNode(IXmlElement* node)
{
  XmlNode = node;
  if (node) node->SetRebuildOnLoad(true);
}

void VPhoneList::AddView(std::unique_ptr<VPhoneListView> view) { Views.push_back(std::move(view)); }

void VPhoneList::RemoveView(VPhoneListView* view)
{
  for (size_t i = 0; i < Views.size(); ++i) {
    if (Views[i].get() != view) continue;
    // The view is released, not destroyed: whoever calls this owns it afterwards. The last view
    // then fills the gap, so removing A from A, B, C leaves C, B.
    Views[i].release();
    Views[i] = std::move(Views.back());
    Views.pop_back();
    return;
  }
}

void VPhoneList::TakeAccepted()
{
  Items = AcceptedItems;
  for (auto& v : Views) v->Refill();
}

std::string VPhoneList::getAsText(const std::string&, int)
{
  if (IsEmpty()) return {};
  const std::string crlf = "\r\n";
  std::string html = modelsvc::SuffixedText("FormPhoneList", "UserList", "Seznam uživatelů") + crlf;
  html += "<br>" + crlf + "<table>" + crlf + "  <tr>" + crlf;
  html += "    <th>" + modelsvc::SuffixedText("FormPhoneList", "ListView1_0", "Telefonní číslo") + "</th>" + crlf;
  html += "  </tr>" + crlf;
  for (const std::string& entry : Items) {
    html += "  <tr bgcolor=\"#E0E0E0\">" + crlf;
    html += "    <td>" + XmlEscape(ItemText(entry)) + "</td>" + crlf;
    html += "  </tr>" + crlf;
  }
  html += "</table>" + crlf + "<br>" + crlf;
  return html;
}

bool VPhoneList::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  // The call stands on the right of |=, so a change found earlier does not keep later views from
  // their pass.
  for (auto& v : Views)
    if (v->TakesPartInPass(pass)) changed |= v->DoPass(pass);
  return changed;
}

void VPhoneList::Refresh()
{
  for (auto& v : Views) v->Refresh();
  VSetting::Refresh();
}

namespace {
// The result tells whether the lists differed, which Accept and Revert pass on as their own.
bool CopyList(std::vector<std::string>& to, const std::vector<std::string>& from)
{
  if (to == from) return false;
  to = from;
  return true;
}
} // namespace

bool VPhoneList::Accept() { return CopyList(AcceptedItems, Items); }

bool VPhoneList::Revert() { return CopyList(Items, AcceptedItems); }

bool VPhoneList::LoadFromXml()
{
  if (!XmlNode) return true;
  // AcceptedItems keeps the former numbers until the loaded ones are accepted.
  Items.clear();
  bool error = false;
  // An element of another name is no number: told, not taken as one.
  ReportUnplaced(*XmlNode, {}, {"Phone"});
  for (int i = 0; i < XmlNode->ChildCount(); ++i) {
    IXmlElement* child = XmlNode->Child(i);
    if (!child || child->UpperName() != "PHONE") continue;
    ReportUnplaced(*child, {}, {});
    bool bad = false;
    // Judged in UTF-8: a number is ASCII once the blanks a web page gave it are gone.
    Items.push_back(EncodePhoneListEntry(child->GetTextUtf8(), bad));
    // A number that cannot be coded is reported by its fault and left out, never stored cut.
    if (bad) {
      ReportRefusedPhoneLoad(child->Path(), child->GetTextUtf8());
      // The refused number leaves an empty place, which Write skips.
      Items.back().clear();
    }
    error |= bad;
  }
  if (error) SetErrorFlag(true);
  Accepted = false;
  MarkForRefresh();
  return true;
}

bool VPhoneList::SaveToXml()
{
  if (!XmlNode) return true;
  ClearUnplaced(*XmlNode, {});
  for (const std::string& entry : Items)
    if (IXmlElement* phone = XmlNode->AddChild("Phone")) phone->SetText(ItemText(entry));
  return true;
}
