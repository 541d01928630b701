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

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/native_file_system.h"
#include "platform/posix/path_limit.h"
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

  // A file with the given text, created through the layer under test.
  std::string Existing(const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    std::unique_ptr<File> file = disk.CreateAlways(path);
    EXPECT_NE(file, nullptr) << name;
    if (file) {
      EXPECT_TRUE(WriteText(*file, text));
      EXPECT_TRUE(file->SetEnd());
    }
    return path;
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
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", dir / "missing.smc"},
      {"missing folder", dir / "missing/rom.smc"},
      {"folder", dir.path().string()},
      // Refused before it is opened: opening it would wait for a writer.
      {"FIFO", fifo},
      {"link to a device", device},
      {"empty path", ""},
      // c_str() would end the path at the NUL and name rom.smc itself.
      {"NUL inside the path", rom + std::string(1, '\0') + "x"},
      {"longer than any path", dir / std::string(kPathLimit, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(disk.OpenExclusive(c.path), nullptr);
  }
  EXPECT_NE(disk.OpenExclusive(rom), nullptr);
}

TEST_F(PosixFilesTest, TheRomIsOpenedForReadingOnly) {
  const std::string path = Existing("rom.smc", "0123456789");
  std::unique_ptr<File> rom = disk.OpenExclusive(path);
  ASSERT_NE(rom, nullptr);
  const struct {
    std::uint32_t position;
    std::size_t count;
    std::string expected;
  } reads[] = {
      {0, 4, "0123"},
      {8, 4, "89"},
      {10, 4, ""},  // at the end: no failure
      {0xFFFFFFFFu, 1, ""},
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
  EXPECT_FALSE(WriteText(*rom, "written"));
  std::uint64_t size = 0;
  ASSERT_TRUE(rom->Size(size));
  EXPECT_EQ(size, 10u);
  rom.reset();
  EXPECT_EQ(test::ReadText(path), "0123456789");
}

TEST_F(PosixFilesTest, NoSecondOpenWhileAnyHolderHasTheFile) {
  const std::string path = dir / "held.smc";
  using Lock = Holder::Lock;
  const struct {
    const char* holder;
    std::function<std::shared_ptr<void>()> hold;
    bool romRefused;  // a report is refused by every one of them
  } holders[] = {
      {"exclusive open",
       [&] { return std::shared_ptr<void>(disk.OpenExclusive(path)); }, true},
      {"report creation",
       [&] { return std::shared_ptr<void>(disk.CreateAlways(path)); }, true},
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
    EXPECT_EQ(disk.CreateAlways(path), nullptr);
    held.reset();
    // Once the holder has closed, the file opens again, untouched.
    std::unique_ptr<File> again = disk.OpenExclusive(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Contents(*again), "rom");
  }
}

TEST_F(PosixFilesTest, NamesThatCannotBeAReportAreLeftAlone) {
  const std::string fifo = dir / "MonsterData.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string device = dir / "ItemData.txt";
  fs::create_symlink("/dev/full", device);
  for (const std::string& path : {fifo, device, dir.path().string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(disk.CreateAlways(path), nullptr);  // and did not wait
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(device));
}

TEST_F(PosixFilesTest, ReportIsWrittenOverTheOldOneAndEndedBySetEnd) {
  const std::string path = Existing("MonsterData.txt", "a longer old report");
  std::unique_ptr<File> file = disk.CreateAlways(path);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WriteText(*file, "new"));
  // Nothing is cut until SetEnd: the old file's size still shows.
  std::uint64_t size = 0;
  ASSERT_TRUE(file->Size(size));
  EXPECT_EQ(size, 19u);
  ASSERT_TRUE(file->SetEnd());
  file.reset();
  EXPECT_EQ(test::ReadText(path), "new");

  const std::string fresh = dir / "ItemData.txt";
  file = disk.CreateAlways(fresh);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WriteText(*file, "items"));
  ASSERT_TRUE(file->SetEnd());
  file.reset();
  EXPECT_EQ(test::ReadText(fresh), "items");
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
  const std::string path = dir / "MonsterData.txt";
  std::unique_ptr<File> report = disk.CreateAlways(path);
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

TEST_F(PosixFilesTest, TemporaryFileIsMovedOverInOneStep) {
  const std::string path = Existing("MonsterData.csv", "old");
  std::string first;
  std::string second;
  std::unique_ptr<File> file = disk.CreateTemporary(path, first);
  ASSERT_NE(file, nullptr);
  std::unique_ptr<File> other = disk.CreateTemporary(path, second);
  ASSERT_NE(other, nullptr);
  // Beside the file, under names of their own, with the mode a new file
  // gets.
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), dir.path());
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  ASSERT_TRUE(WriteText(*file, "new"));
  file.reset();
  other.reset();

  EXPECT_EQ(test::ReadText(path), "old");  // until it is moved
  ASSERT_TRUE(disk.Replace(first, path));
  EXPECT_EQ(test::ReadText(path), "new");
  EXPECT_FALSE(fs::exists(first));
  disk.Remove(second);
  disk.Remove(second);  // no longer there: nothing happens
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()),
                          fs::directory_iterator()),
            1);
}

TEST_F(PosixFilesTest, NothingIsMovedOverAHeldFile) {
  // A ROM named like an export: while the run holds it, or another program
  // locks it, the finished export cannot take its name.
  const std::string rom = Existing("MonsterData.csv", "rom");
  const std::function<std::shared_ptr<void>()> holders[] = {
      [&] { return std::shared_ptr<void>(disk.OpenExclusive(rom)); },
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

TEST_F(PosixFilesTest, WritableFolder) {
  const std::string file = Existing("file", "");
  const std::string readOnly = dir / "read-only";
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  const struct {
    const char* what;
    std::string path;
    bool writable;
  } cases[] = {
      {"folder", dir.path().string(), true},
      {"missing", dir / "missing", false},
      {"file", file, false},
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

TEST_F(PosixFilesTest, FileTheUserMayNotWriteIsNotToBeReplaced) {
  const std::string writable = Existing("writable", "");
  const std::string readOnly = Existing("read-only", "");
  fs::permissions(readOnly, fs::perms::owner_read);
  EXPECT_TRUE(disk.MayReplace(writable));
  EXPECT_TRUE(disk.MayReplace(dir / "missing"));
  EXPECT_EQ(disk.MayReplace(readOnly), test::RunningAsRoot());
}

}  // namespace
}  // namespace zt8
