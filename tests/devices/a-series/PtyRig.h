#pragma once
// kx-devsim and the program on a pseudo-terminal: the simulator, the controller on the real
// switching channel and the program run unattended.
#include "controller/ControllerFakes.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "devices/a-series/DeviceRig.h"
#include "model/VSettingVarByteArray.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace kxtest {

// kx-devsim on a pseudo-terminal, ended (and its memory saved) when the test is done with it.
class Simulator {
public:
  explicit Simulator(QStringList args, const QString& savePath = {})
  {
    if (!savePath.isEmpty()) args << "--save" << savePath;
    process.start(kxtest::DevsimPath(), args);
    if (process.waitForStarted(10000) && process.waitForReadyRead(10000))
      path = process.readLine().trimmed().toStdString();
  }
  ~Simulator() { Stop(); }
  void Stop()
  {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    process.waitForFinished(10000);
  }
  QProcess process;
  std::string path;
};

inline QByteArray ReadFile(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The controller with device modules on the real switching channel, ticked by a 10 ms timer.
class PtyControllerBase : public ControllerFixtureBase {
public:
  PtyControllerBase(const std::string& port, std::vector<ModuleClass> classes)
  {
    channel.SetCommPort(port);
    root.SetComHandler(&channel);
    window.root = &root;
    controller = std::make_unique<TKXADCdect>(&channel, Services(), std::move(classes));
    controller->Start();
    QObject::connect(&tick, &QTimer::timeout, [this] {
      root.TimerTick();
      controller->Tick();
    });
    tick.start(10);
  }
  ~PtyControllerBase()
  {
    tick.stop();
    controller.reset();
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    channel.Close();
  }

  // Starts a read or a write once the connection has settled (idle or closed), as a user's would, and
  // gives the messages of its result; none when it gave no result in time.
  std::vector<std::string> Transfer(bool write, int limitMs = 30000)
  {
    messages.messages.clear();
    const bool settled = RunUntil([&] {
      const TMetaState state = controller->GetMetaState();
      return state == StateNormal || state == StateDiscon;
    }, limitMs);
    if (!settled) return {};
    if (write) controller->Write();
    else controller->Read();
    if (!RunUntil([&] { return !messages.messages.empty(); }, limitMs)) return {};
    return messages.Texts();
  }

  TZelCleverComm channel;
  VZelTopDistributor root;
  QTimer tick;
  std::unique_ptr<TKXADCdect> controller;
};

// A device holding `image` read back by the program's two read paths: kx-devsim serving it with
// `args` (type, version, protocol), KXInit run unattended with "/READ=" (its exit code), then the
// controller with `classes` on the same device (its read result and configuration document). The
// clock must be the real one: no fake clock may live meanwhile.
struct ReadBack {
  int exitCode = -1;
  std::vector<std::string> results;
  std::string xml;
};

// The settings of a configuration document: its "configuration" element (the document's
// information block tells when and from where it was made).
inline std::string SettingsOf(const std::string& xml)
{
  const size_t from = xml.find("<configuration>"), to = xml.find("</configuration>");
  return from == std::string::npos || to == std::string::npos ? std::string() : xml.substr(from, to - from);
}

inline ReadBack ReadBackOverPty(const std::vector<uint8_t>& image, QStringList args, std::vector<ModuleClass> classes)
{
  ReadBack back;
  QTemporaryDir dir;
  const QString imageFile = dir.filePath("device.img");
  {
    QFile out(imageFile);
    if (!out.open(QIODevice::WriteOnly)) return back;
    out.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
  }
  Simulator sim(args << "--image" << imageFile << "--memory" << "2048");
  if (sim.path.empty()) return back;
  back.exitCode = RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/READ="});
  PtyControllerBase pc(sim.path, std::move(classes));
  pc.controller->Read();
  if (!RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) return back;
  back.results = pc.messages.Texts();
  pc.controller->UpdateXml();
  back.xml = pc.controller->GetXml().SaveToString();
  return back;
}

// A device holding settings its pages leave out (set by other means) keeps them through a read and a
// write of the controller: `device` is served by kx-devsim (`args`: type and version), read, its station
// renamed, written, and the memory the simulator ends with is read into a new configuration of the type
// (`newRig`, made only then: its fake clock must not live during the transfers). `usedAt` is where the
// image holds its used length, high byte first.
struct KeptCycle {
  QStringList args;
  std::vector<ModuleClass> classes;
  size_t usedAt;
  std::function<void(VPluggedMemoryMap&)> expectKept;
  std::function<VSettingVarByteArray*(VPluggedMemoryMap&)> station;
  std::function<std::shared_ptr<DeviceRig>()> newRig; // shared: it deletes the rig as made
};

inline void ExpectKeptThroughReadAndWrite(const KeptCycle& c, const std::vector<uint8_t>& device)
{
  QTemporaryDir dir;
  const QString imageFile = dir.filePath("device.img"), memory = dir.filePath("memory.bin");
  {
    QFile out(imageFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(device.data()), qint64(device.size()));
  }
  Simulator sim(QStringList(c.args) << "--image" << imageFile << "--memory" << "2048", memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  {
    PtyControllerBase pc(sim.path, c.classes);
    pc.controller->Read();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no read result";
    ASSERT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepReadOK"});
    VPluggedMemoryMap& read = *pc.controller->Module(0);
    c.expectKept(read);
    c.station(read)->SetValue("NEW NAME");
    pc.controller->SettingsRoot()->RequestAccept();
    pc.messages.messages.clear();
    // The write starts once the read's connection has settled (idle or closed), as a user's would.
    ASSERT_TRUE(RunUntil([&] {
      const TMetaState state = pc.controller->GetMetaState();
      return state == StateNormal || state == StateDiscon;
    }, 30000));
    pc.controller->Write();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no write result";
    EXPECT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepWriteOK"});
  }
  sim.Stop();
  const QByteArray written = ReadFile(memory);
  ASSERT_EQ(written.size(), 2048);
  const std::vector<uint8_t> bytes(written.begin(), written.end());
  const size_t used = size_t(bytes[c.usedAt] << 8 | bytes[c.usedAt + 1]);
  const std::shared_ptr<DeviceRig> back = c.newRig();
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Interpret(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(used))), int(used));
  VPluggedMemoryMap& kept = *back->controller->CurrentModule();
  c.expectKept(kept);
  EXPECT_EQ(c.station(kept)->GetBytes(), "NEW NAME");
}

} // namespace kxtest
