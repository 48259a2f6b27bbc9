/*
 * Turns command-line words into options, finds the memory image to serve and builds the simulated
 * device. ParseDevsimArgs() fills a DevsimOptions, and ServeTypeImage() completes it, and the
 * image if that is empty, from the index beside the program. BuildDevsimDevice() then picks the
 * device class by protocol number, and Hand() loads the image and the faults. ServeTypeImage() has
 * to run before the build, which reads the version, protocol, memory size and options text it
 * sets. Failures come back as false or an empty device, with the reason in `error` where there is
 * one.
 */
#include "tools/devsim/DevsimCommandLine.h"

#include "tools/devsim/DemoMonitoring.h"
#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/NewImageIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <unistd.h>

namespace devsim {
namespace {

// A type code as a number, or written as its three bytes: "A8-D3-81".
bool ParseType(const std::string& text, unsigned long& out)
{
  // Once the dashes are in place the text counts as the byte form, and a bad digit fails instead
  // of being tried as a number. "A8-D3-81" becomes the digits A8D381, so 0xA8D381.
  if (text.size() == 8 && text[2] == '-' && text[5] == '-') {
    const std::string digits = text.substr(0, 2) + text.substr(3, 2) + text.substr(6, 2);
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    out = std::strtoul(digits.c_str(), nullptr, 16);
    return true;
  }
  return ParseSimNumber(text, 0xFFFFFF, out);
}

// A version as a number or as "major.minor" in decimals ("2.05" is 0x0205).
bool ParseVersion(const std::string& text, unsigned long& out)
{
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return ParseSimNumber(text, 0xFFFF, out);
  auto decimal = [](const std::string& digits, unsigned long& value) {
    // The length limit comes before stoul, which would throw on an empty or huge number. A second
    // dot fails the digit test, so "2.05.1" is refused.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoul(digits);
    return value <= 255;
  };
  unsigned long major = 0, minor = 0;
  if (!decimal(text.substr(0, dot), major) || !decimal(text.substr(dot + 1), minor)) return false;
  // The minor part is a plain decimal, not a fraction: "2.5" and "2.05" both give 0x0205, while
  // "2.50" gives 0x0232.
  out = major << 8 | minor;
  return true;
}

// Copies the image into the memory; what the image does not cover stays erased (0xFF).
void LoadMemory(std::vector<uint8_t>& memory, const std::vector<uint8_t>& image)
{
  // The smaller of the two sizes bounds the copy, so a longer image is cut and cannot run past the
  // memory.
  std::copy(image.begin(), image.begin() + long(std::min(image.size(), memory.size())), memory.begin());
}

// Fills a built device's memory from the image and hands it to `built` with its faults.
// A device whose demo live values move one step every period.
template <class Device> class MovingLiveValues : public SimDevice {
public:
  MovingLiveValues(std::unique_ptr<Device> device, uint32_t periodMs) : device_(std::move(device)), period_(periodMs) {}
  std::string feed(std::string_view bytes, uint32_t now) override { return device_->feed(bytes, now); }
  std::string tick(uint32_t now) override
  {
    // The first tick only notes the time, so the first step comes a full period later whatever
    // value the clock starts from.
    if (!started_) {
      started_ = true;
      last_ = now;
    } else if (now - last_ >= period_) {
      // Counting restarts from now, so a late tick makes one step and does not catch up on missed
      // periods. The unsigned difference above also holds when the clock wraps.
      last_ = now;
      StepDemoMonitoring(*device_, ++step_);
    }
    return device_->tick(now);
  }
  bool lineGone() const override { return device_->lineGone(); }

private:
  std::unique_ptr<Device> device_;
  uint32_t period_;
  uint32_t last_ = 0;
  unsigned step_ = 0;
  bool started_ = false;
};

template <class Device> void Hand(BuiltDevice& built, std::unique_ptr<Device> d, const std::vector<uint8_t>& image,
                                  const DevsimOptions& o)
{
  // Memory, faults and the memory pointer are set while `d` still owns the device. Moving the
  // unique_ptr does not move the device itself, so built.memory stays valid for as long as
  // built.device lives.
  LoadMemory(d->memory, image);
  d->faults = o.faults;
  built.memory = &d->memory;
  // Decided at compile time, so the wrapper is not instantiated for DeviceSim2, which has no live
  // values.
  if constexpr (std::is_same_v<Device, DeviceSim> || std::is_same_v<Device, DeviceSim45>) {
    if (o.demoMonitoring && o.liveStepMs > 0) {
      built.device = std::make_unique<MovingLiveValues<Device>>(std::move(d), uint32_t(o.liveStepMs));
      return;
    }
  }
  built.device = std::move(d);
}

} // namespace

bool ParseSimNumber(const std::string& text, unsigned long max, unsigned long& out, int base)
{
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text.c_str(), &end, base);
  // The whole text must be a number: empty text, trailing characters, overflow and values above
  // max all fail. A leading minus is refused because strtoul would accept it and wrap the value
  // round. On failure `out` keeps its old value.
  if (errno || !end || *end || end == text.c_str() || v > max || text[0] == '-') return false;
  out = v;
  return true;
}

