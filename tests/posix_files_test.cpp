// The POSIX file system, exercised on real files: which files can be the ROM
// or a report, the locks that stand for "shared with nobody", writing whole
// files through a temporary one, and the output folder check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/info_notes.h"
#include "app/run_sequence.h"
#include "platform/native_file_system.h"
#include "platform/posix/path_limit.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

namespace fs = std::filesystem;

std::string Contents(File& file) {
  std::string text(64, '\0');
  std::size_t got = 0;
  if (!file.Seek(0) || !file.Read(text.data(), text.size(), got)) {
    return "<read failed>";
  }
  text.resize(got);
  return text;
}

bool WriteText(File& file, const std::string& text) {
  return file.Write(text.data(), text.size());
}

// Another program that holds the file open with a lock of its own: a child
// process, since a process's own record locks never conflict with each other
// (and go when it closes any descriptor of the file).
class Holder {
 public:
  enum class Lock { Flock, WriteRecordLock, ReadRecordLock };
  Holder(const std::string& path, Lock lock) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock record {};
      record.l_whence = SEEK_SET;
      record.l_type = lock == Lock::ReadRecordLock ? F_RDLCK : F_WRLCK;
      const char locked =
          fd >= 0 && (lock == Lock::Flock ? ::flock(fd, LOCK_EX | LOCK_NB)
                                          : ::fcntl(fd, F_SETLK, &record)) == 0;
      if (::write(ready[1], &locked, 1) == 1) ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    char locked = 0;
    locked_ = pid_ > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
    ::close(ready[0]);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

class PosixFilesTest : public ::testing::Test {
 protected:
  // Another program's hold on `path`, or null when it could not take it.
  static std::shared_ptr<void> LockedBy(const std::string& path,
                                        Holder::Lock lock) {
    auto holder = std::make_shared<Holder>(path, lock);
    return holder->locked() ? holder : nullptr;
  }

  // A file with the given text, as an earlier run or the user left it.
  std::string Existing(const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    test::WriteBytes(path, {text.begin(), text.end()});
    return path;
  }

  // Writes `text` as the new file of `path`, through a temporary file.
  bool WriteWhole(const std::string& path, const std::string& text) {
    std::string temporary;
    std::unique_ptr<File> file = disk.CreateTemporary(path, temporary);
    if (!file) return false;
    const bool written = WriteText(*file, text) && file->Close();
    file.reset();
    return written && disk.Replace(temporary, path);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchDir dir;
  NativeFileSystem disk;
};

TEST_F(PosixFilesTest, FilesThatCannotBeTheRom) {
  const std::string fifo = dir / "rom.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string device = dir / "rom-device.smc";
  fs::create_symlink("/dev/zero", device);
  const std::string rom = Existing("rom.smc", "rom");
  // What every file system refuses is in file_system_contract_test.cpp.
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      // Refused before it is opened: opening it would wait for a writer.
      {"FIFO", fifo},
      {"link to a device", device},
      // c_str() would end the path at the NUL and name rom.smc itself.
      {"NUL inside the path", rom + std::string(1, '\0') + "x"},
      {"longer than any path", dir / std::string(kPathLimit, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(disk.OpenExclusive(c.path), nullptr);
    EXPECT_EQ(disk.OpenForReading(c.path), nullptr);
  }
  EXPECT_NE(disk.OpenExclusive(rom), nullptr);
  EXPECT_NE(disk.OpenForReading(rom), nullptr);
}

TEST_F(PosixFilesTest, NoSecondOpenWhileAnyHolderHasTheFile) {
  const std::string path = dir / "held.smc";
  using Lock = Holder::Lock;
  const struct {
    const char* holder;
    std::function<std::shared_ptr<void>()> hold;
    bool romRefused;  // a report is refused by every one of them
  } holders[] = {
      // This file system's own exclusive open: file_system_contract_test.cpp.
      {"another program's flock", [&] { return LockedBy(path, Lock::Flock); },
       true},
      {"another program's lockf",
       [&] { return LockedBy(path, Lock::WriteRecordLock); }, true},
      // Reading beside another reader is allowed; writing is not.
      {"another program's read lock",
       [&] { return LockedBy(path, Lock::ReadRecordLock); }, false},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.holder);
    Existing("held.smc", "rom");
    std::shared_ptr<void> held = holder.hold();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(disk.OpenExclusive(path) == nullptr, holder.romRefused);
    EXPECT_FALSE(WriteWhole(path, "report"));
    held.reset();
    // Once the holder has closed, the file opens again, untouched.
    std::unique_ptr<File> again = disk.OpenExclusive(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Contents(*again), "rom");
  }
}

// The file system on disk, with the ROM of one path cut short by another
// program right after its first read: what a run that reads it sees.
class CuttingFileSystem final : public FileSystem {
 public:
  CuttingFileSystem(NativeFileSystem& disk, std::string victim)
      : disk_(disk), victim_(std::move(victim)) {}
  std::unique_ptr<File> OpenExclusive(const std::string& path) override {
    std::unique_ptr<File> file = disk_.OpenExclusive(path);
    if (!file || path != victim_) return file;
    return std::make_unique<Cut>(std::move(file), path);
  }
  std::unique_ptr<Claim> ClaimFolder(const std::string& path) override {
    return disk_.ClaimFolder(path);
  }
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporary) override {
    return disk_.CreateTemporary(path, temporary);
  }
  bool Replace(const std::string& temporary, const std::string& path) override {
    return disk_.Replace(temporary, path);
  }
  void Remove(const std::string& temporary) override {
    disk_.Remove(temporary);
  }
  bool IsWritableFolder(const std::string& path) override {
    return disk_.IsWritableFolder(path);
  }
  PathStatus StatusOf(const std::string& path) override {
    return disk_.StatusOf(path);
  }
  std::string Join(const std::string& folder,
                   const std::string& name) override {
    return disk_.Join(folder, name);
  }
  bool MayReplace(const std::string& path) override {
    return disk_.MayReplace(path);
  }

