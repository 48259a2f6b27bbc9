// Serves one simulated device (protocol 2, 3, 4 or 5, or a modem) on a pseudo-terminal and prints
// the terminal's path.
#include "tools/devsim/DevsimCommandLine.h"
#include "tools/devsim/PtyServe.h"
#include "tools/modemsim/ModemSim.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Used twice: Usage prints it on standard error after bad arguments, and PrintSimHelp gets it for
// --help.
const char kUsage[] =
    "usage: kx-devsim [--protocol 2|3|4|5] [--type HEX] [--version HEX] [--variant NAME] [--text TEXT]\n"
    "                 [--options TEXT] [--password TEXT] [--memory BYTES] [--buffer BYTES]\n"
    "                 [--image FILE] [--save FILE] [--pace BAUD] [--modem] [--gsm-modem]\n"
    "                 [--live-step MS] [--silent-after N] [--wrong-check CMD]\n"
    "                 [--repeat-reply N] [--lose-request N] [--restart-at N] [--restart-time MS] [--help]\n"
    "  without --type: an A4-D3-80 device, version 2.00, holding a new configuration\n"
    "  --type without --image: a new configuration of the type, of the version and variant asked\n"
    "    (else the first listed below); a type, version or variant not listed is refused\n"
    "  --type without --protocol: the type's first protocol below\n"
    "  --type A8-D3-81 is the same as --type 0xA8D381; --version 3.00 as --version 0x0300\n"
    "  --memory BYTES  the memory size; without it the size of the image, else 8192\n"
    "  --save FILE  writes the device's memory to FILE when the simulator ends\n"
    "  --pace BAUD  sends the device's bytes at the speed of a serial line at BAUD\n"
    "  --modem      a protocol 3 device that answers without tokens, as over a modem call\n"
    "  --live-step MS  the live values (protocols 3 to 5) change every MS milliseconds\n"
    "  --gsm-modem  a bare modem (the modem simulator without echo) instead of a device\n"
    "  --silent-after N   after N replies the device says nothing more (no tokens either)\n"
    "  --wrong-check CMD  every reply to command CMD (e.g. 0x07) carries a wrong check byte\n"
    "  --repeat-reply N   protocol 2: reply N goes out once more as the next request arrives (repeatable)\n"
    "  --lose-request N   protocol 2: request N never reaches the device (repeatable)\n"
    "  --restart-at N     the device restarts as frame N arrives: it loses the frame, its turn, write\n"
    "                     mode or login and its write buffer; a commit cut off leaves its window erased\n"
    "  --restart-time MS  the device says nothing for MS milliseconds after a restart (default 1500)\n";

int Usage()
{
  std::fputs(kUsage, stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv)
{
  devsim::DevsimOptions o;
  // The arguments are parsed before help is looked at, so a command line that does not parse ends
  // in Usage with code 2 even when it also asks for help.
  if (!devsim::ParseDevsimArgs(std::vector<std::string>(argv + 1, argv + argc), o)) return Usage();
  if (o.help) return devsim::PrintSimHelp("kx-devsim", kUsage, o.password);
  std::vector<uint8_t> image;
  if (!o.imagePath.empty() && !devsim::ReadSimImage(o.imagePath, image, 0xFFFFFF)) {
    std::fprintf(stderr, "kx-devsim: cannot read the memory image %s\n", o.imagePath.c_str());
    return 2;
  }

  // No type asked for: the device of a new A4-D3-80 configuration, so the tool reads a real type.
  if (!o.hasType && !o.gsmModem) {
    // Beyond this block hasType is true in every run except that of the bare modem, also when an
    // image was given without a type.
    o.type = devsim::kDefaultSimType;
    o.hasType = true;
  }
  // Shared by ServeTypeImage and BuildDevsimDevice; each failure is printed before main returns,
  // so one text cannot hide the other.
  std::string error;
  if (o.hasType && !o.gsmModem && !devsim::ServeTypeImage(o, image, error)) {
    std::fprintf(stderr, "kx-devsim: %s\n", error.c_str());
    return 2;
  }

  std::unique_ptr<devsim::SimDevice> device;
  // Stays null for the bare modem, so --save writes nothing in that case.
  const std::vector<uint8_t>* deviceMemory = nullptr;
  if (o.gsmModem) {
    auto modem = std::make_unique<modemsim::ModemSim>();
    // Set before the move, because afterwards the modem is held only as a SimDevice, through which
    // this code could not reach echo.
    modem->echo = false; // the modem test of the detection expects no echo
    device = std::move(modem);
  } else {
    std::vector<std::string> notes;
    devsim::BuiltDevice built = devsim::BuildDevsimDevice(o, image, notes, error);
    // Notes are printed before the device is checked, so they also appear when building failed and
    // can help to explain the error that follows.
    for (const std::string& note : notes) std::fprintf(stderr, "kx-devsim: %s\n", note.c_str());
    if (!built.device) {
      std::fprintf(stderr, "kx-devsim: %s\n", error.c_str());
      return Usage();
    }
    device = std::move(built.device);
    // This pointer does not own the memory. It is read again after serving ends, so what it points
    // to must stay valid until the save below.
    deviceMemory = built.memory;
  }

  const int code = devsim::ServeOnPty(*device, "kx-devsim", unsigned(o.pace));
  // The save comes after serving and reads through the pointer, so the file gets the memory as it
  // stands at the end and not as it was loaded. It is tried whatever code serving gave, and a
  // failed save replaces that code with 1.
  if (!o.savePath.empty() && deviceMemory && !devsim::WriteSimMemory(o.savePath, *deviceMemory)) {
    std::fprintf(stderr, "kx-devsim: cannot write the memory to %s\n", o.savePath.c_str());
    return 1;
  }
  return code;
}
