/*
 * Opens, creates, empties and measures files through the CRT and Win32, reporting failures as
 * errno values in an error argument. That argument is written only on failure, so callers must
 * look at the return value first. The functions that create or empty a file work on a Win32
 * handle, because they must act on a link itself and not on its target.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace sorrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
  // Widened character by character, which suits ASCII modes such as "rb".
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
}

std::FILE* open_regular_file(const std::filesystem::path& path, int& error) {
  std::error_code status_error;
  const auto status = std::filesystem::status(path, status_error);
  // When the status query itself fails, the open is still tried so that errno can give the reason.
  if (!status_error && status.type() != std::filesystem::file_type::regular) {
    error = status.type() == std::filesystem::file_type::directory ? EISDIR : 0;
    return nullptr;
  }
  errno = 0;
  std::FILE* file = open_file(path, "rb");
  // EIO stands in when the open failed without setting errno, so the caller does not get 0 from
  // here.
  if (file == nullptr) error = errno != 0 ? errno : EIO;
  return file;
}

std::FILE* create_new_file(const std::filesystem::path& path, int& error, FileAccess access) {
  // A secret: protected (no inherited entries), full control for SYSTEM and Administrators only.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (access == FileAccess::Private && !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                           L"D:P(A;;FA;;;SY)(A;;FA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr)) {
    error = EACCES;
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  // On the reparse point itself: a symlink or junction at the name makes the name taken.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, descriptor != nullptr ? &attributes : nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // Read at once, since LocalFree may change the last error.
  const DWORD code = GetLastError();
  if (descriptor != nullptr) LocalFree(descriptor);
  if (handle == INVALID_HANDLE_VALUE) {
    error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? EEXIST
            : code == ERROR_ACCESS_DENIED                             ? EACCES
            : code == ERROR_PATH_NOT_FOUND                            ? ENOENT
                                                                      : EIO;
    return nullptr;
  }
  // On success the descriptor owns the handle, and later the FILE owns the descriptor. Each
  // failure path therefore closes only the outermost owner, and does so before DeleteFileW,
  // because the handle does not share delete access.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    DeleteFileW(path.c_str());
    error = EIO;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno != 0 ? errno : EIO;
    _close(fd);
    DeleteFileW(path.c_str());
  }
  return file;
}

bool empty_existing_file(const std::filesystem::path& path, int& error) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool emptied = false;
  // Attributes are read from the open handle, so the object tested is the one that gets cut. A
  // link or directory is refused with error 0.
  if (!GetFileInformationByHandle(handle, &info)) {
    error = EIO;
  } else if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    error = 0;
  } else if (!SetEndOfFile(handle)) {
    error = EIO;
  } else {
    emptied = true;
  }
  CloseHandle(handle);
  return emptied;
}

std::optional<std::uint64_t> open_file_size(std::FILE* file) {
  // The 64-bit variant also holds sizes of 2 GiB and more.
  struct _stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0 || info.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace sorrel::platform
