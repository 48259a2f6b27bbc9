/*
 * Turns the list of new-configuration images into records and back, and picks the image that suits
 * a requested device. ReadServedImages hands each entry line to ParseServedImageLine, which takes
 * the format ServedImageLine writes, so those two must change together. FindServedImage then
 * searches the resulting vector, where list order decides which entry is the default. Type and
 * version texts come from the same two helpers in list lines, error messages and the help table,
 * so they look alike everywhere.
 */
#include "tools/devsim/NewImageIndex.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace devsim {

// Prints only the low 24 bits, a byte at a time: 0xA4D380 gives "A4-D3-80", and an options byte
// above them does not show.
std::string SimTypeText(uint32_t type)
{
  char text[16];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X", unsigned(type >> 16 & 0xFF), unsigned(type >> 8 & 0xFF),
                unsigned(type & 0xFF));
  return text;
}

// The high byte is the major version and the low byte the minor one, printed in decimal: 0x0107
// gives "1.07" and 0x010A gives "1.10".
std::string SimVersionText(uint16_t version)
{
  char text[16];
  std::snprintf(text, sizeof text, "%u.%02u", unsigned(version >> 8), unsigned(version & 0xFF));
  return text;
}

// Unlike the texts above, the name carries the version in hexadecimal and keeps an options byte of
// the type: %06x is a minimum width, so 0x0108D302 gives "108d302".
std::string NewImageFileName(uint32_t type, uint16_t version, const std::string& variant)
{
  char name[48];
  std::snprintf(name, sizeof name, "kx-devsim-%06x-%04x", unsigned(type), unsigned(version));
  std::string text = name;
  if (!variant.empty()) {
    text += '-';
    for (char c : variant) text += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return text + ".img";
}

std::string ServedImageLine(const ServedImage& image)
{
  std::string protocols;
  for (int p : image.protocols) {
    if (!protocols.empty()) protocols += ',';
    protocols += std::to_string(p);
  }
  // Fields are separated by blanks, so an empty variant needs a placeholder to keep the later
  // fields in their places.
  const std::string variant = image.variant.empty() ? "-" : image.variant;
  std::string options;
  for (char c : image.options) {
    char hex[4];
    // Without the cast to unsigned char, a byte above 7F would be sign-extended where char is
    // signed and print more than two digits.
    std::snprintf(hex, sizeof hex, "%02X", unsigned(static_cast<unsigned char>(c)));
    options += hex;
  }
  return SimTypeText(image.type) + ' ' + SimVersionText(image.version) + ' ' + variant + ' ' + protocols + ' ' +
         std::to_string(image.memory) + ' ' + image.file + (options.empty() ? "" : ' ' + options);
}

bool ParseServedImageLine(const std::string& line, ServedImage& out)
{
  std::istringstream in(line);
  std::string type, version, variant, protocols, memory, file, options, rest;
  if (!(in >> type >> version >> variant >> protocols >> memory >> file)) return false;
  // The options field may be absent, but anything after it refuses the line.
  if ((in >> options) && (in >> rest)) return false;
  unsigned a = 0, b = 0, c = 0, major = 0, minor = 0;
  char end = 0;
  // The trailing %c matches only if text is left over, so a count of exactly 3 means the whole
  // field was read.
  if (type.size() != 8 || std::sscanf(type.c_str(), "%2x-%2x-%2x%c", &a, &b, &c, &end) != 3) return false;
  if (std::sscanf(version.c_str(), "%u.%u%c", &major, &minor, &end) != 2 || major > 255 || minor > 255) return false;
  ServedImage image;
  image.type = a << 16 | b << 8 | c;
  image.version = uint16_t(major << 8 | minor);
  image.variant = variant == "-" ? std::string() : variant;
  std::istringstream list(protocols);
  for (std::string p; std::getline(list, p, ',');) {
    if (p.size() != 1 || p[0] < '2' || p[0] > '5') return false;
    image.protocols.push_back(p[0] - '0');
  }
  // Digits only, and at most six of them, keep std::stoul below from throwing.
  if (image.protocols.empty() || memory.find_first_not_of("0123456789") != std::string::npos || memory.size() > 6)
    return false;
  image.memory = std::stoul(memory);
  image.file = file;
  // An even count of hexadecimal digits lets the loop take them in pairs: "4F5054" becomes "OPT".
  if (options.size() % 2 || options.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return false;
  for (size_t i = 0; i < options.size(); i += 2) image.options += char(std::stoul(options.substr(i, 2), nullptr, 16));
  out = image;
  return image.memory > 0;
}

bool ReadServedImages(const std::string& path, std::vector<ServedImage>& out, std::string& error)
{
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the list of new configurations " + path;
    return false;
  }
  // Cleared only once the file is open; if a later line fails, the entries read before it stay in
  // out.
  out.clear();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and # lines count too, so the number in the message is the line's place in the file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    ServedImage image;
    if (!ParseServedImageLine(line, image)) {
      error = path + " line " + std::to_string(number) + " does not read: " + line;
      return false;
    }
    out.push_back(image);
  }
  return true;
}

