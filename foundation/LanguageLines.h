#pragma once
#include <string>
#include <string_view>
#include <vector>

// The lines of one language file (UTF-8), joined and indexed for lookups by section and key.
// Sections serve a request for S when their name is S, a leading part of S followed in S by "." or
// "_", or empty (the global section); the longest serving section holding the key wins.
class VZelLanguageLines {
public:
  VZelLanguageLines() = default;
  // Text of a whole file: a leading byte-order mark is dropped; lines end at CR LF, LF or CR.
  explicit VZelLanguageLines(std::string_view text) { Assign(text); }
  // The index points into the lines: moving keeps it valid, copying would not.
  VZelLanguageLines(const VZelLanguageLines&) = delete;
  VZelLanguageLines& operator=(const VZelLanguageLines&) = delete;
  VZelLanguageLines(VZelLanguageLines&&) = default;
  VZelLanguageLines& operator=(VZelLanguageLines&&) = default;

  void Assign(std::string_view text);
  const std::vector<std::string>& Lines() const { return lines_; }
  // Replaces the lines (already joined) and indexes them again.
  void SetLines(std::vector<std::string> lines);

  struct Match {
    std::string_view value;
    std::string rest; // what a trailing "*" of the matching wildcard key left of the key
  };
  // False when no serving section holds the key.
  bool FindSectionValue(std::string_view section, std::string_view key, Match& match) const;

  // Joins continuation lines ("+" after a closing quote or a character code) from the end backwards.
  static void JoinContinuationLines(std::vector<std::string>& lines);
  static std::vector<std::string> SplitLines(std::string_view text);
  // "*" any run, "?" one character; a trailing "*" matches the rest of key without using it up.
  static bool MatchKeyPattern(std::string_view pattern, std::string_view key, std::string& rest);

private:
  struct Key {
    std::string_view key;
    std::string_view value;
    int order;
  };
  struct Section {
    std::string_view name;
    std::vector<Key> wildcards; // ascending key order
    std::vector<Key> plain;     // ascending key order, file order among equals
  };
  void Index();

  std::vector<std::string> lines_;
  std::vector<Section> sections_; // file order
};

// The identifier of a language file on disk, read from its raw bytes without parsing it: "[General]"
// at the start of a line and a later line "LanguageId=...", lines ending in CR LF. Empty when missing.
std::string QuickScanLanguageId(std::string_view bytes);
// "0x0405", "$405" or "1029"; false when the text is not a number.
bool ParseLanguageId(std::string_view text, int& id);
