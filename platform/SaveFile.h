#pragma once
#include <functional>
#include <string>
#include <string_view>

class QIODevice;

namespace platform {

// Every file the programs write goes through here. The bytes go to a temporary file beside the
// target, which replaces the target only after every write and the flush succeeded: a crash, a
// full disk or a failed write leaves the old file whole. A target that exists and is not a regular
// file (a device, a pipe) cannot be replaced and is written directly, every write still checked.
// `write` writes the whole content into the open device and says whether it did. On failure the
// result is false and `reason` says what went wrong, naming the file.
bool SaveFile(const std::string& path, const std::function<bool(QIODevice&)>& write, std::string& reason);
bool SaveFile(const std::string& path, std::string_view bytes, std::string& reason);

// Why a save to path failed, as far as the file system tells, for a reason in the user's language
// (the `reason` above names the system's own words, in English).
enum class SaveFault { FolderMissing, Denied, DiskFull, Other };
SaveFault SaveFaultOf(const std::string& path);
// The text key (section "Texts") and the built-in Czech text of a fault.
struct SaveFaultText {
  const char* key;
  const char* czech;
};
SaveFaultText TextOf(SaveFault fault);

} // namespace platform
