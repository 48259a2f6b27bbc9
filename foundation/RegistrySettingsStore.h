/*
 * Implements the SettingsStore interface on the platform registry, with key paths taken under the
 * one root chosen at construction.
 */
#pragma once
#include "foundation/SettingsStore.h"
#include "platform/Registry.h"

// The settings interface of the language component over the real store (one root).
class RegistrySettingsStore : public SettingsStore {
public:
  explicit RegistrySettingsStore(platform::RootKey root = platform::RootKey::HKEY_CURRENT_USER) : root_(root) {}

  bool KeyExists(const std::string& keyPath) const override;
  std::optional<std::string> ReadString(const std::string& keyPath, const std::string& name) const override;
  std::optional<int> ReadInteger(const std::string& keyPath, const std::string& name) const override;
  bool WriteString(const std::string& keyPath, const std::string& name, const std::string& value) override;
  bool WriteInteger(const std::string& keyPath, const std::string& name, int value) override;

private:
  // Only the constructor sets it; the methods build their Registry from it, so one object serves a
  // single root.
  platform::RootKey root_;
};
