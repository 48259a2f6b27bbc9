/*
 * Keeps settings in nested maps, so that tests need no lasting storage. Integers are stored as
 * text and go through the string methods, so a value written one way can be read the other; a
 * missing key or value gives nullopt.
 */
#pragma once
#include "foundation/SettingsStore.h"

#include <map>
#include <string>
#include <utility>

namespace kxtest {

// Settings in memory: key path -> value name -> text. Every prefix of a stored key path exists.
class FakeSettingsStore : public SettingsStore {
public:
  bool KeyExists(const std::string& keyPath) const override
  {
    // Comparing the backslash as well matches whole path parts only: with A\BC stored, A exists
    // but A\B does not.
    for (const auto& [key, values] : values_)
      if (key == keyPath || key.compare(0, keyPath.size() + 1, keyPath + "\\") == 0) return true;
    return false;
  }
  std::optional<std::string> ReadString(const std::string& keyPath, const std::string& name) const override
  {
    const auto key = values_.find(keyPath);
    if (key == values_.end()) return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }
  std::optional<int> ReadInteger(const std::string& keyPath, const std::string& name) const override
  {
    const auto text = ReadString(keyPath, name);
    if (!text) return std::nullopt;
    try {
      // stoi stops at the first character that does not fit, so "12x" gives 12; text without a
      // number or beyond int throws and becomes nullopt.
      return std::stoi(*text);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  bool WriteString(const std::string& keyPath, const std::string& name, const std::string& value) override
  {
    values_[keyPath][name] = value;
    return true;
  }
  bool WriteInteger(const std::string& keyPath, const std::string& name, int value) override
  {
    return WriteString(keyPath, name, std::to_string(value));
  }

private:
  std::map<std::string, std::map<std::string, std::string>> values_;
};

} // namespace kxtest
