// Files on Windows: the ROM is opened for reading only, with no sharing, and
// only if it exists; a file only looked at is read sharing everything. Every
// file the run writes is written under a hidden temporary name in the same
// folder (platform/temporary_name.h) and moved over the old one with
// MoveFileExW once complete, never over a read-only one; while it exists it
// is noted for the console control handler, which removes it. Either must be
// an ordinary file on a disk: a pipe, a console or a device such as NUL is
// refused. Paths arrive as UTF-8 and are opened with the wide API, so that
// any file name works whatever the system's ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/native_file_system.h"
#include "platform/temporary_name.h"
#include "platform/win32/console_control.h"
#include "platform/win32/wide_text.h"

namespace zt8 {
namespace {

// ReadFile and WriteFile count in DWORD; larger requests go in pieces.
constexpr std::size_t kMaxChunk = 0x40000000;

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

  // The handle is gone whatever CloseHandle says; a failure means the file
  // may not be stored.
  bool Close() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

  bool Size(std::uint64_t& size) override {
    // The whole 64-bit size: a file of 4 GiB and more must not pass for a
    // small one by its low 32 bits.
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(handle_, &value) || value.QuadPart < 0) {
      return false;
    }
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
  }

  bool Seek(std::uint32_t position) override {
    // With the high part given, every 32-bit position is a distance from
    // the start (without it, positions from 2 GiB on would count as
    // negative). INVALID_SET_FILE_POINTER is then also a valid low part, so
    // the error code tells a failure apart.
    LONG high = 0;
    ::SetLastError(NO_ERROR);
    const DWORD low = ::SetFilePointer(handle_, static_cast<LONG>(position),
                                       &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) {
      return false;
    }
    return low == position && high == 0;
  }

  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
      const DWORD want = static_cast<DWORD>(std::min(count - got, kMaxChunk));
      DWORD n = 0;
      if (!::ReadFile(handle_, bytes + got, want, &n, nullptr)) {
        return false;
      }
      if (n == 0) break;  // end of file
      got += n;
    }
    return true;
  }

  bool Write(const void* data, std::size_t count) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < count) {
      const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxChunk));
      DWORD n = 0;
      // A write that succeeds without progress would loop for ever.
      if (!::WriteFile(handle_, bytes + done, want, &n, nullptr) || n == 0) {
        TakeBack(done);
        return false;
      }
      done += n;
    }
    return true;
  }

 private:
  // A write that stopped part-way (a full disk) leaves a torn entry behind;
  // cut the file back to where the write began, so that it holds only what
  // earlier writes wrote whole.
  void TakeBack(std::size_t written) {
    if (written == 0) return;
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(written);
    LARGE_INTEGER begin{};
    if (::SetFilePointerEx(handle_, back, &begin, FILE_CURRENT)) {
      ::SetEndOfFile(handle_);
    }
  }

  HANDLE handle_;
};

