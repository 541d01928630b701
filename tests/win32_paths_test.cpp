// The Windows file system's paths as Windows reads and stores them, its
// read-only rule for the files it replaces, and reading a file that
// another program holds open.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/native_file_system.h"
#include "platform/win32/wide_text.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Contents(File& file) {
  std::string text(64, '\0');
  std::size_t got = 0;
  if (!file.Seek(0) || !file.Read(text.data(), text.size(), got)) {
    return "<read failed>";
  }
  text.resize(got);
  return text;
}

// The full path of the scratch folder, as Windows spells it.
std::string FullPathOf(const fs::path& path) {
  std::wstring full(32768, L'\0');
  const DWORD length = ::GetFullPathNameW(
      path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(length);
  std::string text;
  EXPECT_TRUE(length > 0 && WideToUtf8(full, text));
  return text;
}

// Which folder `path` is, by its volume and index, as the system tells
// (std::filesystem cannot look at every form of path Windows reads); 0 when
// it cannot be opened.
std::uint64_t FolderIndex(const fs::path& path) {
  const HANDLE handle = ::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (!known) return 0;
  return (static_cast<std::uint64_t>(info.dwVolumeSerialNumber) << 48) ^
         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) ^
         info.nFileIndexLow;
}

// The current folder, changed for the test's time.
struct CurrentFolder {
  explicit CurrentFolder(const fs::path& folder) { fs::current_path(folder); }
  ~CurrentFolder() { fs::current_path(old); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  fs::path old = fs::current_path();
};

class Win32PathsTest : public ::testing::Test {
 protected:
  std::string Existing(const std::string& name, const std::string& text) {
    const std::string path = Utf8(dir.path() / PathOf(name));
    test::WriteBytes(PathOf(path), {text.begin(), text.end()});
    return path;
  }
  void MakeReadOnly(const std::string& path) {
    ASSERT_TRUE(
        ::SetFileAttributesW(PathOf(path).c_str(), FILE_ATTRIBUTE_READONLY));
    readOnly.push_back(path);
  }
  // The scratch folder can be removed only once its files may be written.
  void TearDown() override {
    for (const std::string& path : readOnly) {
      ::SetFileAttributesW(PathOf(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  test::ScratchDir dir;
  NativeFileSystem disk;
  std::vector<std::string> readOnly;
};

// Each name is created as it was typed, and the folder's listing, as the
// system gives it, tells under which name it was stored.
TEST_F(Win32PathsTest, StoredPathIsTheNameTheSystemStores) {
  const std::string full = FullPathOf(dir.path());
  const struct {
    std::string folder;  // relative to the scratch folder
    std::string typed;   // the path given, in that folder
  } cases[] = {
      {"dot", "x.bps."},
      {"space", "x.ips "},
      {"both", "x.bps. . "},
      {"plain", "x.bps"},
      {"inner", "x..y  z.ips"},
      {"slash", "sub/x.bps."},
      // Taken as it is: the name keeps its dot.
      {"long", "\\\\?\\" + full + "\\long\\x.bps."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path folder = dir.path() / PathOf(c.folder);
    fs::create_directories(folder / "sub");
    const std::string typed = c.typed.starts_with("\\\\?\\")
                                  ? c.typed
                                  : Utf8(folder) + "\\" + c.typed;
    std::wstring wide;
    ASSERT_TRUE(Utf8ToWide(typed, wide));
    const HANDLE file =
        ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    const fs::path created =
        c.typed.starts_with("sub/") ? folder / "sub" : folder;
    // By name alone: a name that ends with a dot cannot be looked at
    // again without \\?\.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(created)) {
      if (entry.path().filename() != "sub") {
        names.push_back(Utf8(entry.path().filename()));
      }
    }
    // Only its own name removes it, and the scratch folder with it.
    const bool removed = ::DeleteFileW(wide.c_str()) != 0;
    EXPECT_TRUE(removed);
    ASSERT_EQ(names.size(), 1u);
    const std::string stored = disk.StoredPath(typed);
    ASSERT_GE(stored.size(), names[0].size());
    EXPECT_EQ(stored.substr(stored.size() - names[0].size()), names[0]);
    EXPECT_EQ(stored.substr(0, stored.size() - names[0].size()),
              typed.substr(0, stored.size() - names[0].size()));
  }
  // No file's name: left as it is.
  for (const std::string& path : {std::string(".."), std::string("a\\. .")}) {
    EXPECT_EQ(disk.StoredPath(path), path);
  }
}

// The folder named relative to the current folder is still that folder
// once the current folder has moved, in each form Windows reads.
TEST_F(Win32PathsTest,
       AbsolutePathKeepsNamingTheFolderAfterTheCurrentOneMoves) {
  const fs::path start = dir.path() / "start";
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(start / "out");
  fs::create_directories(elsewhere / "out");
  const std::string full = FullPathOf(start / "out");
  const CurrentFolder current(start);
  for (const std::string& typed :
       {std::string("out"), std::string(".\\out"), std::string("out/"),
        std::string("..\\start\\out"), std::string("out."),
        full.substr(0, 2) + "out",  // the drive's current folder
        full.substr(2),             // the current drive's root
        full, "\\\\?\\" + full}) {
    SCOPED_TRACE(typed);
    fs::current_path(start);
    const std::string absolute = disk.AbsolutePath(typed);
    fs::current_path(elsewhere);
    EXPECT_EQ(FolderIndex(PathOf(absolute)), FolderIndex(start / "out"))
        << absolute;
    EXPECT_TRUE(disk.IsWritableFolder(absolute));
  }
  EXPECT_EQ(disk.AbsolutePath(""), "");
}

// A read-only file is not replaced by any step, though Wine's MoveFileExW
// would move a file over it: the run's check (MayReplace), the temporary
// file for it, and the move itself, for a file made read-only after its
// temporary file was made.
TEST_F(Win32PathsTest, AReadOnlyFileIsNeverReplaced) {
  const std::string target = Existing("MonsterData.txt", "old");
  std::string temporary;
  std::unique_ptr<File> file = disk.CreateTemporary(target, temporary);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Write("new", 3));
  ASSERT_TRUE(file->Close());
  file.reset();
  MakeReadOnly(target);
  EXPECT_FALSE(disk.MayReplace(target));
  std::string another;
  EXPECT_EQ(disk.CreateTemporary(target, another), nullptr);
  EXPECT_FALSE(disk.Replace(temporary, target));
  EXPECT_EQ(test::ReadText(PathOf(target)), "old");
  EXPECT_TRUE(fs::exists(PathOf(temporary)));  // the temporary file stays
  disk.Remove(temporary);
  EXPECT_FALSE(fs::exists(PathOf(temporary)));
}

// A handle another program holds, with the access and sharing it asks for.
struct HeldHandle {
  HeldHandle(const fs::path& path, DWORD access, DWORD share)
      : handle(::CreateFileW(path.c_str(), access, share, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;
  HANDLE handle;
};

// An edited export that a spreadsheet still has open is read for the
// patch, whichever way the spreadsheet shares it, while the ROM's open
// refuses a file another program holds for writing.
TEST_F(Win32PathsTest, AFileHeldOpenIsReadUnlessItsHolderSharesNoReading) {
  constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const struct {
    const char* holder;
    DWORD access;
    DWORD share;
    bool readable;
  } cases[] = {
      {"writer sharing reading", kReadWrite, FILE_SHARE_READ, true},
      {"writer sharing reading and writing", kReadWrite,
       FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"writer sharing everything", kReadWrite, kAll, true},
      {"reader sharing reading", GENERIC_READ, FILE_SHARE_READ, true},
      {"writer sharing nothing", kReadWrite, 0, false},
  };
  const std::string path = Existing("edits.csv", "csv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    const HeldHandle held(PathOf(path), c.access, c.share);
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    std::unique_ptr<File> file = disk.OpenForReading(path);
    EXPECT_EQ(file != nullptr, c.readable);
    if (file) {
      EXPECT_EQ(Contents(*file), "csv");
    }
    if ((c.access & GENERIC_WRITE) != 0) {
      EXPECT_EQ(disk.OpenExclusive(path), nullptr);
    }
  }
  // Open for reading, it still lets the spreadsheet write and save.
  {
    std::unique_ptr<File> reading = disk.OpenForReading(path);
    ASSERT_NE(reading, nullptr);
    const HeldHandle saving(PathOf(path), kReadWrite, kAll);
    EXPECT_NE(saving.handle, INVALID_HANDLE_VALUE);
  }
  // A read-only file is read too; a missing one and a folder are not.
  MakeReadOnly(path);
  std::unique_ptr<File> file = disk.OpenForReading(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Contents(*file), "csv");
  EXPECT_EQ(disk.OpenForReading(Utf8(dir.path() / "missing.csv")), nullptr);
  EXPECT_EQ(disk.OpenForReading(Utf8(dir.path())), nullptr);
}

}  // namespace
}  // namespace zt8
