#pragma once
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/SimDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

// What kx-devsim's command line asks for.
struct DevsimOptions {
  unsigned long protocol = 3;
  unsigned long memory = 0; // 0: not given
  unsigned long buffer = 256;
  unsigned long type = 0;
  unsigned long version = 0;
  unsigned long pace = 0;
  unsigned long liveStepMs = 0; // 0: the demo's live values stay as set
  bool hasType = false;
  bool hasVersion = false;
  bool hasProtocol = false;
  bool hasOptions = false;  // --options given: told whatever the variant
  bool modemLine = false; // a protocol 3 device that answers without tokens
  bool gsmModem = false;    // served by the modem simulator, not built here
  bool defaultImage = false; // the image is the built-in new configuration, not the user's
  bool demoMonitoring = true; // live values for demos on protocols 3 to 5
  bool help = false;
  std::string savePath;
  std::string imagePath;
  std::string variant; // of the new configuration served: "" the first of the type and version
  std::string text = "KX SIM";
  std::string options = "OPT";
  std::string password = "1234";
  Faults faults;
};

// Reads the arguments after the program name; false on anything it does not know.
bool ParseDevsimArgs(const std::vector<std::string>& args, DevsimOptions& out);

// A whole number up to max, without sign; base 0 also reads 0x... and 0....
bool ParseSimNumber(const std::string& text, unsigned long max, unsigned long& out, int base = 0);
// Takes an option of the device and its line that kx-devsim and kx-modemsim share (--type,
// --version, --variant, --memory, --image, --save, --pace) with its value; false when arg is none of them or
// the value does not do.
bool TakeDeviceOption(const std::string& arg, const std::string& value, DevsimOptions& out);

// The device of protocol 2 to 5 the options ask for, holding the image (empty: none given). Its memory keeps the
// image's size unless --memory names another; notes on how the two were reconciled go to `notes`.
// Null with the reason in `error` when the options cannot be served.
struct BuiltDevice {
  std::unique_ptr<SimDevice> device;
  const std::vector<uint8_t>* memory = nullptr; // the configuration memory, for --save
};
BuiltDevice BuildDevsimDevice(const DevsimOptions& options, const std::vector<uint8_t>& image,
                              std::vector<std::string>& notes, std::string& error);

// Reads a memory image of 1 to `limit` bytes; false when it cannot be read or its size does not do.
bool ReadSimImage(const std::string& path, std::vector<uint8_t>& out, size_t limit);
// Writes the device's memory; false when that failed.
bool WriteSimMemory(const std::string& path, const std::vector<uint8_t>& memory);

// The memory size a device gets: --memory when given, else the image's size, else the default.
unsigned long DevsimMemorySize(const DevsimOptions& options, size_t imageSize, unsigned long defaultSize,
                               std::vector<std::string>& notes);

// The device a simulator serves when asked for none in particular.
inline constexpr unsigned long kDefaultSimType = 0xA4D380;

// The folder of the running program, where the new configurations were laid out at build time.
std::string SimProgramFolder();

// A device of a type: without an image (empty) it holds the new configuration laid out for the
// type, version and variant asked (the first listed where none is asked) and its memory is the
// type's unless --memory was given; the version and protocol not asked for are the type's own (2.00
// and 3 for a type given with an image but not listed). False with the reason, naming what is
// served, when the type, version or variant has no new configuration or the list cannot be read.
bool ServeTypeImage(DevsimOptions& options, std::vector<uint8_t>& image, std::string& error);

// The usage and every new configuration served, on standard output; 0, or 2 with the reason on
// standard error when the list cannot be read.
int PrintSimHelp(const char* program, const char* usage, const std::string& password);

} // namespace devsim