bool ReadSimImage(const std::string& path, std::vector<uint8_t>& out, size_t limit)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file counts as a failure. The limit is tested after reading, so `out` may hold the
  // oversized content when false is returned.
  return !out.empty() && out.size() <= limit;
}

bool WriteSimMemory(const std::string& path, const std::vector<uint8_t>& memory)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(memory.data()), std::streamsize(memory.size()));
  return bool(out);
}

bool TakeDeviceOption(const std::string& arg, const std::string& value, DevsimOptions& o)
{
  // Branches with an empty body are complete: the parse in the condition has already stored the
  // value. False means either an unknown name or a bad value; the has... flags let later steps
  // tell a given value from a default.
  if (arg == "--type" && ParseType(value, o.type)) {
    o.hasType = true;
  } else if (arg == "--version" && ParseVersion(value, o.version)) {
    o.hasVersion = true;
  } else if (arg == "--memory" && ParseSimNumber(value, 0xFFFFFF, o.memory) && o.memory > 0) {
  } else if (arg == "--pace" && ParseSimNumber(value, 4000000, o.pace) && o.pace > 0) {
  } else if (arg == "--save") {
    o.savePath = value;
  } else if (arg == "--image") {
    o.imagePath = value;
  } else if (arg == "--variant" && !value.empty() && value.size() < 16) {
    o.variant = value;
  } else {
    return false;
  }
  return true;
}

bool ParseDevsimArgs(const std::vector<std::string>& args, DevsimOptions& o)
{
  // Switches without a value take one word, everything else takes two: in "--modem --type
  // A8-D3-81" the loop runs twice. Options read before a failure stay set in `o`.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const std::string value = hasValue ? args[i + 1] : std::string();
    unsigned long n = 0;
    if (arg == "--modem") {
      o.modemLine = true;
      continue;
    }
    if (arg == "--gsm-modem") {
      o.gsmModem = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (!hasValue) return false;
    // Skips the value for the next round; `arg` still refers to the option name.
    ++i;
    if (TakeDeviceOption(arg, value, o)) {
    } else if (arg == "--protocol" && ParseSimNumber(value, 0xFF, o.protocol)) {
      o.hasProtocol = true;
    } else if (arg == "--buffer" && ParseSimNumber(value, 0xFFFF, o.buffer) && o.buffer > 0) {
    } else if (arg == "--live-step" && ParseSimNumber(value, 3600000, o.liveStepMs) && o.liveStepMs > 0) {
    } else if (arg == "--text" && value.size() < 250) {
      o.text = value;
    } else if (arg == "--options" && value.size() < 250) {
      o.options = value;
      o.hasOptions = true;
    } else if (arg == "--password" && value.size() < 250) {
      o.password = value;
    } else if (arg == "--silent-after" && ParseSimNumber(value, 1000000, n)) {
      // Zero is allowed here and silences the device from its first reply.
      o.faults.silentAfterReplies = int(n);
    } else if (arg == "--repeat-reply" && ParseSimNumber(value, 1000000, n) && n > 0) {
      // The number joins a set, so the option may be given several times to repeat several
      // replies.
      o.faults.repeatReplies.insert(int(n));
    } else if (arg == "--lose-request" && ParseSimNumber(value, 1000000, n) && n > 0) {
      o.faults.lostRequests.insert(int(n));
    } else if (arg == "--restart-at" && ParseSimNumber(value, 1000000, n) && n > 0) {
      o.faults.restartAtFrame = int(n);
    } else if (arg == "--restart-time" && ParseSimNumber(value, 600000, n)) {
      o.faults.restartTime = uint32_t(n);
    } else if (arg == "--wrong-check" && ParseSimNumber(value, 0x7F, n)) {
      // The limit matches Faults::wrongCheck, which masks the reply's top bit: 0x05 spoils the
      // replies sent as 0x85.
      o.faults.wrongCheckFor.insert(uint8_t(n));
    } else {
      return false;
    }
  }
  return true;
}

unsigned long DevsimMemorySize(const DevsimOptions& o, size_t imageSize, unsigned long defaultSize,
                               std::vector<std::string>& notes)
{
  // Zero stands for "--memory not given": the image then sets the size, or the default does if
  // there is no image.
  if (o.memory == 0) return imageSize > 0 ? imageSize : defaultSize;
  // The note is kept for an image the user chose; one picked by ServeTypeImage may differ in size
  // without a word.
  if (imageSize > 0 && imageSize != o.memory && !o.defaultImage) {
    notes.push_back("the image holds " + std::to_string(imageSize) + " bytes, --memory asks for " +
                    std::to_string(o.memory) +
                    (imageSize > o.memory ? ": the image is cut to the memory"
                                          : ": the memory beyond the image stays erased (0xFF)"));
  }
  return o.memory;
}

