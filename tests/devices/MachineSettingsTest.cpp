// The machine's settings installed beside the program offer every device module under File > New,
// as an installer would leave them; a module added without its line there would stay hidden.
#include "devices/DeviceModules.h"
#include "support/TestPaths.h"

#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(MachineSettings, EveryDeviceModuleIsOfferedBesideTheProgram)
{
  const QString file = QFileInfo(kxtest::KxInitPath()).absolutePath() + "/ZEL s.r.o./KX Init.ini";
  ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  QSettings ini(file, QSettings::IniFormat);
  ASSERT_EQ(ini.status(), QSettings::NoError);
  const std::vector<ModuleClass> classes = DeviceModuleClasses();
  ASSERT_FALSE(classes.empty());
  for (const ModuleClass& c : classes)
    EXPECT_EQ(ini.value(QString::fromStdString("Options/Devices/" + std::string(c.name)), 0).toInt(), 1) << c.name;
}

} // namespace
