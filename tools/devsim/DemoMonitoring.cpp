/*
 * Gives a simulated device a fixed description with sample values, then changes some of them as a
 * function of a step number. The description goes in before the values because
 * DeviceSim::setDescription() clears what was stored. Stepping keeps no state of its own, so a
 * step can be skipped or repeated and still gives the same values. The overloads differ mainly in
 * the analog inputs: two plain bytes for DeviceSim, a raw reading with two texts for DeviceSim45.
 */
#include "tools/devsim/DemoMonitoring.h"

#include <string>

namespace devsim {

namespace {

// One length byte, then the characters without a terminator: "M" becomes 1, 'M'. The length must
// fit that byte, so s may hold at most 255 characters.
std::vector<uint8_t> PString(const std::string& s)
{
  std::vector<uint8_t> v{uint8_t(s.size())};
  v.insert(v.end(), s.begin(), s.end());
  return v;
}

// 0, 1, ... n-1, n, n-1, ... 1, 0, 1, ...
unsigned Ramp(unsigned step, unsigned n)
{
  // The pattern repeats after 2n steps, so n must not be zero. With n = 40, step 45 gives k = 45
  // and returns 80 - 45 = 35.
  const unsigned k = step % (2 * n);
  return k <= n ? k : 2 * n - k;
}

// A byte of 1, the raw reading low byte first, then both strings with their lengths. Raw 0x540
// with "L" starts 1, 0x40, 0x05, 1, 'L'.
std::vector<uint8_t> AnalogInput45(unsigned raw, const char* state, const std::string& text)
{
  std::vector<uint8_t> v{1, uint8_t(raw & 0xFF), uint8_t(raw >> 8)};
  for (const std::string& t : {std::string(state), text}) {
    const auto p = PString(t);
    v.insert(v.end(), p.begin(), p.end());
  }
  return v;
}

} // namespace

void StepDemoMonitoring(DeviceSim& device, unsigned step)
{
  for (uint8_t i = 0; i < 4; ++i) device.setValue(0, i, {uint8_t((step >> i) & 1)});
  const unsigned tenths = 100 + 20 * Ramp(step, 40); // 1000 to 9000 mV
  device.setValue(2, 0, {uint8_t(tenths & 0xFF), uint8_t(tenths >> 8)});
  device.setValue(5, 2, {uint8_t(10 + Ramp(step, 21))});
}

void StepDemoMonitoring(DeviceSim45& device, unsigned step)
{
  for (uint8_t i = 0; i < 4; ++i) device.setValue(0, i, {uint8_t((step >> i) & 1)});
  const unsigned raw = 0x100 + 0x40 * Ramp(step, 56);  // 256 to 3840 of 4095
  // Raw 4095 would be 25.00 V. The divisions truncate: raw 256 gives 156, shown as "1.5 V".
  const unsigned centivolts = raw * 2500 / 4095;
  const char* state = raw < 0x555 ? "L" : raw < 0xAAA ? "M" : "H";
  device.setValue(3, 0, AnalogInput45(raw, state, std::to_string(centivolts / 100) + "." +
                                                      std::to_string(centivolts / 10 % 10) + " V"));
  device.setValue(5, 2, {uint8_t(10 + Ramp(step, 21))});
}

void InstallDemoMonitoring(DeviceSim& device)
{
  device.setDescription(DescriptionBuilder()
                            .record(0, 0, 4, 0x0000)
                            .record(1, 0, 2, 0x1000)
                            .record(2, 0, 2, 0x2000, {}, "%dmV 0 10 0")
                            .record(5, 0, 1, 0xFF00)
                            .record(5, 1, 1, 0xFF01)
                            .record(5, 2, 1, 0xFF02)
                            .record(5, 3, 1, 0xFF03)
                            .record(5, 4, 1, 0xFF04)
                            .build());
  device.setValue(0, 0, {1});
  // Inputs 1 and 3 are not set here and keep the zero from setDescription().
  device.setValue(0, 2, {1});
  device.setValue(1, 1, {1});
  device.setValue(2, 0, {0x2C, 0x01}); // 300 -> 3000 mV
  device.setValue(2, 1, {0xF4, 0x01});
  device.setValue(5, 0, {0x12});
  device.setValue(5, 1, {0x03});
  device.setValue(5, 2, {22});
  device.setValue(5, 3, {'S', 'I', 'M', ' ', 'G', 'S', 'M', 0});
  device.setValue(5, 4, {0x94, 0x26, 0, 0}); // 9876 tenths
}

void InstallDemoMonitoring(DeviceSim45& device)
{
  device.setDescription(DescriptionBuilder()
                            .record(0, 0, 4, 0x0000)
                            .record(1, 0, 2, 0x1000)
                            .record(3, 0, 2, 0x2000)
                            .record(4, 0, 1, 0x3000)
                            .record(5, 0, 1, 0xFF00)
                            .record(5, 1, 1, 0xFF01)
                            .record(5, 2, 1, 0xFF02)
                            .record(5, 3, 1, 0xFF03)
                            .record(5, 5, 1, 0xFF05)
                            .record(5, 6, 1, 0xFF06)
                            .build());
  for (uint8_t i = 0; i < 4; ++i) device.setValue(0, i, {uint8_t(i % 2)});
  device.setValue(1, 0, {0});
  device.setValue(1, 1, {1});
  // Raw 0x800 is 2048, which StepDemoMonitoring() would also show as "M" and "12.5 V".
  std::vector<uint8_t> ain{1, 0x00, 0x08};
  for (const char* t : {"M", "12.5 V"}) {
    const auto p = PString(t);
    ain.insert(ain.end(), p.begin(), p.end());
  }
  device.setValue(3, 0, ain);
  std::vector<uint8_t> ain2{1, 0x10, 0x01};
  for (const char* t : {"L", "4.2 mA"}) {
    const auto p = PString(t);
    ain2.insert(ain2.end(), p.begin(), p.end());
  }
  device.setValue(3, 1, ain2);
  device.setValue(4, 0, {0x00, 0x08}); // half scale
  device.setValue(5, 0, {0x12});
  device.setValue(5, 1, {0x03});
  device.setValue(5, 2, {22});
  device.setValue(5, 3, PString("SIM GSM"));
  device.setValue(5, 5, {0x0D}); // basic and calibration ok, main configuration in error
  device.setValue(5, 6, {0x03}); // USB and mains, no backup
}

} // namespace devsim
