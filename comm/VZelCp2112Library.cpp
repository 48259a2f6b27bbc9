/*
 * Binds a USB-to-SMBus library at run time: Load opens it from one absolute folder, looks up each
 * needed function and returns an object only if all were found. The object then owns the library
 * handle, so the function pointers hold only as long as it lives. ReadText wraps the text call and
 * gives a bounded std::string.
 */
#include "comm/VZelCp2112Library.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

template <class F> bool Resolve(void* handle, const char* name, F*& target)
{
  target = reinterpret_cast<F*>(dlsym(handle, name));
  return target != nullptr;
}

} // namespace

std::unique_ptr<VZelCp2112Library> VZelCp2112Library::Load(const std::string& folder)
{
  if (folder.empty()) return nullptr;
  // An absolute path keeps dlopen off its search path.
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += Cp2112::kLibraryFileName;
  if (path.front() != '/') return nullptr;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  std::unique_ptr<VZelCp2112Library> lib(new VZelCp2112Library(handle));
  int missing = 0;
  // The generic parameter takes its function type from the member, so a pointer is cast to that
  // member's own signature. Each failed lookup adds 1.
  const auto need = [&](const char* name, auto*& function) { missing += !Resolve(handle, name, function); };
  need("HidSmbus_GetNumDevices", lib->GetNumDevices);
  need("HidSmbus_GetString", lib->GetString);
  need("HidSmbus_GetAttributes", lib->GetAttributes);
  need("HidSmbus_Open", lib->Open);
  need("HidSmbus_Close", lib->Close);
  need("HidSmbus_IsOpened", lib->IsOpened);
  need("HidSmbus_SetTimeouts", lib->SetTimeouts);
  need("HidSmbus_SetSmbusConfig", lib->SetSmbusConfig);
  need("HidSmbus_ReadRequest", lib->ReadRequest);
  need("HidSmbus_GetReadResponse", lib->GetReadResponse);
  need("HidSmbus_WriteRequest", lib->WriteRequest);
  need("HidSmbus_TransferStatusRequest", lib->TransferStatusRequest);
  need("HidSmbus_GetTransferStatusResponse", lib->GetTransferStatusResponse);
  need("HidSmbus_Reset", lib->Reset);
  need("HidSmbus_CancelIo", lib->CancelIo);
  if (missing > 0) return nullptr; // the destructor releases the library
  return lib;
}

VZelCp2112Library::~VZelCp2112Library() { dlclose(handle_); }

bool VZelCp2112Library::ReadText(uint32_t index, uint32_t option, std::string& text) const
{
  std::vector<char> buffer(Cp2112::kTextBufferSize, '=');
  if (GetString(index, 0, 0, buffer.data(), option) != 0) {
    text.clear();
    return false;
  }
  // The last byte is forced to zero over the '=' fill, so at most 513 characters of the 514 are
  // taken.
  buffer.back() = '\0';
  text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return true;
}
