// What every FileSystem promises (io/file_system.h, io/file.h), tested once
// over each of them: the operating system's own (POSIX, or Windows in the
// Windows build) on real files, and the one in memory that the browser page,
// the tests and the fuzzers use in their place, so that it is held to the
// same answers. What only one of them has is tested in its own file
// (posix_files_test.cpp, win32_files_test.cpp, memory_file_system_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory/memory_file_system.h"
#include "platform/native_file_system.h"
#include "platform/temporary_name.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace zt8 {
namespace {

namespace fs = std::filesystem;

// A path as the file systems take it (UTF-8), and back.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The folder part of a path, as either system separates it.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator);
}
std::string NameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The operating system's files, in a scratch folder of their own.
class NativeFiles {
 public:
#ifdef _WIN32
  static constexpr const char* kName = "Windows";
  // A handle opened with no sharing keeps every other open out.
  static constexpr bool kReadsBesideAnExclusiveOpen = false;
#else
  static constexpr const char* kName = "Posix";
  // The locks of an exclusive open keep out only those who lock too.
  static constexpr bool kReadsBesideAnExclusiveOpen = true;
#endif

  FileSystem& files() { return disk_; }
  std::string Folder() const { return Utf8(dir_.path()); }
  std::string PathOfName(const std::string& name) const {
    return Utf8(dir_.path() / PathOf(name));
  }
  std::string Put(const std::string& name, const std::string& text) {
    const std::string path = PathOfName(name);
    test::WriteBytes(PathOf(path), {text.begin(), text.end()});
    return path;
  }
  std::string MakeFolder(const std::string& name) {
    const std::string path = PathOfName(name);
    fs::create_directory(PathOf(path));
    return path;
  }
  // A file the user may not write: on POSIX without write permission, on
  // Windows with the read-only attribute.
  void SetReadOnly(const std::string& path, bool readOnly) {
#ifdef _WIN32
    ASSERT_TRUE(::SetFileAttributesW(
        PathOf(path).c_str(),
        readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
#else
    ASSERT_EQ(::chmod(path.c_str(), readOnly ? 0444 : 0644), 0);
#endif
  }
  // Whether a read-only file is refused: root may write any file on POSIX;
  // Windows goes by the attribute, for root too under Wine.
  static bool ReadOnlyIsRefused() {
#ifdef _WIN32
    return true;
#else
    return !test::RunningAsRoot();
#endif
  }
  std::optional<std::string> Read(const std::string& path) const {
    if (!fs::is_regular_file(PathOf(path))) return std::nullopt;
    return test::ReadText(PathOf(path));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(Utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  test::ScratchDir dir_;
  NativeFileSystem disk_;
};

// The file system in memory, its files in the folder "work".
class MemoryFiles {
 public:
  static constexpr const char* kName = "Memory";
  // The stricter of the two systems.
  static constexpr bool kReadsBesideAnExclusiveOpen = false;

  MemoryFiles() { memory_.AddFolder(kFolder); }
  FileSystem& files() { return memory_; }
  std::string Folder() const { return kFolder; }
  std::string PathOfName(const std::string& name) const {
    return std::string(kFolder) + "/" + name;
  }
  std::string Put(const std::string& name, const std::string& text) {
    const std::string path = PathOfName(name);
    memory_.AddFile(path, text);
    return path;
  }
  std::string MakeFolder(const std::string& name) {
    const std::string path = PathOfName(name);
    memory_.AddFolder(path);
    folders_.push_back(path);
    return path;
  }
  void SetReadOnly(const std::string& path, bool readOnly) {
    memory_.SetFaults(path, {.readOnly = readOnly});
  }
  static bool ReadOnlyIsRefused() { return true; }
  std::optional<std::string> Read(const std::string& path) const {
    const std::string* bytes = memory_.Find(path);
    if (bytes == nullptr) return std::nullopt;
    return *bytes;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : memory_.files()) {
      if (FolderOf(path) == kFolder) names.push_back(NameOf(path));
    }
    for (const std::string& path : folders_) names.push_back(NameOf(path));
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static constexpr const char* kFolder = "work";
  MemoryFileSystem memory_;
  std::vector<std::string> folders_;
};

template <typename Files>
class FileSystemContract : public ::testing::Test {
 protected:
  FileSystem& files() { return files_.files(); }

  // Writes `text` as the new file of `path`, through a temporary file.
  bool WriteWhole(const std::string& path, const std::string& text) {
    std::string temporary;
    std::unique_ptr<File> file = files().CreateTemporary(path, temporary);
    if (!file) return false;
    const bool written = file->Write(text.data(), text.size()) && file->Close();
    file.reset();
    if (written && files().Replace(temporary, path)) return true;
    files().Remove(temporary);
    return false;
  }

  // Whether the folder could be claimed by another run: on another thread,
  // since a Windows mutex is its owning thread's again and again.
  bool ClaimableElsewhere(const std::string& folder) {
    bool claimed = false;
    std::thread([&] {
      claimed = files().ClaimFolder(folder) != nullptr;
    }).join();
    return claimed;
  }

  Files files_;
};

using AllFileSystems = ::testing::Types<NativeFiles, MemoryFiles>;
struct FileSystemNames {
  template <typename Files>
  static std::string GetName(int) {
    return Files::kName;
  }
};
TYPED_TEST_SUITE(FileSystemContract, AllFileSystems, FileSystemNames);

std::string Contents(File& file) {
  std::string text(64, '\0');
  std::size_t got = 0;
  if (!file.Seek(0) || !file.Read(text.data(), text.size(), got)) {
    return "<read failed>";
  }
  text.resize(got);
  return text;
}

// Which files each of the two opens takes: the one that keeps the file to
// itself (the ROM of a dump) and the one that only looks at it (info).
TYPED_TEST(FileSystemContract, WhatEachOpenTakes) {
  auto& f = this->files_;
  const std::string plain = f.Put("rom.smc", "rom");
  const std::string readOnly = f.Put("read-only.smc", "rom");
  f.SetReadOnly(readOnly, true);
  const std::string held = f.Put("held.smc", "rom");
  const std::unique_ptr<File> holder = this->files().OpenExclusive(held);
  ASSERT_NE(holder, nullptr);
  const struct {
    const char* what;
    std::string path;
    bool exclusive;
    bool forReading;
  } cases[] = {
      {"a file", plain, true, true},
      {"missing file", f.PathOfName("missing.smc"), false, false},
      {"missing folder", f.PathOfName("missing/rom.smc"), false, false},
      {"folder", f.MakeFolder("folder"), false, false},
      {"the folder of the files", f.Folder(), false, false},
      {"empty path", "", false, false},
      // Refused, as a sign that it is not the user's to use, though the ROM
      // is only ever read; looked at all the same.
      {"read-only file", readOnly, !TypeParam::ReadOnlyIsRefused(), true},
      {"file held by an exclusive open", held, false,
       TypeParam::kReadsBesideAnExclusiveOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<File> exclusive = this->files().OpenExclusive(c.path);
    EXPECT_EQ(exclusive != nullptr, c.exclusive);
    exclusive.reset();
    std::unique_ptr<File> reading = this->files().OpenForReading(c.path);
    EXPECT_EQ(reading != nullptr, c.forReading);
    if (reading) {
      EXPECT_EQ(Contents(*reading), "rom");
    }
  }
  // Once it is writable again, it is the user's to use.
  f.SetReadOnly(readOnly, false);
  EXPECT_NE(this->files().OpenExclusive(readOnly), nullptr);
}

TYPED_TEST(FileSystemContract, AnOpenedFileIsOnlyReadAndStopsAtItsEnd) {
  const std::string path = this->files_.Put("rom.smc", "0123456789");
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "OpenExclusive" : "OpenForReading");
    std::unique_ptr<File> rom = exclusive ? this->files().OpenExclusive(path)
                                          : this->files().OpenForReading(path);
    ASSERT_NE(rom, nullptr);
    const struct {
      std::uint32_t position;
      std::size_t count;
      std::string expected;
    } reads[] = {
        {0, 4, "0123"},       {6, 4, "6789"},
        {8, 4, "89"},         {10, 4, ""},  // at the end: nothing, no failure
        {0x7FFFFFFF, 1, ""},  {0x80000000u, 1, ""},  // beyond 2 GiB
        {0xFFFFFFFFu, 1, ""},  // the largest position is no failure
        {2, 3, "234"},         // back again after all of them
    };
    for (const auto& r : reads) {
      SCOPED_TRACE(r.position);
      ASSERT_TRUE(rom->Seek(r.position));
      std::string buffer(r.count, '\0');
      std::size_t got = 99;
      ASSERT_TRUE(rom->Read(buffer.data(), buffer.size(), got));
      EXPECT_EQ(buffer.substr(0, got), r.expected);
    }
    ASSERT_TRUE(rom->Seek(0));
    EXPECT_FALSE(rom->Write("written", 7));
    std::uint64_t size = 0;
    ASSERT_TRUE(rom->Size(size));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(rom->Close());
    rom.reset();
    EXPECT_EQ(this->files_.Read(path), "0123456789");
  }
}

// A file held by an exclusive open is neither opened again nor replaced
// (a ROM named like a report keeps its name); once closed it opens again,
// untouched.
TYPED_TEST(FileSystemContract, AFileHeldOpenIsNeitherOpenedAgainNorReplaced) {
  const std::string path = this->files_.Put("MonsterData.csv", "rom");
  std::unique_ptr<File> held = this->files().OpenExclusive(path);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(this->files().OpenExclusive(path), nullptr);
  std::string temporary;
  std::unique_ptr<File> exported =
      this->files().CreateTemporary(path, temporary);
  ASSERT_NE(exported, nullptr);
  ASSERT_TRUE(exported->Write("csv", 3));
  ASSERT_TRUE(exported->Close());
  exported.reset();
  EXPECT_FALSE(this->files().Replace(temporary, path));
  // The temporary file stays until it is removed.
  EXPECT_EQ(this->files_.Read(temporary), "csv");
  this->files().Remove(temporary);
  EXPECT_EQ(this->files_.Read(temporary), std::nullopt);
  held.reset();
  std::unique_ptr<File> again = this->files().OpenExclusive(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Contents(*again), "rom");
  again.reset();
  EXPECT_EQ(this->files_.Names(), std::vector<std::string>{"MonsterData.csv"});
}

TYPED_TEST(FileSystemContract, ATemporaryFileIsMovedOverInOneStep) {
  auto& f = this->files_;
  const std::string path = f.Put("MonsterData.csv", "a longer old file");
  std::string first;
  std::string second;
  std::unique_ptr<File> file = this->files().CreateTemporary(path, first);
  ASSERT_NE(file, nullptr);
  std::unique_ptr<File> other = this->files().CreateTemporary(path, second);
  ASSERT_NE(other, nullptr);
  // Beside the file, new and empty, under hidden names of their own that a
  // later claim of the folder knows as temporary ones.
  EXPECT_NE(first, second);
  for (const std::string& temporary : {first, second}) {
    EXPECT_EQ(FolderOf(temporary), FolderOf(path)) << temporary;
    EXPECT_TRUE(NameOf(temporary).starts_with(".MonsterData.csv.zt8dump-"))
        << temporary;
    EXPECT_TRUE(IsTemporaryName(NameOf(temporary))) << temporary;
  }
  EXPECT_EQ(f.Read(first), "");
  ASSERT_TRUE(file->Write("new", 3));
  // Opened for writing only: it is positioned, but not read.
  EXPECT_TRUE(file->Seek(1));
  char buffer[4];
  std::size_t got = 0;
  EXPECT_FALSE(file->Read(buffer, sizeof buffer, got));
  ASSERT_TRUE(file->Close());
  file.reset();
  other.reset();

  EXPECT_EQ(f.Read(path), "a longer old file");  // until it is moved
  ASSERT_TRUE(this->files().Replace(first, path));
  EXPECT_EQ(f.Read(path), "new");
  EXPECT_EQ(f.Read(first), std::nullopt);
  this->files().Remove(second);
  this->files().Remove(second);  // no longer there: nothing happens
  EXPECT_EQ(f.Names(), std::vector<std::string>{"MonsterData.csv"});
  // A file of a new name is made the same way.
  ASSERT_TRUE(this->WriteWhole(f.PathOfName("ItemData.csv"), "items"));
  EXPECT_EQ(f.Read(f.PathOfName("ItemData.csv")), "items");
}

TYPED_TEST(FileSystemContract, NoTemporaryFileIsMadeForWhatIsNoFileName) {
  auto& f = this->files_;
  for (const std::string& path :
       {f.MakeFolder("MonsterData.txt"), f.Folder(), std::string()}) {
    SCOPED_TRACE(path);
    std::string temporary;
    EXPECT_EQ(this->files().CreateTemporary(path, temporary), nullptr);
  }
  EXPECT_EQ(f.Names(), std::vector<std::string>{"MonsterData.txt"});
}

// A file the user may not write is not to be replaced; a missing one may be
// made.
TYPED_TEST(FileSystemContract, MayReplace) {
  auto& f = this->files_;
  const std::string writable = f.Put("writable.json", "old");
  const std::string readOnly = f.Put("read-only.json", "old");
  f.SetReadOnly(readOnly, true);
  EXPECT_TRUE(this->files().MayReplace(writable));
  EXPECT_TRUE(this->files().MayReplace(f.PathOfName("missing.json")));
  EXPECT_EQ(this->files().MayReplace(readOnly),
            !TypeParam::ReadOnlyIsRefused());
  f.SetReadOnly(readOnly, false);
  EXPECT_TRUE(this->files().MayReplace(readOnly));
}

// One run at a time in a folder; the claim removes the temporary files that
// runs which were killed left there, but not one a live writer has open,
// nor any other file.
TYPED_TEST(FileSystemContract,
           AClaimTakesTheFolderAndRemovesOnlyAbandonedFiles) {
  auto& f = this->files_;
  // What killed runs leave: a closed temporary file never moved nor
  // removed, and one of an earlier process.
  std::string closed;
  ASSERT_NE(this->files().CreateTemporary(f.PathOfName("ItemData.csv"), closed),
            nullptr);
  f.Put(TemporaryNameFor("MonsterData.txt", 1), "killed");
  // A live run's temporary file, still being written.
  std::string live;
  std::unique_ptr<File> writing =
      this->files().CreateTemporary(f.PathOfName("MonsterData.csv"), live);
  ASSERT_NE(writing, nullptr);
  // Names not of the form, and a folder of the form: not the tool's files.
  std::vector<std::string> kept = {
      "MonsterData.txt.zt8dump-0123456789abcdef",    // not hidden
      ".ItemData.txt.zt8dump-0123456789ABCDEF",      // capitals
      ".MonsterData.txt.zt8dump-0123456789abcde",    // 15 digits
      ".MonsterData.txt.zt8dump-0123456789abcdef0",  // 17 digits
      ".MonsterData.txt.zt8dump-notmine",
      ".zt8dump-0123456789abcdef",  // no file's name
      ".other",
      "MonsterData.txt",
  };
  for (const std::string& name : kept) f.Put(name, "user's");
  const std::string folderOfTheForm = ".d.zt8dump-0123456789abcdef";
  f.MakeFolder(folderOfTheForm);
  kept.insert(kept.end(), {folderOfTheForm, NameOf(live)});
  std::sort(kept.begin(), kept.end());

  {
    const std::unique_ptr<FileSystem::Claim> claim =
        this->files().ClaimFolder(f.Folder());
    ASSERT_NE(claim, nullptr);
    EXPECT_FALSE(this->ClaimableElsewhere(f.Folder()));
    EXPECT_EQ(f.Names(), kept);
    EXPECT_TRUE(this->ClaimableElsewhere(f.MakeFolder("other")));
    kept.push_back("other");
    std::sort(kept.begin(), kept.end());
  }
  EXPECT_TRUE(this->ClaimableElsewhere(f.Folder()));  // released
  this->files().Remove(closed);  // gone already: nothing happens
  // The live run goes on undisturbed.
  ASSERT_TRUE(writing->Write("csv", 3));
  ASSERT_TRUE(writing->Close());
  writing.reset();
  ASSERT_TRUE(this->files().Replace(live, f.PathOfName("MonsterData.csv")));
  EXPECT_EQ(f.Read(f.PathOfName("MonsterData.csv")), "csv");
}

TYPED_TEST(FileSystemContract, IsWritableFolder) {
  auto& f = this->files_;
  const struct {
    const char* what;
    std::string path;
    bool writable;
  } cases[] = {
      {"the folder of the files", f.Folder(), true},
      {"a folder in it", f.MakeFolder("out"), true},
      {"missing", f.PathOfName("missing"), false},
      {"file", f.Put("file", ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(this->files().IsWritableFolder(c.path), c.writable);
  }
  // Looking leaves nothing behind.
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"file", "out"}));
}

TYPED_TEST(FileSystemContract, StatusOfTellsWhatIsThereAndWhichFileItIs) {
  auto& f = this->files_;
  const std::string one = f.Put("one.smc", "1");
  const std::string two = f.Put("two.smc", "2");
  const FileSystem::PathStatus first = this->files().StatusOf(one);
  EXPECT_TRUE(first.exists);
  ASSERT_TRUE(first.identified);
  const FileSystem::PathStatus again = this->files().StatusOf(one);
  EXPECT_TRUE(again.identified && again.identity == first.identity);
  const FileSystem::PathStatus other = this->files().StatusOf(two);
  EXPECT_TRUE(other.identified && !(other.identity == first.identity));
  // An open file that tells which file it is tells the same.
  std::unique_ptr<File> open = this->files().OpenExclusive(one);
  ASSERT_NE(open, nullptr);
  FileIdentity identity;
  if (open->Identity(identity)) {
    EXPECT_EQ(identity, first.identity);
  }
  open.reset();

  EXPECT_TRUE(this->files().StatusOf(f.MakeFolder("folder")).exists);
  EXPECT_TRUE(this->files().StatusOf(f.Folder()).exists);
  const FileSystem::PathStatus missing =
      this->files().StatusOf(f.PathOfName("missing"));
  EXPECT_FALSE(missing.exists);
  EXPECT_FALSE(missing.identified);
}

// The path Join makes names the file of that name in the folder; the
// current folder's is the name itself.
TYPED_TEST(FileSystemContract, JoinNamesTheFileInTheFolder) {
  auto& f = this->files_;
  EXPECT_EQ(this->files().Join("", "MonsterData.txt"), "MonsterData.txt");
  for (const std::string& folder : {f.Folder(), f.Folder() + "/"}) {
    SCOPED_TRACE(folder);
    const std::string path = this->files().Join(folder, "MonsterData.txt");
    ASSERT_TRUE(this->WriteWhole(path, folder));
    EXPECT_EQ(f.Read(f.PathOfName("MonsterData.txt")), folder);
  }
  EXPECT_EQ(f.Names(), std::vector<std::string>{"MonsterData.txt"});
}

}  // namespace
}  // namespace zt8
