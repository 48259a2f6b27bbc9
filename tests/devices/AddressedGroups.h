#pragma once
// The groups of a laid-out image that an address word places, found by walking the layout as a save
// lays it out: each node at the running position, a group's address word wherever its table lies.
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"

#include <algorithm>
#include <map>
#include <typeinfo>
#include <vector>

namespace kxtest {

struct AddressedGroup {
  int word = -1;     // the image offset of the address word (low byte first); -1 where the walk met none
  int address = 0;   // where the group begins
  int length = 0;    // its bytes
  bool array = false;  // a group with a start and an end word
};

class AddressedGroupWalk {
public:
  // The image as a file or a layout left it.
  explicit AddressedGroupWalk(VConfigByteArray& image) : Image(image)
  {
    int position = 0;
    Node(image.Root(), position);
  }

  // The check sums of the image as the walk found them, inner ones first: a file changed by a test
  // gets them made again, as the program that wrote it would have, so that only the change tells.
  void Resum(std::vector<uint8_t>& image) const
  {
    for (const Check& c : Checks_) {
      // A sum the walk cannot place within the image (a layout it does not follow) is left as it is.
      if (c.from < 0 || c.to < c.from || size_t(c.at) + (c.crc16 ? 2 : 1) > image.size() || size_t(c.to) > image.size())
        continue;
      if (c.crc16) {
        const uint16_t crc = Crc16Modbus(image.data() + c.from, c.to - c.from);
        image[size_t(c.at)] = uint8_t(crc);
        image[size_t(c.at) + 1] = uint8_t(crc >> 8);
      } else {
        unsigned sum = 1;
        for (int a = c.from; a < c.to; ++a) sum += image[size_t(a)];
        image[size_t(c.at)] = uint8_t(sum);
      }
    }
  }

  // In layout order.
  std::vector<AddressedGroup> Groups() const
  {
    std::vector<AddressedGroup> groups;
    for (const Placed& p : Placed_) {
      const auto at = Words.find(p.word);
      groups.push_back({at == Words.end() ? -1 : at->second, p.address, p.length, p.array});
    }
    return groups;
  }

private:
  struct Placed {
    const VESAddr* word;
    int address, length;
    bool array;
  };

  struct Check {
    int from, to;  // the bytes summed
    int at;        // where the sum stands
    bool crc16;    // a CRC-16 word, else an additive byte
  };

  void Children(VEepSettingGroup& group, int& position)
  {
    for (VEepSetting* child : group.Children()) Node(*child, position);
  }

  void Node(VEepSetting& node, int& position)
  {
    const std::type_info& type = typeid(node);
    auto* group = dynamic_cast<VEepSettingGroup*>(&node);
    if (group && !group->Enabled) return;
    const int from = position;
    if (type == typeid(VESGDakGroup)) {
      Children(*group, position);
      Placed_.push_back({static_cast<VESGDakGroup&>(node).GetAddressSetting(), from, position - from, false});
    } else if (type == typeid(VESG8Group)) {
      Children(*group, position);
      Placed_.push_back({static_cast<VESG8Group&>(node).GetStartAddressSetting(), from, position - from, true});
      bool missing = false;
      position = from + node.Measure(Image, from, eeSourceShowing, missing);
    } else if (type == typeid(VESGDakCRC)) {
      Children(*group, position);
      Checks_.push_back({from, position, position, false});
      ++position;
    } else if (type == typeid(VESGNewCRC2)) {
      position += 2;
      Children(*group, position);
      Checks_.push_back({from + 2, position, from, true});
    } else if (type == typeid(VEepSettingGroup)) {
      Children(*group, position);
    } else {
      bool missing = false;
      const int length = std::max(0, node.Measure(Image, position, eeSourceShowing, missing));
      if (const auto* word = dynamic_cast<const VESAddr*>(&node)) Words[word] = position;
      // A group of its own kind (a record) is walked as a sequence where that gives its length.
      if (group) {
        const std::map<const VESAddr*, int> words = Words;
        const size_t placed = Placed_.size(), checks = Checks_.size();
        Children(*group, position);
        if (position == from + length) return;
        Words = words;
        Placed_.resize(placed);
        Checks_.resize(checks);
      }
      position = from + length;
    }
  }

  VConfigByteArray& Image;
  std::map<const VESAddr*, int> Words;
  std::vector<Placed> Placed_;
  std::vector<Check> Checks_;
};

} // namespace kxtest
