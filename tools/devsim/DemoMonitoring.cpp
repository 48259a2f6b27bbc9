#include "tools/devsim/DemoMonitoring.h"

#include <string>

namespace devsim {

namespace {

std::vector<uint8_t> PString(const std::string& s)
{
  std::vector<uint8_t> v{uint8_t(s.size())};
  v.insert(v.end(), s.begin(), s.end());
  return v;
}

} // namespace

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