// Opens `path`, shared as `share` says (a file it creates gets
// `newAttributes`). Null unless the handle is an ordinary file on a disk
// (not a folder); `attributes` then holds the file's attributes.
std::unique_ptr<Win32File> Open(const std::wstring& widePath, DWORD access,
                                DWORD share, DWORD creation,
                                DWORD newAttributes, DWORD& attributes) {
  if (widePath.empty()) return nullptr;
  HANDLE handle = ::CreateFileW(widePath.c_str(), access, share, nullptr,
                                creation, newAttributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  auto file = std::make_unique<Win32File>(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return nullptr;
  }
  attributes = info.dwFileAttributes;
  return file;
}

// Creates a hidden file that does not exist yet, for writing. It is shared
// only with a deletion, so that the console control handler can remove it
// while it is being written (it goes once its handle closes, at the latest
// when the process ends). Another run cannot open it with no sharing while
// the handle is open, which is how it tells a live run's file from one a
// killed run left (RemoveAbandoned).
std::unique_ptr<File> CreateNewFile(const std::wstring& path) {
  DWORD attributes = 0;
  return Open(path, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW,
              FILE_ATTRIBUTE_HIDDEN, attributes);
}

// `path` (a folder or a file) as a full path, as Windows reads it: relative
// to the current folder, "Y:" the current folder on drive Y:, '/' a
// separator, trailing dots and spaces dropped, a device name such as NUL
// made \\.\NUL. A path that starts with \\?\ is given to the system as it
// is, so it is taken as it is.
bool FullPath(const std::string& path, std::wstring& full) {
  std::wstring wide;
  if (path.empty() || !Utf8ToWide(path, wide)) return false;
  if (wide.rfind(L"\\\\?\\", 0) == 0) {
    full = std::move(wide);
    return true;
  }
  // The first call gives the length with the terminator, the second the
  // length without it; a folder changed in between asks for more room.
  DWORD capacity = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  while (capacity != 0) {
    full.assign(capacity, L'\0');
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), capacity, full.data(), nullptr);
    if (length == 0) break;
    if (length < capacity) {
      full.resize(length);
      return true;
    }
    capacity = length;
  }
  return false;
}

// The folder's path as the system resolves it, links and junctions
// followed, so that every spelling of one folder ("." and its full path, a
// short name, another case) gives one name; the full path where the folder
// cannot be opened to ask.
bool FinalFolder(const std::string& path, std::wstring& final) {
  std::wstring full;
  if (!FullPath(path, full)) return false;
  final = full;
  const HANDLE handle = ::CreateFileW(
      full.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    length = ::GetFinalPathNameByHandleW(
        handle, resolved.data(), static_cast<DWORD>(resolved.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < resolved.size()) break;
    resolved.resize(length);  // the room it needs, its terminator included
  }
  ::CloseHandle(handle);
  if (length != 0 && length < resolved.size()) {
    resolved.resize(length);
    final = std::move(resolved);
  }
  return true;
}

// The name of the mutex that claims the folder `path`: a hash of its final
// path in capitals (the file system ignores case), as a path may be longer
// than a mutex's name and holds backslashes, which a name may not.
bool ClaimedName(const std::string& path, std::wstring& name) {
  std::wstring folder;
  if (!FinalFolder(path, folder)) return false;
  if (folder.rfind(L"\\\\?\\", 0) == 0) folder.erase(0, 4);
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  ::CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
  // FNV-1a, 64 bits, over the UTF-16 code units.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const wchar_t unit : folder) {
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001b3ULL;
  }
  wchar_t digits[17] = {};
  for (int i = 15; i >= 0; --i, hash >>= 4) {
    digits[i] = L"0123456789abcdef"[hash & 0xF];
  }
  name = std::wstring(L"Global\\zt8dump-folder-") + digits;
  return true;
}

class FolderClaim final : public FileSystem::Claim {
 public:
  explicit FolderClaim(HANDLE mutex) : mutex_(mutex) {}
  ~FolderClaim() override {
    if (owned) ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }
  bool owned = false;

 private:
  HANDLE mutex_;
};

// Differs between runs and calls: the time, the process, a counter and
// where the stack is (address randomisation). TemporaryNameFor mixes it.
std::uint64_t TemporarySeed() {
  static std::uint64_t counter = 0;
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  int local = 0;
  return static_cast<std::uint64_t>(now.QuadPart) ^
         (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
         reinterpret_cast<std::uintptr_t>(&local) ^
         (++counter * 0x9E3779B97F4A7C15ULL);
}

// Removes from the folder `folder` (a full path) the temporary files of
// this tool that no live process holds: those of a run that was killed.
// A file is opened for deletion with no sharing at all, which fails while
// any other handle to it is open (the writer's, or another program's,
// whatever it shares); once open, no one else can open it, and it is
// marked to go when this handle closes. Folders and links of such a name
// are left alone.
void RemoveAbandoned(std::wstring folder) {
  if (folder.back() != L'\\') folder.push_back(L'\\');
  WIN32_FIND_DATAW entry{};
  const HANDLE search =
      ::FindFirstFileExW((folder + L'*').c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    constexpr DWORD kNotAFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    std::string name;
    if ((entry.dwFileAttributes & kNotAFile) != 0 ||
        !WideToUtf8(entry.cFileName, name) || !IsTemporaryName(name)) {
      continue;
    }
    const std::wstring path = folder + entry.cFileName;
    const HANDLE file =
        ::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;  // held, or not to be had
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (::GetFileType(file) == FILE_TYPE_DISK &&
        ::GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & kNotAFile) == 0) {
      ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                   sizeof disposition);
    }
    ::CloseHandle(file);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
}

}  // namespace

