#pragma once
#include <cstdint>
#include <string>
#include <vector>

class VZelXmlNode;

// Configuration files of the A0-D3-02 version 1 keep a phone list where the newer devices keep a
// user table, and event texts where they keep action lists.
inline constexpr uint32_t TypeA0D302 = 0xA0D302;

// Converts such a file (the whole document) into the configuration tree under root, which the
// module has just built. Elements the old file lacks, and inputs or outputs the new tree lacks, are
// skipped. False when the file cannot be parsed (nothing is converted). notRead gets the paths of
// the file's elements the conversion did not read (a merge by name may still place them).
bool ImportA0D302V1(VZelXmlNode& root, const std::string& document, std::vector<std::string>* notRead = nullptr);
