// Serves one simulated device (protocol 2, 3, 4 or 5, or a modem) on a pseudo-terminal and prints
// the terminal's path.
#include "tools/devsim/DemoMonitoring.h"
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/PtyServe.h"
#include "tools/modemsim/ModemSim.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool ParseNumber(const char* text, unsigned long max, unsigned long& out)
{
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 0);
  if (errno || !end || *end || end == text || v > max) return false;
  out = v;
  return true;
}

int Usage()
{
  std::fprintf(stderr,
               "usage: kx-devsim [--protocol 2|3|4|5] [--type HEX] [--version HEX] [--text TEXT]\n"
               "                 [--options TEXT] [--password TEXT] [--memory BYTES] [--buffer BYTES]\n"
               "                 [--image FILE] [--save FILE] [--pace BAUD] [--modem] [--gsm-modem]\n"
               "  without --type: an A4-D3-80 device, version 2.0, holding a new configuration\n"
               "  --save FILE  writes the device's memory to FILE when the simulator ends\n"
               "  --pace BAUD  sends the device's bytes at the speed of a serial line at BAUD\n"
               "  --modem      a protocol 3 device that answers without tokens, as over a modem call\n"
               "  --gsm-modem  a bare modem (the modem simulator without echo) instead of a device\n");
  return 2;
}

} // namespace

bool ReadImage(const char* path, std::vector<uint8_t>& out)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty() && out.size() <= 0xFFFFFF;
}

// Copies an image into a memory, sized to the image unless a size was given.
void LoadMemory(std::vector<uint8_t>& memory, const std::vector<uint8_t>& image, bool sized)
{
  if (!sized) memory.assign(image.size(), 0xFF);
  std::copy(image.begin(), image.begin() + long(std::min(image.size(), memory.size())), memory.begin());
}

// The image of a new A4-D3-80 configuration, laid out at build time beside the program.
std::string DefaultImagePath()
{
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, size_t(n));
  return path.substr(0, path.rfind('/') + 1) + "kx-devsim-a4d380.img";
}

bool WriteMemory(const char* path, const std::vector<uint8_t>& memory)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(memory.data()), std::streamsize(memory.size()));
  return bool(out);
}

int main(int argc, char** argv)
{
  devsim::DeviceConfig config;
  unsigned long protocol = 3, memory = 8192, buffer = 256, type = 0, version = 0, pace = 0;
  const char* savePath = nullptr;
  bool sized = false, gsmModem = false, hasType = false, hasVersion = false;
  std::string text = "KX SIM", options = "OPT", password = "1234";
  std::vector<uint8_t> image;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--modem") {
      config.tokens = false;
    } else if (arg == "--gsm-modem") {
      gsmModem = true;
    } else if (arg == "--type" && hasValue && ParseNumber(argv[++i], 0xFFFFFF, type)) {
      hasType = true;
    } else if (arg == "--version" && hasValue && ParseNumber(argv[++i], 0xFFFF, version)) {
      hasVersion = true;
    } else if (arg == "--protocol" && hasValue && ParseNumber(argv[++i], 0xFF, protocol)) {
    } else if (arg == "--memory" && hasValue && ParseNumber(argv[++i], 0xFFFFFF, memory) && memory > 0) {
      sized = true;
    } else if (arg == "--buffer" && hasValue && ParseNumber(argv[++i], 0xFFFF, buffer) && buffer > 0) {
    } else if (arg == "--pace" && hasValue && ParseNumber(argv[++i], 4000000, pace) && pace > 0) {
    } else if (arg == "--save" && hasValue) {
      savePath = argv[++i];
    } else if (arg == "--text" && hasValue && std::strlen(argv[i + 1]) < 250) {
      text = argv[++i];
    } else if (arg == "--options" && hasValue && std::strlen(argv[i + 1]) < 250) {
      options = argv[++i];
    } else if (arg == "--password" && hasValue && std::strlen(argv[i + 1]) < 250) {
      password = argv[++i];
    } else if (arg == "--image" && hasValue) {
      if (!ReadImage(argv[++i], image)) {
        std::fprintf(stderr, "kx-devsim: cannot read the memory image %s\n", argv[i]);
        return 2;
      }
    } else {
      return Usage();
    }
  }

  // No type asked for: the device of a new A4-D3-80 configuration, so the tool reads a real type.
  if (!hasType && !gsmModem) {
    type = 0xA4D380;
    hasType = true;
    if (!hasVersion) {
      version = 0x0200;
      hasVersion = true;
    }
    if (!sized) {
      memory = 4096;
      sized = true;
    }
    if (image.empty()) {
      const std::string path = DefaultImagePath();
      if (!ReadImage(path.c_str(), image)) {
        std::fprintf(stderr, "kx-devsim: cannot read the new A4-D3-80 image %s\n", path.c_str());
        return 2;
      }
    }
  }

  std::unique_ptr<devsim::SimDevice> device;
  const std::vector<uint8_t>* deviceMemory = nullptr;
  if (gsmModem) {
    auto modem = std::make_unique<modemsim::ModemSim>();
    modem->echo = false; // the modem test of the detection expects no echo
    device = std::move(modem);
  } else if (protocol == 2) {
    if (memory > 0xFFFF) return Usage();
    devsim::Device2Config c;
    if (hasType) c.type = uint32_t(type);
    if (hasVersion) c.version = uint16_t(version);
    c.memorySize = uint16_t(memory);
    auto d = std::make_unique<devsim::DeviceSim2>(c);
    if (!image.empty()) LoadMemory(d->memory, image, sized);
    deviceMemory = &d->memory;
    device = std::move(d);
  } else if (protocol == 4 || protocol == 5) {
    devsim::Device45Config c;
    c.protocol = uint8_t(protocol);
    if (hasType) c.type = uint32_t(type);
    if (hasVersion) c.version = uint16_t(version);
    c.memorySize = uint32_t(memory);
    c.bufferSize = uint32_t(buffer);
    c.text = text;
    c.options = options;
    c.password = password;
    auto d = std::make_unique<devsim::DeviceSim45>(c);
    if (!image.empty()) LoadMemory(d->memory, image, sized);
    devsim::InstallDemoMonitoring(*d);
    deviceMemory = &d->memory;
    device = std::move(d);
  } else {
    if (memory > 0xFFFF || (image.size() > 0xFFFF && !sized)) return Usage();
    config.protocol = uint8_t(protocol);
    if (hasType) config.type = uint32_t(type);
    if (hasVersion) config.version = uint16_t(version);
    config.memorySize = uint16_t(sized || image.empty() ? memory : image.size());
    config.bufferSize = uint16_t(buffer);
    auto d = std::make_unique<devsim::DeviceSim>(config);
    if (!image.empty()) LoadMemory(d->memory, image, true);
    devsim::InstallDemoMonitoring(*d);
    deviceMemory = &d->memory;
    device = std::move(d);
  }

  const int code = devsim::ServeOnPty(*device, "kx-devsim", unsigned(pace));
  if (savePath && deviceMemory && !WriteMemory(savePath, *deviceMemory)) {
    std::fprintf(stderr, "kx-devsim: cannot write the memory to %s\n", savePath);
    return 1;
  }
  return code;
}
