#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace devsim {

// The file beside kx-devsim that holds the image of a new configuration of a type and version, laid
// out at build time: "kx-devsim-a4d380.img" for version 2.0, "kx-devsim-a0d302-0300.img" for others.
inline std::string NewImageFileName(uint32_t type, uint16_t version)
{
  char name[48];
  if (version == 0x0200) std::snprintf(name, sizeof name, "kx-devsim-%06x.img", unsigned(type & 0xFFFFFF));
  else std::snprintf(name, sizeof name, "kx-devsim-%06x-%04x.img", unsigned(type & 0xFFFFFF), unsigned(version));
  return name;
}

// The memory of a device of the type that serves a new configuration.
inline unsigned long NewImageMemory(uint32_t type) { return (type & 0xFFFFFF) == 0xA0D302 ? 2048 : 4096; }

} // namespace devsim
