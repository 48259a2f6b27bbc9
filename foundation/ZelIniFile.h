#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small INI file read the way the Windows profile-string functions read one, for the files users
// keep beside the program: section and key names compare without regard to case, the first section
// and the first key of a name win, a value is the text after the first "=" with blanks and tabs cut
// at both ends and quotes kept as written. Lines without "=" and lines before the first section hold
// no keys. Text is UTF-8 (a leading byte-order mark dropped) or, when it is not valid UTF-8,
// windows-1250; values come out as UTF-8.
class VZelIniFile {
public:
  enum class TState {
    Absent,     // no such file: the callers' defaults hold, which is the usual case
    Unreadable, // the file is there but could not be read (Problem says why)
    Read,
  };

  // An empty file in the state Absent.
  VZelIniFile() = default;
  // The text of a file as read from disk.
  static VZelIniFile FromBytes(std::string_view bytes);
  static VZelIniFile Load(const std::string& path);

  TState State() const { return state_; }
  // Why a file could not be read; empty otherwise.
  const std::string& Problem() const { return problem_; }
  // The text did not read as UTF-8 and was taken as windows-1250.
  bool Windows1250() const { return windows1250_; }

  // The value of the key; none when the section or the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // GetPrivateProfileString: the value, or Default when the key is missing, cut to fit a buffer of
  // Size characters with its ending zero (at most Size - 1 characters; never inside a character).
  std::string GetString(std::string_view section, std::string_view key, std::string_view Default, int Size) const;

private:
  struct Key {
    std::string name;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Key> keys;
  };
  void Parse(std::string_view textUtf8);

  TState state_ = TState::Absent;
  std::string problem_;
  bool windows1250_ = false;
  std::vector<Section> sections_;
};

// Whether the bytes are well-formed UTF-8 (no overlong, surrogate or out-of-range forms).
bool IsWellFormedUtf8(std::string_view bytes);
// UTF-8 text unchanged; anything else taken as windows-1250 and given as UTF-8.
std::string Utf8OrWindows1250(std::string_view bytes);
// The first Count characters of UTF-8 text (all of it when shorter).
std::string Utf8Prefix(std::string_view textUtf8, size_t Count);