namespace {

// "A4-D3-80, A8-D3-80, ...": the types served, each once.
std::string TypesServed(const std::vector<ServedImage>& images)
{
  std::string text;
  // Insertion tells whether a type is new, so one with several versions is named once, where it
  // first appears in the list.
  std::set<uint32_t> seen;
  for (const ServedImage& i : images)
    if (seen.insert(i.type & 0xFFFFFF).second) text += (text.empty() ? "" : ", ") + SimTypeText(i.type);
  return text;
}

// "1.07, 2.00" or "3.00 A, 3.00 D": what is served of a type.
std::string VersionsServed(const std::vector<ServedImage>& images, uint32_t type)
{
  std::string text;
  for (const ServedImage& i : images)
    if ((i.type & 0xFFFFFF) == type)
      text += (text.empty() ? "" : ", ") + SimVersionText(i.version) + (i.variant.empty() ? "" : " " + i.variant);
  return text;
}

} // namespace

// The result points into images, so it holds only while that vector lives unchanged.
const ServedImage* FindServedImage(const std::vector<ServedImage>& images, uint32_t type, bool hasVersion,
                                   uint16_t version, const std::string& variant, std::string& error)
{
  type &= 0xFFFFFF;
  // These record how far the search got, so the message names the first thing that had no match:
  // type, version or variant.
  bool typeKnown = false, versionKnown = false;
  for (const ServedImage& i : images) {
    if ((i.type & 0xFFFFFF) != type) continue;
    typeKnown = true;
    if (hasVersion && i.version != version) continue;
    if (!hasVersion) version = i.version;
    if (i.version != version) continue;
    versionKnown = true;
    // With no variant asked, the first entry that gets this far wins.
    if (variant.empty() || i.variant == variant) return &i;
  }
  if (!typeKnown)
    error = "no new configuration of type " + SimTypeText(type) + " is laid out; types served: " + TypesServed(images);
  else if (!versionKnown)
    error = "no new configuration of " + SimTypeText(type) + " version " + SimVersionText(version) +
            " is laid out; served: " + VersionsServed(images, type);
  else
    error = "no new configuration of " + SimTypeText(type) + " " + SimVersionText(version) + " variant " + variant +
            " is laid out; served: " + VersionsServed(images, type);
  return nullptr;
}

std::string ServedImagesTable(const std::vector<ServedImage>& images, const std::string& password)
{
  std::string text = "  type      version  variant  protocols (default first)  password on 4 and 5\n";
  for (const ServedImage& i : images) {
    std::string protocols;
    bool login = false;
    for (int p : i.protocols) {
      if (!protocols.empty()) protocols += ' ';
      protocols += std::to_string(p);
      // One protocol of 4 or above is enough for the row to show the password.
      login = login || p >= 4;
    }
    char line[160];
    // The column widths follow the heading above; change both together.
    std::snprintf(line, sizeof line, "  %-8s  %-7s  %-7s  %-25s  %s\n", SimTypeText(i.type).c_str(),
                  SimVersionText(i.version).c_str(), i.variant.empty() ? "-" : i.variant.c_str(), protocols.c_str(),
                  login ? password.c_str() : "-");
    text += line;
  }
  return text;
}

} // namespace devsim