std::unique_ptr<File> NativeFileSystem::OpenExclusive(const std::string& path) {
  // Read access only: nothing done through this handle can change the ROM.
  // A read-only file is refused, as it always was, though it is only read.
  DWORD attributes = 0;
  std::wstring wide;
  if (!Utf8ToWide(path, wide)) return nullptr;
  std::unique_ptr<Win32File> file = Open(wide, GENERIC_READ, 0, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, attributes);
  if (!file || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return nullptr;
  }
  return file;
}

std::unique_ptr<File> NativeFileSystem::OpenForReading(
    const std::string& path) {
  // Read access only, shared with other readers, writers and deletion: a
  // program that holds the file open (a spreadsheet, whatever it shares)
  // does not keep it from being read, as long as it lets others read.
  DWORD attributes = 0;
  std::wstring wide;
  if (!Utf8ToWide(path, wide)) return nullptr;
  return Open(wide, GENERIC_READ,
              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, attributes);
}

// A folder is claimed by holding a mutex named after it, in the namespace
// every session shares, so that runs of any user into one folder exclude
// each other. The mutex goes when the last handle to it closes, and a run
// that ended without releasing it (killed) leaves it abandoned, which the
// next run takes over.
std::unique_ptr<FileSystem::Claim> NativeFileSystem::ClaimFolder(
    const std::string& path) {
  std::wstring folder;
  if (!ClaimedName(path.empty() ? std::string(".") : path, folder)) {
    return std::make_unique<FileSystem::Claim>();  // nothing to name it by
  }
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, folder.c_str());
  // Where no mutex can be had (a name refused), the run goes on without.
  if (mutex == nullptr) return std::make_unique<FileSystem::Claim>();
  auto claim = std::make_unique<FolderClaim>(mutex);
  const DWORD waited = ::WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return nullptr;
  claim->owned = true;
  std::wstring full;
  if (FullPath(path.empty() ? std::string(".") : path, full)) {
    RemoveAbandoned(std::move(full));
  }
  return claim;
}

