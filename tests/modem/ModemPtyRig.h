#pragma once
// A modem component on kx-modemsim's pseudo-terminal, ticked every 10 ms as on the main window.
#include "comm/TVZSComm32.h"
#include "comm/VZelTopDistributor.h"
#include "modem/VZelModem.h"
#include "support/ModemsimPty.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// Runs the event loop until done() holds or ms have passed; returns done().
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
  QEventLoop loop;
  QDeadlineTimer deadline(ms);
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (deadline.hasExpired() || done()) loop.quit();
  });
  guard.start(20);
  loop.exec();
  return done();
}

// Starts kx-modemsim with the options, opens its terminal and puts the modem on it; setUp sees
// the modem before it goes on the line. The simulator's printed lines are kept.
template <class Modem = VZelModem>
class ModemOnPty {
public:
  explicit ModemOnPty(const QStringList& options, const std::function<void(Modem&)>& setUp = {}, bool restart = true)
      : sim(options)
  {
    if (sim.path.empty()) return;
    since.start();
    port.SetCommPort(sim.path);
    QObject::connect(&sim.Process(), &QProcess::readyReadStandardOutput, [this] {
      while (sim.Process().canReadLine()) printed.push_back(sim.TakeLine());
    });
    root.SetComHandler(&port);
    if (!port.Open()) return;
    modem.setObjectName("VZelModem1");
    if (setUp) setUp(modem);
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    QObject::connect(&tick, &QTimer::timeout, [this] { root.TimerTick(); });
    tick.start(10);
    if (restart) modem.Restart();
    started = true;
  }
  ~ModemOnPty()
  {
    tick.stop();
    modem.SetDistributor(nullptr);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    port.Close();
    sim.Stop(); // here, while the list its last lines go to is still there
  }
  ModemOnPty(const ModemOnPty&) = delete;
  ModemOnPty& operator=(const ModemOnPty&) = delete;

  // Asks the modem for a data call to the number; the call's serial.
  uint64_t DialData(const std::string& number)
  {
    VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
    const uint64_t serial = call->Serial();
    call->WantedPhone = number;
    call->WantedType = vzmctData;
    call->RequestCallConnect();
    return serial;
  }
  // Whether the call is connected and the line in its data mode.
  bool InDataCall(uint64_t serial)
  {
    auto* c = modem.Calls().CallBySerial(serial);
    return c && c->State() == vzmcsActive && modem.DataMode().GetActual() == 1;
  }

  ModemsimPty sim;
  QElapsedTimer since; // from the simulator's start
  TVZSComm32 port;
  VZelTopDistributor root;
  Modem modem;
  QTimer tick;
  std::vector<std::string> printed;
  bool started = false;
};

} // namespace kxtest
