#include "lists/VKX6UserList.h"

#include "foundation/XmlUtils.h"
#include "model/XmlNodeElement.h"
#include "model/ModelServices.h"

VKX6UserList2Eep::VKX6UserList2Eep(VKX6UserList& subset)
    : Subset(subset), AddrWord(std::make_unique<VESAddrWordLH>())
{
}

VKX6UserList2Eep::~VKX6UserList2Eep() = default;

bool VKX6UserList2Eep::Write(VConfigByteArray&, int&, bool measureOnly)
{
  LayoutChanged = false;
  if (TMostGlobalSubset* s = Subset.Table_.Subset(Subset.SubsetIndex_)) {
    // The word lies before the table, so the address settles over the repeated layout passes.
    if (AddrWord->setClientAddress(s->ImageAddress, measureOnly)) MarkChanged(true);
  }
  Subset.WarnOfEmptyCodes(measureOnly);
  return true;
}

int VKX6UserList2Eep::Measure(VConfigByteArray&, int, int, bool&) { return 0; }

bool VKX6UserList2Eep::Read(VConfigByteArray&, int&, int)
{
  if (TMostGlobalSubset* s = Subset.Table_.Subset(Subset.SubsetIndex_)) s->ImageAddress = AddrWord->GetAddress();
  Subset.MarkReadFromImage();
  return false;
}

// ---------------------------------------------------------------------------------------------

VKX6UserList::VKX6UserList(VSetting* parent, VMostGlobalUserList& table, std::string languageKey, std::string caption)
    : VSetting(parent), Table_(table), SubsetIndex_(table.RegisterSubset(this)),
      Eep(std::make_unique<VKX6UserList2Eep>(*this)), LanguageKey(std::move(languageKey)),
      CaptionText(std::move(caption))
{
}

VKX6UserList::~VKX6UserList()
{
  Eep.reset();
  if (SubsetIndex_ != -1) Table_.UnregisterSubset(SubsetIndex_, this);
}

void VKX6UserList::SetXmlNode(VZelXmlNode* node)
{
  XmlNode = node;
  if (node) node->SetRebuildOnLoad(true);
}

std::string VKX6UserList::GetCaption() const { return modelsvc::Text("EEPROM", LanguageKey, CaptionText); }

bool VKX6UserList::DiffersFromAccepted() { return Table_.SubsetDiffers(SubsetIndex_); }
bool VKX6UserList::Accept() { return Table_.AcceptSubset(SubsetIndex_); }
bool VKX6UserList::Revert() { return Table_.RevertSubset(SubsetIndex_); }

bool VKX6UserList::LoadFromXml()
{
  if (!XmlNode) return true;
  ReportUnplaced(*XmlNode, {}, {"User"});
  const bool ok = Table_.LoadSubsetFromXml(XmlNode, SubsetIndex_);
  ChildChanged(this, false);
  Accepted = false;
  MarkForRefresh();
  return ok;
}

bool VKX6UserList::SaveToXml() { return XmlNode ? Table_.SaveSubsetToXml(XmlNode, SubsetIndex_) : true; }

void VKX6UserList::MarkReadFromImage()
{
  Accepted = false;
  MarkForRefresh();
}

// Once for every layout that goes into the device or a file: the image raises the settings root's
// round counter to 0 for exactly one writing pass of each such layout (-1 after the root's first
// refresh, raised by one for the final pass; or 0 before any refresh, in the first writing pass).
void VKX6UserList::WarnOfEmptyCodes(bool measureOnly)
{
  if (!WarnEmptyCodes || measureOnly) return;
  const TMostGlobalSubset* s = Table_.Subset(SubsetIndex_);
  if (!s || s->Members.empty()) return;
  VSetting* top = this;
  while (top->Parent()) top = top->Parent();
  auto* root = dynamic_cast<VSettingTop*>(top);
  if (!root || root->PassRound != 0) return;
  const auto& users = Table_.Users();
  bool emptyCode = false;
  for (int32_t m : s->Members)
    if (m >= 0 && m < int(users.size()) && users[size_t(m)].Code.empty()) emptyCode = true;
  if (!emptyCode) return;
  modelsvc::AppBox(modelsvc::SuffixedText("EEPROM", "UserNoPwd",
                                          "Jeden z uživatelů má prázdné heslo. Nebude moci posílat SMS na zařízení."),
                   MB_ICONWARNING);
}