 private:
  class Cut final : public File {
   public:
    Cut(std::unique_ptr<File> file, std::string path)
        : file_(std::move(file)), path_(std::move(path)) {}
    bool Size(std::uint64_t& size) override { return file_->Size(size); }
    bool Seek(std::uint32_t position) override { return file_->Seek(position); }
    bool Read(void* buffer, std::size_t count, std::size_t& got) override {
      const bool read = file_->Read(buffer, count, got);
      if (!cut_) fs::resize_file(path_, 1024 * 1024);
      cut_ = true;
      return read;
    }
    bool Write(const void* data, std::size_t count) override {
      return file_->Write(data, count);
    }
    bool Identity(FileIdentity& identity) override {
      return file_->Identity(identity);
    }

   private:
    std::unique_ptr<File> file_;
    std::string path_;
    bool cut_ = false;
  };
  NativeFileSystem& disk_;
  std::string victim_;
};

// Another program cuts an image short while diff reads it: the run says the
// file could not be read, as for any failed read, and stops there.
TEST_F(PosixFilesTest, AnImageCutShortWhileDiffReadsItIsAReadFailure) {
  const std::vector<std::uint8_t> rom = sample::BuildSampleRom({});
  for (const char* victim : {"old.smc", "new.smc"}) {
    SCOPED_TRACE(victim);
    const std::string oldPath = dir / "old.smc";
    const std::string newPath = dir / "new.smc";
    test::WriteBytes(oldPath, rom);
    test::WriteBytes(newPath, rom);
    const std::string cut = dir / victim;
    CuttingFileSystem files(disk, cut);
    test::RecordingUserInterface user;
    EXPECT_EQ(RunProgram(files, user, {"diff", oldPath, newPath}), 2);
    EXPECT_EQ(fs::file_size(cut), 1024u * 1024u);  // it was cut meanwhile
    EXPECT_EQ(user.usage, (std::vector<std::string>{
                              "zt8dump: " + cut + ": " +
                              std::string(info_notes::kReadFailed) + "\n"}));
    EXPECT_TRUE(user.printed.empty());
  }
}

TEST_F(PosixFilesTest, NamesThatCannotBeAReportAreLeftAlone) {
  const std::string fifo = dir / "MonsterData.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string device = dir / "ItemData.txt";
  fs::create_symlink("/dev/full", device);
  for (const std::string& path : {fifo, device}) {
    SCOPED_TRACE(path);
    std::string temporary;
    EXPECT_EQ(disk.CreateTemporary(path, temporary), nullptr);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(device));
}

// A replaced file keeps what the user gave it; a link keeps pointing.
TEST_F(PosixFilesTest, ReplacedFileKeepsItsModeOwnerAndLinks) {
  const std::string kept = Existing("MonsterData.txt", "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  // Root may give the file away; the replacement is then given back.
  const bool root = test::RunningAsRoot();
  if (root) {
    ASSERT_EQ(::chown(kept.c_str(), 65534, 100), 0);
  }
  ASSERT_TRUE(WriteWhole(kept, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 100u);
  }
  EXPECT_EQ(test::ReadText(kept), "new");

  // A symbolic link (relative, in a chain): the file it points to is
  // replaced, in its own folder, and the links stay.
  fs::create_directory(dir / "real");
  const std::string target = Existing("real/ItemData.json", "old");
  fs::create_symlink("real/ItemData.json", dir / "link1");
  fs::create_symlink("link1", dir / "ItemData.json");
  ASSERT_TRUE(WriteWhole(dir / "ItemData.json", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "ItemData.json"));
  EXPECT_EQ(test::ReadText(target), "new");
  // A link to nowhere yet: the file is made where it points.
  fs::create_symlink("real/ZT8Data.html", dir / "ZT8Data.html");
  ASSERT_TRUE(WriteWhole(dir / "ZT8Data.html", "page"));
  EXPECT_EQ(test::ReadText(dir / "real/ZT8Data.html"), "page");

  // A hard link: this name gets a new file, the other keeps the old one.
  const std::string linked = Existing("ItemData.txt", "old");
  fs::create_hard_link(linked, dir / "copy.txt");
  ASSERT_TRUE(WriteWhole(linked, "new"));
  EXPECT_EQ(test::ReadText(linked), "new");
  EXPECT_EQ(test::ReadText(dir / "copy.txt"), "old");

  // A file the user may not write is not replaced (root may write any).
  const std::string readOnly = Existing("MonsterData.csv", "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  EXPECT_EQ(WriteWhole(readOnly, "new"), root);
  EXPECT_EQ(test::ReadText(readOnly), root ? "new" : "old");
}

// The claim itself, and what it removes: file_system_contract_test.cpp.
// Here: another name of the folder is the same folder to the flock, and a
// temporary file is removed once its writer has closed it.
TEST_F(PosixFilesTest, FolderClaimKnowsTheFolderByAnotherName) {
  std::string live;
  std::unique_ptr<File> writer =
      disk.CreateTemporary(dir / "MonsterData.txt", live);
  ASSERT_NE(writer, nullptr);
  {
    const std::unique_ptr<FileSystem::Claim> claim =
        disk.ClaimFolder(dir.path().string());
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(disk.ClaimFolder(dir.path().string()), nullptr);
    EXPECT_EQ(disk.ClaimFolder(dir.path().string() + "/."), nullptr);
  }
  EXPECT_EQ(Names(),
            std::vector<std::string>{fs::path(live).filename().string()});
  writer.reset();
  EXPECT_NE(disk.ClaimFolder(dir.path().string() + "/."), nullptr);
  EXPECT_TRUE(Names().empty());
}

TEST_F(PosixFilesTest, WriteThatFailsPartWayIsTakenBack) {
  // A file-size limit, with SIGXFSZ ignored as the program ignores it: the
  // write that crosses it stores part of itself and then fails.
  constexpr rlim_t kLimit = 64 * 1024;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  std::string path;
  std::unique_ptr<File> report =
      disk.CreateTemporary(dir / "MonsterData.txt", path);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(WriteText(*report, "entry 1\n"));
  rlimit limited = saved;
  limited.rlim_cur = kLimit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string big(kLimit + 4096, 'x');
  const bool written = report->Write(big.data(), big.size());
  std::uint64_t size = 0;
  const bool sized = report->Size(size);
  const bool second = WriteText(*report, "entry 2\n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(written);
  ASSERT_TRUE(sized);
  EXPECT_EQ(size, 8u);
  // Writing goes on where the last whole write ended.
  EXPECT_TRUE(second);
  report.reset();
  EXPECT_EQ(test::ReadText(path), "entry 1\nentry 2\n");
}

// How a temporary file is moved over: file_system_contract_test.cpp. A new
// file's mode is what a plain create gives it.
TEST_F(PosixFilesTest, TemporaryFileOfANewFileHasTheModeOfANewFile) {
  std::string temporary;
  std::unique_ptr<File> file =
      disk.CreateTemporary(dir / "MonsterData.csv", temporary);
  ASSERT_NE(file, nullptr);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  file.reset();
  disk.Remove(temporary);
}

TEST_F(PosixFilesTest, NothingIsMovedOverAHeldFile) {
  // A ROM named like an export: while the run holds it, or another program
  // locks it, the finished export cannot take its name.
  const std::string rom = Existing("MonsterData.csv", "rom");
  // This file system's own exclusive open: file_system_contract_test.cpp.
  const std::function<std::shared_ptr<void>()> holders[] = {
      [&] { return LockedBy(rom, Holder::Lock::Flock); },
      [&] { return LockedBy(rom, Holder::Lock::ReadRecordLock); },
  };
  for (const auto& hold : holders) {
    std::shared_ptr<void> held = hold();
    ASSERT_NE(held, nullptr);
    std::string temporary;
    std::unique_ptr<File> exported = disk.CreateTemporary(rom, temporary);
    ASSERT_NE(exported, nullptr);
    ASSERT_TRUE(WriteText(*exported, "csv"));
    exported.reset();
    EXPECT_FALSE(disk.Replace(temporary, rom));
    disk.Remove(temporary);
    EXPECT_FALSE(fs::exists(temporary));
    held.reset();
    EXPECT_EQ(test::ReadText(rom), "rom");
  }
}

// A folder, a file, a missing one: file_system_contract_test.cpp.
TEST_F(PosixFilesTest, WritableFolder) {
  const std::string readOnly = dir / "read-only";
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  const struct {
    const char* what;
    std::string path;
    bool writable;
  } cases[] = {
      {"read-only folder", readOnly, test::RunningAsRoot()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(disk.IsWritableFolder(c.path), c.writable);
  }
}

TEST_F(PosixFilesTest, FileNamesJoinTheFolderWithASlash) {
  // A backslash is a character of a POSIX file name, not a separator.
  const struct {
    const char* folder;
    const char* path;
  } cases[] = {
      {"", "MonsterData.txt"},         {"out", "out/MonsterData.txt"},
      {"out/", "out/MonsterData.txt"}, {"/", "/MonsterData.txt"},
      {"a\\", "a\\/MonsterData.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(disk.Join(c.folder, "MonsterData.txt"), c.path) << c.folder;
  }
}

}  // namespace
}  // namespace zt8
