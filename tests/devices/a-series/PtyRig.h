#pragma once
// kx-devsim and the program on a pseudo-terminal: the simulator, the controller on the real
// switching channel and the program run unattended.
#include "controller/ControllerFakes.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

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

} // namespace kxtest
