#include "devices/DeviceModules.h"

#include <type_traits>

namespace {

// The module class of Map with its frame factory, taken from the frames by name.
template <class Map, auto Frame> ModuleClass Made(const char* name, const DeviceFrameFactories& frames)
{
  return {name,
          [frame = frames.*Frame](VUniModule& owner, int enabled, int brandVariant) {
            return std::make_unique<Map>(owner, enabled, brandVariant, frame);
          },
          [](VUniModule& owner, int enabled, int brandVariant) {
            return std::make_unique<Map>(owner, enabled, brandVariant, std::remove_cvref_t<decltype(frames.*Frame)>{});
          }};
}

// The same for the B5 modules, which also ask for their options.
template <class Map, auto Frame> ModuleClass MadeWithOptions(const char* name, const DeviceFrameFactories& frames)
{
  return {name,
          [frame = frames.*Frame, chooser = frames.b5Options](VUniModule& owner, int enabled, int brandVariant) {
            return std::make_unique<Map>(owner, enabled, brandVariant, frame, chooser);
          },
          [](VUniModule& owner, int enabled, int brandVariant) {
            return std::make_unique<Map>(owner, enabled, brandVariant, std::remove_cvref_t<decltype(frames.*Frame)>{},
                                         std::remove_cvref_t<decltype(frames.b5Options)>{});
          }};
}

using F = DeviceFrameFactories;

// A type and version with no variant, and one variant of it with the options its new configuration takes.
DeviceTypeRow Plain(uint32_t type, uint16_t version) { return {type, version, {}, {}}; }
DeviceTypeRow Variant(uint32_t type, uint16_t version, const char* variant, const char* options)
{
  return {type, version, variant, options};
}

std::vector<DeviceModuleEntry> Table()
{
  using A4 = VPluggedMemoryMapA4__D3__80;
  using A8 = VPluggedMemoryMapA8__D3__81;
  using KX6 = VPluggedMemoryMapA0__D3__02_v2;
  using B5 = VPluggedMemoryMapB5__12__F0;
  using B5v3 = VPluggedMemoryMapB5__12__F0_v3;
  using KX2 = VPluggedMemoryMap01DA0_123_01;
  using KX4 = VPluggedMemoryMap03__D3__02;
  using KX6v1 = VPluggedMemoryMapA0__D3__02;
  using Term30 = VPluggedMemoryMap30__D3__82;
  using ADC3 = VPluggedMemoryMap19__D3__82;
  using A37 = VPluggedMemoryMapA2__D3__80_v1;
  using A37K = VPluggedMemoryMapA3__D3__80_v1;
  using Terms = VPluggedMemoryMap31__D3__82;
  using KX4X = VPluggedMemoryMap08__D3__02;
  using Ostrel = VPluggedMemoryMap23__D3__82;
  constexpr uint32_t eight = KX4X::EightInputs;
  return {
      {"A4__D3__80", Made<A4, &F::kxa7>, {3, 4, 5}, {Plain(0xA4D380, 0x0200), Plain(0xA4D381, 0x0200)}},
      {"A8__D3__81", Made<A8, &F::kxa8>, {3, 4, 5}, {Plain(0xA8D380, 0x0200), Plain(0xA8D381, 0x0200)}},
      {"A0__D3__02_v2", Made<KX6, &F::kx6v2>, {3}, {Plain(0xA0D302, 0x0200), Plain(0xA0D302, 0x0300)}},
      {"B5__12__F0", MadeWithOptions<B5, &F::kxa9>, {3, 4, 5},
       {Variant(0xB512F0, 0x0100, "A", "-A"), Variant(0xB512F0, 0x0100, "D", "-D"),
        Variant(0xB512F0, 0x0132, "A", "-A"), Variant(0xB512F0, 0x0132, "D", "-D"),
        Variant(0xB512F0, 0x0201, "A", "-A"), Variant(0xB512F0, 0x0201, "D", "-D"),
        // The KX9D names no variant; its new configuration is the A's, and so is what its device tells.
        DeviceTypeRow{0xB51280, 0x0100, {}, "-A"}}},
      {"01DA0_123_01", Made<KX2, &F::kx2>, {2},
       {Plain(0x01DA01, 0x0108), Plain(0x01DA02, 0x0200), Plain(0x01DA03, 0x0108)}},
      {"03__D3__02", Made<KX4, &F::kx4>, {2}, {Plain(0x03D302, 0x0105)}},
      {"B5__12__F0_v3", MadeWithOptions<B5v3, &F::kxa9v3>, {3, 4, 5},
       {Variant(0xB512F0, 0x0300, "A", "-A"), Variant(0xB512F0, 0x0300, "D", "-D"),
        Variant(0xB512F0, 0x0300, "T", "-T")}},
      {"A0__D3__02", Made<KX6v1, &F::kx6>, {2}, {Plain(0xA0D302, 0x0100)}},
      {"30__D3__82", Made<Term30, &F::kxterm>, {2}, {Plain(0x30D382, 0x0100)}},
      {"19__D3__82", Made<ADC3, &F::kxadc3>, {2},
       {Plain(0x19D382, 0x0107), Plain(0x19D382, 0x0200), Plain(0x19D382, 0x0300)}},
      {"A2__D3__80_v1", Made<A37, &F::kxadc3>, {2}, {Plain(0xA2D380, 0x0128)}},
      {"A3__D3__80_v1", Made<A37K, &F::kxadc3>, {2}, {Plain(0xA3D380, 0x0128)}},
      {"31__D3__82", Made<Terms, &F::kxterms>, {3},
       {Plain(0x31D382, 0x0107), Plain(0x31D382, 0x0200), Plain(0x31D382, 0x0300), Plain(0x32D382, 0x0200),
        Plain(0x33D382, 0x0300)}},
      {"08__D3__02", Made<KX4X, &F::kx4x>, {2},
       {Plain(0x08D302, 0x0700), Variant(eight | 0x08D302, 0x0700, "8", ""), Plain(0x07D302, 0x0700),
        Variant(eight | 0x07D302, 0x0700, "8", "")}},
      {"23__D3__82", Made<Ostrel, &F::ostrel>, {2},
       {Plain(0x23D382, 0x0107), Plain(0x23D382, 0x0200), Plain(0x23D382, 0x0300)}},
  };
}

} // namespace

const std::vector<DeviceModuleEntry>& DeviceModuleTable()
{
  static const std::vector<DeviceModuleEntry> table = Table();
  return table;
}

std::vector<ModuleClass> DeviceModuleClasses(const DeviceFrameFactories& frames)
{
  std::vector<ModuleClass> classes;
  for (const DeviceModuleEntry& entry : DeviceModuleTable()) classes.push_back(entry.make(entry.name, frames));
  return classes;
}