std::unique_ptr<File> NativeFileSystem::CreateTemporary(
    const std::string& path, std::string& temporaryPath) {
  // Named in the folder of the full path, so that "Y:name" lands in the
  // current folder of Y: as the file itself would; a device (NUL, or
  // NUL.txt, which Windows makes \\.\NUL) gets a name in the device
  // namespace, which cannot be created.
  std::wstring full;
  if (!FullPath(path, full)) return nullptr;
  // A read-only file of that name is not to be replaced (Replace).
  const DWORD existing = ::GetFileAttributesW(full.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES &&
      (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return nullptr;
  }
  const std::size_t slash = full.rfind(L'\\');
  std::string folder;
  std::string name;
  if (slash == std::wstring::npos ||
      !WideToUtf8(full.substr(0, slash + 1), folder) ||
      !WideToUtf8(full.substr(slash + 1), name) || name.empty()) {
    return nullptr;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string candidate =
        folder + TemporaryNameFor(name, TemporarySeed());
    std::wstring wide;
    if (!Utf8ToWide(candidate, wide)) return nullptr;
    TemporaryStep step;
    std::unique_ptr<File> file = CreateNewFile(wide);
    if (file) {
      step.Note(wide);
      temporaryPath = candidate;
      return file;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return nullptr;
  }
  return nullptr;
}

bool NativeFileSystem::Replace(const std::string& temporaryPath,
                               const std::string& path) {
  std::wstring from;
  std::wstring to;
  if (!Utf8ToWide(temporaryPath, from) || !Utf8ToWide(path, to)) return false;
  // Windows refuses to move a file over a read-only one, and Wine does not:
  // refused here, the rule is the same on both.
  if (!MayReplace(path)) return false;
  // The file was hidden while it was written; the moved file is not, and
  // it keeps every other attribute it has.
  const DWORD attributes = ::GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD shown = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  if (shown != attributes &&
      !::SetFileAttributesW(from.c_str(),
                            shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown)) {
    return false;
  }
  TemporaryStep step;
  if (!::MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return false;
  }
  step.Forget(from);
  return true;
}

void NativeFileSystem::Remove(const std::string& temporaryPath) {
  std::wstring wide;
  if (!Utf8ToWide(temporaryPath, wide)) return;
  TemporaryStep step;
  ::DeleteFileW(wide.c_str());
  step.Forget(wide);
}

bool NativeFileSystem::IsWritableFolder(const std::string& path) {
  std::wstring folder;
  if (!FullPath(path, folder)) return false;
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  // Whether files can be created there is found out by creating one.
  std::string probe;
  std::unique_ptr<File> file =
      CreateTemporary(Join(path, "zt8dump-write-test"), probe);
  if (!file) return false;
  file.reset();
  Remove(probe);
  return true;
}

// The identity is the volume's serial number and the file's index on it,
// asked of a handle opened without any access to the data, which a file in
// use without sharing still allows.
FileSystem::PathStatus NativeFileSystem::StatusOf(const std::string& path) {
  PathStatus status;
  std::wstring wide;
  if (path.empty() || !Utf8ToWide(path, wide)) return status;
  status.exists = ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!status.exists) return status;
  const HANDLE handle = ::CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return status;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info)) {
    status.identified = true;
    status.identity = {info.dwVolumeSerialNumber,
                       static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 |
                           info.nFileIndexLow};
  }
  ::CloseHandle(handle);
  return status;
}

std::string NativeFileSystem::Join(const std::string& folder,
                                   const std::string& name) {
  if (folder.empty()) return name;
  std::wstring full;
  std::string text;
  if (!FullPath(folder, full) || !WideToUtf8(full, text)) return {};
  if (text.back() != '\\') text.push_back('\\');
  return text + name;
}

std::string NativeFileSystem::AbsolutePath(const std::string& path) {
  std::wstring full;
  std::string text;
  if (!FullPath(path, full) || !WideToUtf8(full, text)) return path;
  return text;
}

std::string NativeFileSystem::StoredPath(const std::string& path) {
  // A path that starts with \\?\ is stored under its name as it is. A name
  // made only of dots and spaces ("..") is no file's name and is left as it
  // is.
  if (path.rfind("\\\\?\\", 0) == 0) return path;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t end = path.find_last_not_of(". ");
  if (end == std::string::npos || end < start) return path;
  return path.substr(0, end + 1);
}

std::string NativeFileSystem::FolderOf(const std::string& path) {
  std::wstring full;
  std::string text;
  if (!FullPath(path, full)) return {};
  const std::size_t slash = full.rfind(L'\\');
  if (slash == std::wstring::npos ||
      !WideToUtf8(full.substr(0, slash + 1), text)) {
    return {};
  }
  return text;
}

bool NativeFileSystem::MayReplace(const std::string& path) {
  // The rule Replace and CreateTemporary keep too: a file with the
  // read-only attribute is not replaced.
  std::wstring wide;
  if (!Utf8ToWide(path, wide)) return true;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace zt8
