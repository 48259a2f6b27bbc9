/*
 * Keeps one table of the device modules and turns it into the module classes that the selection
 * works with. Each table entry holds a pointer to a Made or MadeWithOptions instantiation, which
 * fixes the map class and its member of DeviceFrameFactories at compile time. DeviceModuleClasses
 * later calls that pointer with the actual frame factories. The table itself therefore needs no
 * frames and can be read for names, protocols and rows alone.
 */
#include "devices/DeviceModules.h"

#include <type_traits>

namespace {

// The module class of Map with its frame factory, taken from the frames by name.
template <class Map, auto Frame> ModuleClass Made(const char* name, const DeviceFrameFactories& frames)
{
  // Two makers are returned: the first passes the frame factory on, the second passes a
  // default-constructed one of the same type. The factory is copied into the lambda, so the result
  // does not depend on how long `frames` lives.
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
  // Both the frame factory and the options chooser are copied into the first maker; the second
  // gets default-constructed ones for both.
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
  // The order of entries matters, as DeviceModuleClasses keeps it. The alias in Made and the one
  // before Rows() must be the same class, or a module would be listed with another's types.
  // Modules may share a frame factory, as 19__D3__82, A2__D3__80_v1 and A3__D3__80_v1 share
  // kxadc3.
  return {
      {"A4__D3__80", Made<A4, &F::kxa7>, {3, 4, 5}, A4::Rows()},
      {"A8__D3__81", Made<A8, &F::kxa8>, {3, 4, 5}, A8::Rows()},
      {"A0__D3__02_v2", Made<KX6, &F::kx6v2>, {3}, KX6::Rows()},
      {"B5__12__F0", MadeWithOptions<B5, &F::kxa9>, {3, 4, 5}, B5::Rows()},
      {"01DA0_123_01", Made<KX2, &F::kx2>, {2}, KX2::Rows()},
      {"03__D3__02", Made<KX4, &F::kx4>, {2}, KX4::Rows()},
      {"B5__12__F0_v3", MadeWithOptions<B5v3, &F::kxa9v3>, {3, 4, 5}, B5v3::Rows()},
      {"A0__D3__02", Made<KX6v1, &F::kx6>, {2}, KX6v1::Rows()},
      {"30__D3__82", Made<Term30, &F::kxterm>, {2}, Term30::Rows()},
      {"19__D3__82", Made<ADC3, &F::kxadc3>, {2}, ADC3::Rows()},
      {"A2__D3__80_v1", Made<A37, &F::kxadc3>, {2}, A37::Rows()},
      {"A3__D3__80_v1", Made<A37K, &F::kxadc3>, {2}, A37K::Rows()},
      {"31__D3__82", Made<Terms, &F::kxterms>, {3}, Terms::Rows()},
      {"08__D3__02", Made<KX4X, &F::kx4x>, {2}, KX4X::Rows()},
      {"23__D3__82", Made<Ostrel, &F::ostrel>, {2}, Ostrel::Rows()},
  };
}

} // namespace

const std::vector<DeviceModuleEntry>& DeviceModuleTable()
{
  // Built once, on the first call, so references to the table and its entries stay valid until the
  // program ends.
  static const std::vector<DeviceModuleEntry> table = Table();
  return table;
}

std::vector<ModuleClass> DeviceModuleClasses(const DeviceFrameFactories& frames)
{
  std::vector<ModuleClass> classes;
  for (const DeviceModuleEntry& entry : DeviceModuleTable()) classes.push_back(entry.make(entry.name, frames));
  return classes;
}
