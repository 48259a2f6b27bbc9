#pragma once
#include <functional>
#include <string>
#include <string_view>

class QIODevice;
class QString;

namespace platform {

// Why a save failed, as the system said at the failure (not guessed afterwards from the state of
// the folder), for a reason in the user's language.
// SizeLimit: the process's file-size limit (RLIMIT_FSIZE), not the disk.
enum class SaveFault { FolderMissing, Denied, ReadOnly, DiskFull, IsFolder, Other, SizeLimit, NotSettings };

// Every file the programs write goes through here. The bytes go to a temporary file beside the
// target, which replaces the target only after every write and the flush succeeded: a crash, a
// full disk or a failed write leaves the old file whole. The file is synced before the rename and its
// folder after it, so a crash after a save finds the new file. A target that exists and is not a regular
// file (a device, a pipe) cannot be replaced and is written directly, every write still checked; a
// folder is refused before anything is written. `write` writes the whole content into the open
// device and says whether it did. On failure the result is false, `reason` says what went wrong,
// naming the file (the system's own words, in English), and `fault` (when given) says why.
// The path is the one the user, the dialog or the settings gave; it becomes the file system's bytes
// only at the system call. A write past the process's file-size limit fails with EFBIG instead of the
// system ending the process: SIGXFSZ is ignored at least while the save writes.
bool SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write, std::string& reason,
              SaveFault* fault = nullptr);
bool SaveFile(const QString& path, std::string_view bytes, std::string& reason, SaveFault* fault = nullptr);
// The same for a path held as the file system's bytes.
bool SaveFile(const std::string& path, const std::function<bool(QIODevice&)>& write, std::string& reason,
              SaveFault* fault = nullptr);
bool SaveFile(const std::string& path, std::string_view bytes, std::string& reason, SaveFault* fault = nullptr);

// A write past the process's file-size limit (RLIMIT_FSIZE) then fails with EFBIG instead of the
// system ending the process (SIGXFSZ): every program that writes files calls it at its start, before
// any other thread runs (the sound library's shared memory grows a file too). The signal is handled,
// not ignored, so a program started later (the browser, the configuration tool from the wizard) has
// it as the system sets it without any change around its start.
void LetWritesPastTheSizeLimitFail();

// The fault of an errno value.
SaveFault SaveFaultOfError(int error);
// The text key (section "Texts") and the built-in Czech text of a fault.
struct SaveFaultText {
  const char* key;
  const char* czech;
};
SaveFaultText TextOf(SaveFault fault);
// The fault in the user's words: `text` gives the language's text of a key (its Czech default
// given); the file-size limit is named with its size in bytes.
std::string SaveFaultWords(SaveFault fault, const std::function<std::string(const char* key, const char* czech)>& text);

} // namespace platform
