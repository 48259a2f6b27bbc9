#pragma once
// An engine on the serial channel to a simulator's pseudo-terminal, ticked every 10 ms as the program
// ticks it, its results and errors noted; torn down in the program's order (engine, channel, port).
#include "comm/TVZSComm32.h"
#include "comm/VZelTopDistributor.h"
#include "protocol/EngineRig.h"
#include "support/RunUntil.h"

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

namespace kxtest {

template <class Engine> class EngineOverPty {
public:
  // The engine and its image of imageSize bytes on the port at `path`.
  EngineOverPty(const std::string& path, int imageSize) : image(imageSize)
  {
    port_.SetCommPort(path);
    root_.SetComHandler(&port_);
    engine = new Engine(nullptr, &port_);
    engine->SetDistributor(&root_);
    image.Wire(*engine);
    const auto note = [this](TKXUniversal*, TScriptState s) {
      states.push_back(s);
      done_ = done_ || s == ScriptStateIdle;
    };
    engine->OnScriptNotifyRead.Set(this, note);
    engine->OnScriptNotifyWrite.Set(this, note);
    engine->OnError.Set(this, [this](TKXUniversal*, int& severity, const std::string& key, const KxErrorParams&) {
      errors.push_back(key);
      severity = 0;
    });
    QObject::connect(&tick_, &QTimer::timeout, [this] { root_.TimerTick(); });
    tick_.start(10);
  }
  ~EngineOverPty()
  {
    tick_.stop();
    engine->OnScriptNotifyRead.Clear();
    engine->OnScriptNotifyWrite.Clear();
    engine->OnError.Clear();
    TKXUniversal::Release(engine);
    root_.DeleteChannel(NilChannelKey);
    root_.SetComHandler(nullptr);
    port_.Close();
  }
  EngineOverPty(const EngineOverPty&) = delete;
  EngineOverPty& operator=(const EngineOverPty&) = delete;

  // Until the script is back at rest; false when it is not within ms.
  bool RunToEnd(int ms = 60000)
  {
    return RunUntil([this] { return done_; }, ms);
  }
  // The script's result: the state noted before it came to rest; Idle when none came.
  TScriptState Result() const { return states.size() >= 2 ? states[states.size() - 2] : ScriptStateIdle; }

  ImageStandIn image;
  Engine* engine = nullptr;
  std::vector<TScriptState> states;
  std::vector<std::string> errors;

private:
  TVZSComm32 port_;
  VZelTopDistributor root_;
  QTimer tick_;
  bool done_ = false;
};

} // namespace kxtest
