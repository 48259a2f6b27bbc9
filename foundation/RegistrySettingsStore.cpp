/*
 * Reads and writes settings through a Registry object made afresh in each call on root_, so no
 * open key is carried from one call to the next. Reading opens the key read-only and yields
 * nothing when that fails; writing gives up before the value is touched if the key cannot be
 * opened.
 */
#include "foundation/RegistrySettingsStore.h"

using platform::Registry;

bool RegistrySettingsStore::KeyExists(const std::string& keyPath) const { return Registry(root_).KeyExists(keyPath); }

std::optional<std::string> RegistrySettingsStore::ReadString(const std::string& keyPath, const std::string& name) const
{
  Registry reg(root_);
  if (!reg.OpenKeyReadOnly(keyPath)) return std::nullopt;
  return reg.ReadString(name);
}

std::optional<int> RegistrySettingsStore::ReadInteger(const std::string& keyPath, const std::string& name) const
{
  Registry reg(root_);
  if (!reg.OpenKeyReadOnly(keyPath)) return std::nullopt;
  return reg.ReadInteger(name);
}

bool RegistrySettingsStore::WriteString(const std::string& keyPath, const std::string& name, const std::string& value)
{
  Registry reg(root_);
  if (!reg.OpenKey(keyPath, true)) return false;
  reg.WriteString(name, value);
  // The outcome of the write is taken from CloseKey, so it must stay the last step.
  return reg.CloseKey();
}

bool RegistrySettingsStore::WriteInteger(const std::string& keyPath, const std::string& name, int value)
{
  Registry reg(root_);
  if (!reg.OpenKey(keyPath, true)) return false;
  reg.WriteInteger(name, value);
  return reg.CloseKey();
}
