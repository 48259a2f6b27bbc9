#pragma once
#include <functional>
#include <string>
#include <string_view>

class QIODevice;

namespace platform {

// Why a save failed, as the system said at the failure (not guessed afterwards from the state of
// the folder), for a reason in the user's language.
enum class SaveFault { FolderMissing, Denied, ReadOnly, DiskFull, IsFolder, Other };

// Every file the programs write goes through here. The bytes go to a temporary file beside the
// target, which replaces the target only after every write and the flush succeeded: a crash, a
// full disk or a failed write leaves the old file whole. The file is synced before the rename and its
// folder after it, so a crash after a save finds the new file. A target that exists and is not a regular
// file (a device, a pipe) cannot be replaced and is written directly, every write still checked; a
// folder is refused before anything is written. `write` writes the whole content into the open
// device and says whether it did. On failure the result is false, `reason` says what went wrong,
// naming the file (the system's own words, in English), and `fault` (when given) says why.
bool SaveFile(const std::string& path, const std::function<bool(QIODevice&)>& write, std::string& reason,
              SaveFault* fault = nullptr);
bool SaveFile(const std::string& path, std::string_view bytes, std::string& reason, SaveFault* fault = nullptr);

// A write past the process's file-size limit (RLIMIT_FSIZE) then fails with EFBIG, as on a full disk,
// instead of the system ending the process (SIGXFSZ): every program that writes files calls it at its
// start.
void LetWritesPastTheSizeLimitFail();

// The fault of an errno value.
SaveFault SaveFaultOfError(int error);
// The text key (section "Texts") and the built-in Czech text of a fault.
struct SaveFaultText {
  const char* key;
  const char* czech;
};
SaveFaultText TextOf(SaveFault fault);

} // namespace platform