std::string SimProgramFolder()
{
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length has to come from its return value.
  const std::string path(self, size_t(n));
  // The slash is kept so that a file name can be appended directly. If the link cannot be read the
  // result is empty, and such names resolve against the current folder.
  return path.substr(0, path.rfind('/') + 1);
}

bool ServeTypeImage(DevsimOptions& o, std::vector<uint8_t>& image, std::string& error)
{
  std::vector<ServedImage> served;
  if (!ReadServedImages(SimProgramFolder() + kNewImageIndexName, served, error)) return false;
  const ServedImage* row = FindServedImage(served, uint32_t(o.type), o.hasVersion, uint16_t(o.version), o.variant, error);
  // Without an image the index must have a matching row. With one, the row merely supplies
  // defaults and may be missing.
  if (image.empty()) {
    if (!row) return false;
    if (!ReadSimImage(SimProgramFolder() + row->file, image, 0xFFFFFF)) {
      error = "cannot read the new configuration " + row->file;
      return false;
    }
    o.defaultImage = true;
    // A size given by --memory wins over the one in the index.
    if (o.memory == 0) o.memory = row->memory;
    // A device of the variant tells its options text where the protocol carries one (4 and 5).
    if (!o.hasOptions && !row->options.empty()) o.options = row->options;
  } else if (!o.variant.empty()) {
    error = "--variant names a new configuration, not one given by --image";
    return false;
  }
  // The lookup may have left a message although a given image makes its failure harmless.
  error.clear();
  if (!o.hasVersion) o.version = row ? row->version : 0x0200;
  // Marks the version as given, since BuildDevsimDevice would otherwise keep the default of the
  // device's own config.
  o.hasVersion = true;
  if (!o.hasProtocol) o.protocol = row ? (unsigned long)row->protocols.front() : 3;
  return true;
}

int PrintSimHelp(const char* program, const char* usage, const std::string& password)
{
  std::vector<ServedImage> served;
  std::string error;
  // The index is read before anything is printed, so a failure gives just the error and exit code
  // 2.
  if (!ReadServedImages(SimProgramFolder() + kNewImageIndexName, served, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 2;
  }
  std::fputs(usage, stdout);
  std::printf("new configurations served (--type, --version, --variant):\n%s",
              ServedImagesTable(served, password).c_str());
  return 0;
}

BuiltDevice BuildDevsimDevice(const DevsimOptions& o, const std::vector<uint8_t>& image, std::vector<std::string>& notes,
                              std::string& error)
{
  BuiltDevice built;
  if (o.protocol == 2) {
    const unsigned long memory = DevsimMemorySize(o, image.size(), 8192, notes);
    // The config holds the size in 16 bits, where 65536 would become 0, so larger sizes are
    // refused before the cast.
    if (memory > 0xFFFF) {
      error = "a protocol 2 device addresses at most 65535 bytes";
      return {};
    }
    Device2Config c;
    if (o.hasType) c.type = uint32_t(o.type);
    if (o.hasVersion) c.version = uint16_t(o.version);
    c.memorySize = uint16_t(memory);
    auto d = std::make_unique<DeviceSim2>(c);
    Hand(built, std::move(d), image, o);
  } else if (o.protocol == 4 || o.protocol == 5) {
    const unsigned long memory = DevsimMemorySize(o, image.size(), 8192, notes);
    Device45Config c;
    c.protocol = uint8_t(o.protocol);
    if (o.hasType) c.type = uint32_t(o.type);
    if (o.hasVersion) c.version = uint16_t(o.version);
    c.memorySize = uint32_t(memory);
    c.bufferSize = uint32_t(o.buffer);
    c.text = o.text;
    c.options = o.options;
    c.password = o.password;
    auto d = std::make_unique<DeviceSim45>(c);
    // Must come before Hand(), which takes the device over and leaves `d` empty.
    if (o.demoMonitoring) InstallDemoMonitoring(*d);
    Hand(built, std::move(d), image, o);
  } else {
    // Takes protocol 3 and any number not handled above; the device reports that number as its
    // protocol.
    const unsigned long memory = DevsimMemorySize(o, image.size(), 8192, notes);
    if (memory > 0xFFFF) {
      error = "a protocol 3 device addresses at most 65535 bytes";
      return {};
    }
    DeviceConfig config;
    // A modem line has no tokens: the device then answers at any time instead of handing out
    // turns.
    config.tokens = !o.modemLine;
    config.protocol = uint8_t(o.protocol);
    if (o.hasType) config.type = uint32_t(o.type);
    if (o.hasVersion) config.version = uint16_t(o.version);
    config.memorySize = uint16_t(memory);
    config.bufferSize = uint16_t(o.buffer);
    auto d = std::make_unique<DeviceSim>(config);
    if (o.demoMonitoring) InstallDemoMonitoring(*d);
    Hand(built, std::move(d), image, o);
  }
  return built;
}

} // namespace devsim
