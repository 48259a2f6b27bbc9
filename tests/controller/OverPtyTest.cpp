// The controller as the program uses it: the switching channel on a pseudo-terminal served by
// kx-devsim, the root distributor on a 10 ms timer, the controller ticked after every poll.
#include "ControllerFakes.h"

#include "comm/TVZSComm32.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace kxtest {
namespace {

constexpr uint32_t kType = 0xA4D380;

class OverPty : public ::testing::Test, public ControllerFixtureBase {};

TEST_F(OverPty, ReadWriteAndReadBackAProtocol5Device)
{
  // The device holds the older layout of the test module: A5 A6, used length 25, ten bytes, "PUMP".
  QTemporaryDir dir;
  const QString imagePath = dir.filePath("device.img");
  {
    std::string image = {char(0xA5), char(0xA6), 0, 25};
    for (int i = 0; i < 10; ++i) image += char(0x11 * (i + 1));
    image += std::string("PUMP") + '\0';
    image.resize(1024, char(0xEE));
    QFile f(imagePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image.data(), qint64(image.size()));
  }
  QProcess sim;
  sim.start(kxtest::DevsimPath(), {"--protocol", "5", "--password", "1234", "--type", "0xA4D380", "--version",
                                              "0x0501", "--memory", "1024", "--image", imagePath});
  ASSERT_TRUE(sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) << "kx-devsim did not start";
  const std::string path = sim.readLine().trimmed().toStdString();
  {
    TZelCleverComm channel;
    channel.SetCommPort(path);
    VZelTopDistributor root;
    root.SetComHandler(&channel);
    window.root = &root;
    options.password = "1234";
    TestModuleShape shape;
    shape.name = "A4";
    shape.types = {{kType, {0x0501}, "Unit A4"}};
    shape.memorySize = 1024;
    auto controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{TestModuleClass(shape)});
    controller->Start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      root.TimerTick();
      controller->Tick();
    });
    tick.start(10);
    auto& module = static_cast<TestModule&>(*controller->Module(0));

    controller->Read();
    ASSERT_TRUE(RunUntil([&] { return !messages.messages.empty(); }, 30000)) << "no read result";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"EepReadOK"});
    ASSERT_NE(module.Station, nullptr);
    EXPECT_EQ(module.Station->GetBytes(), "PUMP");
    EXPECT_EQ(module.Bytes[9]->GetValue(), 0xAA);

    // A read alone does not keep the connection; the user writes once it has wound down.
    ASSERT_TRUE(RunUntil([&] { return controller->GetMetaState() == StateDiscon; }, 30000));
    messages.messages.clear();
    module.Station->SetValue("WELL 7");
    module.Bytes[0]->LoadValue(0x42);
    controller->SettingsRoot()->RequestAccept();
    controller->Write();
    ASSERT_TRUE(RunUntil([&] { return !messages.messages.empty(); }, 30000)) << "no write result";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"EepWriteOK"});

    // Forget what we hold and read the device again.
    messages.messages.clear();
    module.Station->SetValue("");
    module.Bytes[0]->LoadValue(0);
    controller->SettingsRoot()->RequestAccept();
    // The connection settles: idle, or wound down when the write was the only request.
    ASSERT_TRUE(RunUntil([&] { return controller->GetMetaState() == StateNormal ||
                                      controller->GetMetaState() == StateDiscon; }, 30000))
        << int(controller->GetMetaState());
    controller->Read();
    ASSERT_TRUE(RunUntil([&] { return !messages.messages.empty(); }, 30000)) << "no second read result";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ(module.Station->GetBytes(), "WELL 7");
    EXPECT_EQ(module.Bytes[0]->GetValue(), 0x42);
    EXPECT_EQ(controller->GetImage().GetUsedLength(), 4 + 10 + 7);

    tick.stop();
    controller.reset();
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    channel.Close();
  }
  sim.terminate();
  sim.waitForFinished(5000);
}

TEST_F(OverPty, AModemOnTheLineTurnsToTheModemPathAndDials)
{
  QProcess sim;
  sim.start(kxtest::DevsimPath(), {"--gsm-modem"});
  ASSERT_TRUE(sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) << "kx-devsim did not start";
  const std::string path = sim.readLine().trimmed().toStdString();
  {
    // The detection engine tries modems only on a plain serial channel (not through the switching
    // channel), so this runs on one.
    TVZSComm32 channel;
    channel.SetCommPort(path);
    VZelTopDistributor root;
    root.SetComHandler(&channel);
    window.root = &root;
    window.commandLine["/PHONE="] = "+420777";
    auto controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{});
    controller->Start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      root.TimerTick();
      controller->Tick();
    });
    tick.start(10);
    controller->ConnectButton();
    ASSERT_TRUE(RunUntil([&] { return !modem.calls.empty(); }, 30000)) << int(controller->GetMetaState());
    EXPECT_EQ(controller->GetMetaState(), StateConnectingModem);
    EXPECT_EQ(modem.calls[0].number, "+420777");
    EXPECT_EQ(modem.preCall, 500);
    EXPECT_EQ(modem.activity, IModemLink::Activity::Active);
    EXPECT_FALSE(modem.bypass);
    EXPECT_EQ(window.connectionLabel, "CommPortInitModem");
    EXPECT_TRUE(messages.messages.empty());

    tick.stop();
    controller.reset();
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    channel.Close();
  }
  sim.terminate();
  sim.waitForFinished(5000);
}

} // namespace
} // namespace kxtest
