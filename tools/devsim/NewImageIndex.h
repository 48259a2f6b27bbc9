#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// The list of the new configurations laid out at build time, beside kx-devsim: kx-newimage writes it
// from the program's table of device modules, so the simulator serves what the modules lay out and
// needs no module code itself.
inline constexpr const char* kNewImageIndexName = "kx-devsim-types.txt";

// One new configuration laid out: a type (an options byte above bit 24 for a variant of its own), a
// version, a variant ("" for none), the protocols the type speaks (the first is the default), the
// device's memory size, the image's file and the options text a device of the variant tells on the
// protocols that carry one ("" none; in the list as hexadecimal digits after the file).
struct ServedImage {
  uint32_t type = 0;
  uint16_t version = 0;
  std::string variant;
  std::vector<int> protocols;
  unsigned long memory = 0;
  std::string file;
  std::string options;
};

// The file beside kx-devsim holding the image: "kx-devsim-a4d380-0200.img", "kx-devsim-b512f0-0300-t.img".
std::string NewImageFileName(uint32_t type, uint16_t version, const std::string& variant = {});

// A line of the list, stable for tools and documents: "A4-D3-80 2.00 - 3,4,5 4096 kx-devsim-a4d380-0200.img".
std::string ServedImageLine(const ServedImage& image);
bool ParseServedImageLine(const std::string& line, ServedImage& out);
// Reads the list; false with the reason when it cannot be read or a line does not parse.
bool ReadServedImages(const std::string& path, std::vector<ServedImage>& out, std::string& error);

// The image for a device of a type (24 bits, as the device reports it), of the version when one is
// given (else the type's first) and of the variant when one is given (else the first of the version);
// none with a message naming what is served when the list has no such image.
const ServedImage* FindServedImage(const std::vector<ServedImage>& images, uint32_t type, bool hasVersion,
                                   uint16_t version, const std::string& variant, std::string& error);

// The list as --help shows it: type, version, variant, protocols (the default first) and the password a
// device asks on protocols 4 and 5.
std::string ServedImagesTable(const std::vector<ServedImage>& images, const std::string& password);

// "A4-D3-80" and "2.00" (the minor version in two decimal digits, as --version takes it).
std::string SimTypeText(uint32_t type);
std::string SimVersionText(uint16_t version);

} // namespace devsim
