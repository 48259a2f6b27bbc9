#pragma once
#include "model/FakeServices.h"
#include "foundation/XmlUtils.h"
#include "lists/VGlobalUserList.h"
#include "lists/VPhoneList.h"
#include "lists/VUserList.h"
#include "model/VConfigByteArray.h"
#include "model/XmlNodeElement.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

namespace kxtest {

// The showing image up to the used length, as spaced lower-case hex.
inline std::string ImageHex(VConfigByteArray& image)
{
  QByteArray out;
  for (int i = 0; i < image.GetUsedLength(); ++i) out.append(char(image.GetShowingByte(i)));
  return out.toHex(' ').toStdString();
}

inline std::string Hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex(' ').toStdString(); }

// Where a node of the image's layout tree lies after a layout, and its bytes as spaced hex (at -1
// when the layout does not reach it): a test compares the parts it is about, so that a layout
// change elsewhere moves nothing it checks.
struct Span {
  int at = -1;
  std::string hex;
};

inline Span SpanOf(VConfigByteArray& image, const VEepSetting* node)
{
  // Measuring lays nothing out (the layout itself measures twice before it writes). A group's
  // children are looked into only where they fill the group exactly.
  Span found;
  std::function<void(VEepSetting*, int&)> walk = [&](VEepSetting* n, int& position) {
    const int start = position;
    n->Write(image, position, true);
    if (n == node) {
      QByteArray bytes;
      for (int i = start; i < position; ++i) bytes.append(char(image.GetShowingByte(i)));
      found = {start, bytes.toHex(' ').toStdString()};
      return;
    }
    auto* group = dynamic_cast<VEepSettingGroup*>(n);
    if (!group || found.at >= 0) return;
    int inner = start;
    for (VEepSetting* child : group->Children()) walk(child, inner);
    if (inner != position && found.at >= 0) found = {};
  };
  int position = 0;
  walk(&image.Root(), position);
  return found;
}

inline void ShowBytes(VConfigByteArray& image, const std::string& hex)
{
  const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(hex));
  for (int i = 0; i < bytes.size(); ++i) image.setShowingByte(i, uint8_t(bytes[i]));
}

// A configuration of the older layout: a pointer table (phone list, the table's five parts), an
// event table of two events, then the bodies in a list area.
struct ListsConfig {
  explicit ListsConfig(VSettingTop& root)
      : table(root.Add(std::make_unique<VGlobalUserList>(&root))),
        lh(root.Add(std::make_unique<VUserList>(&root, &table, "EEPROM", "HintDigInLHevent", "LH %1", 0))),
        hl(root.Add(std::make_unique<VUserList>(&root, &table, "EEPROM", "HintDigInHLevent", "HL %1", 0))),
        phones(root.Add(std::make_unique<VPhoneList>(&root, "FormPhoneList", "Caption", "List %1", 0)))
  {
    phones.GetEep()->AbsentWhenEmpty = false;
    pointers.addSubSetting(phones.GetEep()->GetAddrWord());
    pointers.addSubSetting(table.GetEep()->GetAddrWord());
    pointers.addSubSetting(table.GetNamesEep()->GetAddrWord());
    pointers.addSubSetting(table.GetPhonesEep()->GetAddrWord());
    pointers.addSubSetting(table.GetPrefixesEep()->GetAddrWord());
    pointers.addSubSetting(table.GetCodesEep()->GetAddrWord());
    eventLH.addSubSetting(&reservedLH);
    eventLH.addSubSetting(lh.GetEep()->GetAddrWord());
    eventHL.addSubSetting(&reservedHL);
    eventHL.addSubSetting(hl.GetEep()->GetAddrWord());
    events.addSubSetting(&eventLH);
    events.addSubSetting(&eventHL);
    events.addSubSetting(&eventEnd);
    area.addSubSetting(phones.GetEep());
    area.addSubSetting(table.GetEep());
    area.addSubSetting(table.GetNamesEep());
    area.addSubSetting(table.GetPhonesEep());
    area.addSubSetting(table.GetPrefixesEep());
    area.addSubSetting(table.GetCodesEep());
    area.addSubSetting(lh.GetEep());
    area.addSubSetting(hl.GetEep());
  }
  void Place(VConfigByteArray& image)
  {
    image.Root().addSubSetting(&pointers);
    image.Root().addSubSetting(&events);
    image.Root().addSubSetting(&area);
  }
  // Elements of a loaded document, in the order SetXml makes them.
  void BindXml(IXmlElement& config)
  {
    table.SetXmlNode(config.Child(0));
    lh.SetXmlNode(config.Child(1)->Child(0));
    hl.SetXmlNode(config.Child(2)->Child(0));
    phones.SetXmlNode(config.Child(3));
  }
  void SetXml(IXmlElement& config)
  {
    table.SetXmlNode(config.AddChild("GlobalUserList"));
    lh.SetXmlNode(config.AddChild("Event")->AddChild("UserList"));
    hl.SetXmlNode(config.AddChild("Event")->AddChild("UserList"));
    phones.SetXmlNode(config.AddChild("Phones"));
  }

  VGlobalUserList& table;
  VUserList& lh;
  VUserList& hl;
  VPhoneList& phones;
  VEepSettingGroup pointers{"pointers"};
  VEepSettingGroup events{"events"};
  VOneEvent eventLH{0x10, &lh, "caEventLH10"};
  VOneEvent eventHL{0x20, &hl, "caEventHL20"};
  VESReserved reservedLH{1};
  VESReserved reservedHL{1};
  VESFixedByte eventEnd{0xFF};
  VEepSettingGroup area{"area"};
};

// A settings root with an image and fake services.
struct ListsRig {
  ListsRig()
  {
    svc.controller.root = &root;
    image.SetMemorySize(2048);
  }
  std::string Layout()
  {
    image.LayoutSettings(false, false);
    return ImageHex(image);
  }
  FakeServices svc;
  VSettingTop root;
  VConfigByteArray image;
};

} // namespace kxtest
