#pragma once
#include <optional>
#include <string>

// Per-user settings by key path, the stand-in for the registry: a key path names nested keys separated
// by "\" (for example "Software\ZEL s.r.o.\KX Init\0405\FormMain"), each holding named values. The
// platform layer backs it with the real store; tests use an in-memory fake.
class SettingsStore {
public:
  virtual ~SettingsStore() = default;

  virtual bool KeyExists(const std::string& keyPath) const = 0;
  // Nothing when the key or the value is missing (or, for an integer, is not one).
  virtual std::optional<std::string> ReadString(const std::string& keyPath, const std::string& name) const = 0;
  virtual std::optional<int> ReadInteger(const std::string& keyPath, const std::string& name) const = 0;
  // False when the value could not be stored; missing keys are created.
  virtual bool WriteString(const std::string& keyPath, const std::string& name, const std::string& value) = 0;
  virtual bool WriteInteger(const std::string& keyPath, const std::string& name, int value) = 0;
};
