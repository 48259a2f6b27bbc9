#pragma once
#include <cstdint>

// Waits of the modem engine, in milliseconds.
class VZelDECTModemTimeouts {
public:
  virtual ~VZelDECTModemTimeouts() = default;

  uint32_t AfterBoot = 2000;     // quiet time before a "+++" escape
  uint32_t AfterError = 5000;    // pause after an ERROR result
  uint32_t AfterPlus3 = 1500;    // how long "+++" may wait for its reply
  uint32_t AfterResponse = 100;  // pause after any other result

  // How long a command line may wait for its final result: the stored value plus the extra time
  // the engine sets for the line now out. A sum beyond 32 bits is a programming fault.
  uint32_t GetAfterCommand() const;
  uint32_t RawAfterCommand() const { return afterCommand_; }

  uint32_t ExtraResponseTime = 0;

private:
  uint32_t afterCommand_ = 500;
};

class VZelDECTModemOptions {
public:
  virtual ~VZelDECTModemOptions() = default;

  // Limit for the text of one command line after "AT".
  int32_t MaxCommandLength = 50;
  bool AutoRestartOnDisconnect = true;
  // The limit in force: MaxCommandLength once loaded, 0 (one command per line) after a joined line
  // failed, until the modem has answered OK again.
  int32_t CurrentLimit = 0;
};
