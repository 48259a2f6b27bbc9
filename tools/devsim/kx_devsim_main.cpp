// Serves one simulated device (protocol 2, 3, 4 or 5, or a modem) on a pseudo-terminal and prints
// the terminal's path.
#include "tools/devsim/DevsimCommandLine.h"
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

int Usage()
{
  std::fprintf(stderr,
               "usage: kx-devsim [--protocol 2|3|4|5] [--type HEX] [--version HEX] [--text TEXT]\n"
               "                 [--options TEXT] [--password TEXT] [--memory BYTES] [--buffer BYTES]\n"
               "                 [--image FILE] [--save FILE] [--pace BAUD] [--modem] [--gsm-modem]\n"
               "                 [--silent-after N] [--wrong-check CMD]\n"
               "  without --type: an A4-D3-80 device, version 2.0, holding a new configuration\n"
               "  --type A0-D3-02 --version 2.00|3.00 without --image: holding a new configuration\n"
               "  --memory BYTES  the memory size; without it the size of the image, else 8192\n"
               "  --save FILE  writes the device's memory to FILE when the simulator ends\n"
               "  --pace BAUD  sends the device's bytes at the speed of a serial line at BAUD\n"
               "  --modem      a protocol 3 device that answers without tokens, as over a modem call\n"
               "  --gsm-modem  a bare modem (the modem simulator without echo) instead of a device\n"
               "  --silent-after N   after N replies the device says nothing more (no tokens either)\n"
               "  --wrong-check CMD  every reply to command CMD (e.g. 0x07) carries a wrong check byte\n");
  return 2;
}

bool ReadImage(const std::string& path, std::vector<uint8_t>& out)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty() && out.size() <= 0xFFFFFF;
}

// The images of new configurations, laid out at build time beside the program.
std::string NewImagePath(const std::string& file)
{
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, size_t(n));
  return path.substr(0, path.rfind('/') + 1) + file;
}

// The types served with a new configuration when no image is given.
struct NewImage {
  unsigned long type, major;
  const char* file;
  unsigned long memory;
};
const NewImage kNewImages[] = {
    {0xA0D302, 2, "kx-devsim-a0d302-2.img", 2048},
    {0xA0D302, 3, "kx-devsim-a0d302-3.img", 2048},
};

bool WriteMemory(const std::string& path, const std::vector<uint8_t>& memory)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(memory.data()), std::streamsize(memory.size()));
  return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
  devsim::DevsimOptions o;
  if (!devsim::ParseDevsimArgs(std::vector<std::string>(argv + 1, argv + argc), o)) return Usage();
  std::vector<uint8_t> image;
  if (!o.imagePath.empty() && !ReadImage(o.imagePath, image)) {
    std::fprintf(stderr, "kx-devsim: cannot read the memory image %s\n", o.imagePath.c_str());
    return 2;
  }

  // No type asked for: the device of a new A4-D3-80 configuration, so the tool reads a real type.
  if (!o.hasType && !o.gsmModem) {
    o.type = 0xA4D380;
    o.hasType = true;
    if (!o.hasVersion) {
      o.version = 0x0200;
      o.hasVersion = true;
    }
    // The default size belongs to the default image; an image of the user's keeps its own size.
    if (image.empty()) {
      const std::string path = NewImagePath("kx-devsim-a4d380.img");
      if (!ReadImage(path, image)) {
        std::fprintf(stderr, "kx-devsim: cannot read the new A4-D3-80 image %s\n", path.c_str());
        return 2;
      }
      o.defaultImage = true;
      if (o.memory == 0) o.memory = 4096;
    }
  }

  if (o.hasType && o.hasVersion && image.empty() && !o.gsmModem) {
    for (const NewImage& known : kNewImages) {
      if (known.type != o.type || known.major != o.version >> 8) continue;
      const std::string path = NewImagePath(known.file);
      if (!ReadImage(path, image)) {
        std::fprintf(stderr, "kx-devsim: cannot read the new configuration image %s\n", path.c_str());
        return 2;
      }
      o.defaultImage = true;
      if (o.memory == 0) o.memory = known.memory;
    }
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
  if (!o.savePath.empty() && deviceMemory && !WriteMemory(o.savePath, *deviceMemory)) {
    std::fprintf(stderr, "kx-devsim: cannot write the memory to %s\n", o.savePath.c_str());
    return 1;
  }
  return code;
}
