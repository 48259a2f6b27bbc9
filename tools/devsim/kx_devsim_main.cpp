// Serves one simulated device (protocol 2, 3, 4 or 5, or a modem) on a pseudo-terminal and prints
// the terminal's path.
#include "tools/devsim/DevsimCommandLine.h"
#include "tools/devsim/NewImageName.h"
#include "tools/devsim/PtyServe.h"
#include "tools/modemsim/ModemSim.h"

#include <memory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int Usage()
{
  std::fprintf(stderr,
               "usage: kx-devsim [--protocol 2|3|4|5] [--type HEX] [--version HEX] [--text TEXT]\n"
               "                 [--options TEXT] [--password TEXT] [--memory BYTES] [--buffer BYTES]\n"
               "                 [--image FILE] [--save FILE] [--pace BAUD] [--modem] [--gsm-modem]\n"
               "                 [--silent-after N] [--wrong-check CMD]\n"
               "  without --type: an A4-D3-80 device, version 2.0, holding a new configuration\n"
               "  --type without --image: a new configuration of the type when one was laid out\n"
               "  --type without --protocol: protocol 2 for the older layout (01-DA-01/02/03, 03-D3-02,\n"
               "    A0-D3-02 1.x, 07/08-D3-02, 19-D3-82, A2/A3-D3-80, 23-D3-82, 30-D3-82), else 3\n"
               "  --type A8-D3-81 is the same as --type 0xA8D381; --version 3.00 as --version 0x0300\n"
               "  --memory BYTES  the memory size; without it the size of the image, else 8192\n"
               "  --save FILE  writes the device's memory to FILE when the simulator ends\n"
               "  --pace BAUD  sends the device's bytes at the speed of a serial line at BAUD\n"
               "  --modem      a protocol 3 device that answers without tokens, as over a modem call\n"
               "  --gsm-modem  a bare modem (the modem simulator without echo) instead of a device\n"
               "  --silent-after N   after N replies the device says nothing more (no tokens either)\n"
               "  --wrong-check CMD  every reply to command CMD (e.g. 0x07) carries a wrong check byte\n");
  return 2;
}

// The image of a new configuration of the type, laid out at build time beside the program.
std::string NewImagePath(uint32_t type, uint16_t version)
{
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, size_t(n));
  return path.substr(0, path.rfind('/') + 1) + devsim::NewImageFileName(type, version);
}

} // namespace

int main(int argc, char** argv)
{
  devsim::DevsimOptions o;
  if (!devsim::ParseDevsimArgs(std::vector<std::string>(argv + 1, argv + argc), o)) return Usage();
  std::vector<uint8_t> image;
  if (!o.imagePath.empty() && !devsim::ReadSimImage(o.imagePath, image, 0xFFFFFF)) {
    std::fprintf(stderr, "kx-devsim: cannot read the memory image %s\n", o.imagePath.c_str());
    return 2;
  }

  // No type asked for: the device of a new A4-D3-80 configuration, so the tool reads a real type.
  const bool typeGiven = o.hasType;
  if (!o.hasType && !o.gsmModem) {
    o.type = 0xA4D380;
    o.hasType = true;
  }
  if (o.hasType && !o.hasProtocol) {
    const uint16_t version = o.hasVersion ? uint16_t(o.version) : devsim::DefaultVersion(uint32_t(o.type));
    o.protocol = devsim::DefaultProtocol(uint32_t(o.type), version);
  }
  // A type without an image holds a new configuration of its own, of the version its module knows
  // (2.0 for the newer types) unless asked otherwise.
  if (o.hasType && !o.gsmModem && image.empty()) {
    const uint16_t version = o.hasVersion ? uint16_t(o.version) : devsim::DefaultVersion(uint32_t(o.type));
    const std::string path = NewImagePath(uint32_t(o.type), devsim::NewImageVersion(uint32_t(o.type), version));
    if (devsim::ReadSimImage(path, image, 0xFFFFFF)) {
      o.version = version;
      o.hasVersion = true;
      o.defaultImage = true;
      if (o.memory == 0) o.memory = devsim::NewImageMemory(uint32_t(o.type));
    } else if (!typeGiven) {
      std::fprintf(stderr, "kx-devsim: cannot read the new A4-D3-80 image %s\n", path.c_str());
      return 2;
    }
  } else if (!typeGiven && !o.gsmModem && !o.hasVersion) {
    o.version = 0x0200;
    o.hasVersion = true;
  }

  std::unique_ptr<devsim::SimDevice> device;
  const std::vector<uint8_t>* deviceMemory = nullptr;
  if (o.gsmModem) {
    auto modem = std::make_unique<modemsim::ModemSim>();
    modem->echo = false; // the modem test of the detection expects no echo
    device = std::move(modem);
  } else {
    std::vector<std::string> notes;
    std::string error;
    devsim::BuiltDevice built = devsim::BuildDevsimDevice(o, image, notes, error);
    for (const std::string& note : notes) std::fprintf(stderr, "kx-devsim: %s\n", note.c_str());
    if (!built.device) {
      std::fprintf(stderr, "kx-devsim: %s\n", error.c_str());
      return Usage();
    }
    device = std::move(built.device);
    deviceMemory = built.memory;
  }

  const int code = devsim::ServeOnPty(*device, "kx-devsim", unsigned(o.pace));
  if (!o.savePath.empty() && deviceMemory && !devsim::WriteSimMemory(o.savePath, *deviceMemory)) {
    std::fprintf(stderr, "kx-devsim: cannot write the memory to %s\n", o.savePath.c_str());
    return 1;
  }
  return code;
}
