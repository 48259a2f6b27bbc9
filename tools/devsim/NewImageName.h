#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace devsim {

// The file beside kx-devsim that holds the image of a new configuration of a type and version, laid
// out at build time: "kx-devsim-a4d380.img" for version 2.0, "kx-devsim-a0d302-0300.img" for others.
inline std::string NewImageFileName(uint32_t type, uint16_t version)
{
  // An options byte above the type code (the 8-input 08-D3-02) names an image of its own.
  char name[48];
  if (version == 0x0200) std::snprintf(name, sizeof name, "kx-devsim-%06x.img", unsigned(type));
  else std::snprintf(name, sizeof name, "kx-devsim-%06x-%04x.img", unsigned(type), unsigned(version));
  return name;
}

// The version whose new image serves a device of this version: the B5 of version 3 lays out the
// same new configuration for every minor version.
inline uint16_t NewImageVersion(uint32_t type, uint16_t version)
{
  // The 31-D3-82 lays out one new configuration per major version.
  if ((type & 0xFFFFFF) == 0x31D382 && version >> 8 >= 1 && version >> 8 <= 3)
    return version >> 8 == 1 ? 0x0107 : uint16_t(version & 0xFF00);
  return (type & 0xFFFFFF) == 0xB512F0 && version >> 8 == 3 ? 0x0300 : version;
}

// The analog units 19-D3-82, A2-D3-80, A3-D3-80 and 23-D3-82.
inline bool AnalogUnitType(uint32_t type)
{
  const uint32_t t = type & 0xFFFFFF;
  return t == 0x19D382 || t == 0xA2D380 || t == 0xA3D380 || t == 0x23D382;
}

// The units of the older layout (01-DA-01/02/03, 03-D3-02, 07/08-D3-02, the 30-D3-82 terminal, the
// analog units).
inline bool OlderLayoutType(uint32_t type)
{
  const uint32_t t = type & 0xFFFFFF;
  return t == 0x01DA01 || t == 0x01DA02 || t == 0x01DA03 || t == 0x03D302 || t == 0x07D302 || t == 0x08D302 ||
         t == 0x30D382 || AnalogUnitType(type);
}

// The same for a type and version: the first KX6 (A0-D3-02 version 1) has the older layout too.
inline bool OlderLayoutType(uint32_t type, uint16_t version)
{
  return OlderLayoutType(type) || ((type & 0xFFFFFF) == 0xA0D302 && version >> 8 == 1);
}

// The memory of a device of the type that serves a new configuration.
inline unsigned long NewImageMemory(uint32_t type)
{
  return (type & 0xFFFFFF) == 0xA0D302 || OlderLayoutType(type) ? 2048 : 4096;
}

// The version a device of the type has when none is asked for: the one its module knows.
inline uint16_t DefaultVersion(uint32_t type)
{
  const uint32_t t = type & 0xFFFFFF;
  if (t == 0x01DA01 || t == 0x01DA03) return 0x0108;
  if (t == 0x30D382) return 0x0100;
  if (t == 0x19D382 || t == 0x23D382) return 0x0107;
  if (t == 0xA2D380 || t == 0xA3D380) return 0x0128;
  if (t == 0x33D382) return 0x0300;
  if (t == 0x07D302 || t == 0x08D302) return 0x0700;
  return t == 0x03D302 ? 0x0105 : 0x0200;
}

// The protocol a device of the type speaks when none is asked for: the older units speak protocol 2.
inline unsigned long DefaultProtocol(uint32_t type) { return OlderLayoutType(type) ? 2 : 3; }
inline unsigned long DefaultProtocol(uint32_t type, uint16_t version)
{
  return OlderLayoutType(type, version) ? 2 : 3;
}

} // namespace devsim
