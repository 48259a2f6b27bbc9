#pragma once
#include "controller/ControllerServices.h"

#include <memory>

class QObject;
class VZelLanguage;
class VZelModem;
class VZelTopDistributor;

// The main window's GSM modem component "VZelModem1", a node of the root distributor, and the
// controller's view of it. Kept apart from the window's code: the modem and the terminal name
// their line kinds alike.
class TMainModemLink final : public IModemLink {
public:
  TMainModemLink(QObject* owner, VZelTopDistributor* root, VZelLanguage* language);
  ~TMainModemLink() override;
  TMainModemLink(const TMainModemLink&) = delete;
  TMainModemLink& operator=(const TMainModemLink&) = delete;

  VZelModem& Modem() { return *modem_; }
  // Takes the modem out of the distributor tree before the tree goes.
  void Detach();
  // The modem's escape guard time (its S12 register) when it is not the usual 1 s: the quiet before a
  // "+++" and the wait for its answer follow it. 0 keeps the waits made for 1 s.
  void SetEscapeGuard(int ms);

  bool Bypass() override;
  void SetBypass(bool on) override;
  Activity GetActivity() override;
  void SetActivity(Activity activity) override;
  void Restart() override;
  bool IsReadyToGo() override;
  void SetPreCallTimeout(int ms) override;
  int CallCount() override;
  bool CallActive(int index) override;
  bool CallIncoming(int index) override;
  bool CallWaitsToDial(int index) override;
  void RequestCallHangup(int index) override;
  void DialData(const std::string& number) override;
  std::string NotReadyReason() override;
  std::string UnansweredCommand() override;
  bool SimStopsCalls() override;
  uint32_t HangUpTime() override;

private:
  std::unique_ptr<VZelModem> modem_;
};
