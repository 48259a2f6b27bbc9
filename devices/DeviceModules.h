#pragma once
#include "controller/VPluggedMemoryMap.h"
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"
#include "devices/legacy/OlderLayout.h"
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"
#include "devices/legacy/VPluggedMemoryMap03__D3__02.h"
#include "devices/legacy/VPluggedMemoryMapA0__D3__02.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap19__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"

#include <cstdint>
#include <string>
#include <vector>

// The page-frame factories of the module families, by name; a family without one builds no frame.
struct DeviceFrameFactories {
  FrameKXA7Factory kxa7;
  FrameKXA7Factory kxa8;
  FrameKX6v2Factory kx6v2;
  FrameKXA9Factory kxa9;
  B5OptionsChooser b5Options;
  OlderFrameFactory kx2;
  OlderFrameFactory kx4;
  FrameKXA9v3Factory kxa9v3;
  OlderFrameFactory kx6;
  OlderFrameFactory kxterm;
  OlderFrameFactory kxadc3;
  OlderFrameFactory kxterms;
  OlderFrameFactory kx4x;
  OlderFrameFactory ostrel;
};

// One device module: the name its settings use, how it is made with its frame, the protocols its devices
// speak (the first is the one a device speaks unless told otherwise) and every type, version and variant it
// lays out (each module's own rows, which also answer its DeviceType and DeviceVersion; a row says
// whether File > New offers it). A new module is its folder and one entry here.
struct DeviceModuleEntry {
  const char* name;  // the registry value name: the class name without "VPluggedMemoryMap"
  ModuleClass (*make)(const char* name, const DeviceFrameFactories& frames);
  std::vector<int> protocols;
  std::vector<DeviceTypeRow> rows;
};

// The device modules in the order selection asks them.
const std::vector<DeviceModuleEntry>& DeviceModuleTable();

// The module classes of the table, with their frames.
std::vector<ModuleClass> DeviceModuleClasses(const DeviceFrameFactories& frames = {});

