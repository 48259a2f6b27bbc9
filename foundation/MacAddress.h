#pragma once
#include <string>

// The hardware address of an Ethernet adapter as 12 upper-case hexadecimal digits; empty when there
// is none. Adapters are taken in interface order: the first found, replaced by a later one unless
// the later one's address belongs to a known virtual adapter.
std::string GetMacAddress();
// The same over a folder laid out like /sys/class/net (tests pass a fixture).
std::string GetMacAddressFrom(const std::string& netFolder);
