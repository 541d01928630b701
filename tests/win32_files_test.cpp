// The Windows file system and front end pieces, exercised on real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/messages.h"
#include "app/run_sequence.h"
#include "platform/memory/memory_file_system.h"
#include "platform/native_file_system.h"
#include "platform/win32/rom_file_dialog.h"
#include "platform/win32/wide_arguments.h"
#include "platform/win32/wide_text.h"
#include "rom/rom_image.h"
#include "sample_rom.h"
#include "support/test_support.h"

namespace zt8 {
namespace {

namespace fs = std::filesystem;

// A path as the core holds it: UTF-8 bytes.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The other way: UTF-8 bytes to a path.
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

bool WriteText(File& file, const std::string& text) {
  return file.Write(text.data(), text.size());
}

// A handle held by some other program that shares everything.
struct SharedHandle {
  explicit SharedHandle(const fs::path& path)
      : handle(::CreateFileW(
            path.c_str(), GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~SharedHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  SharedHandle(const SharedHandle&) = delete;
  SharedHandle& operator=(const SharedHandle&) = delete;
  HANDLE handle;
};

class Win32FilesTest : public ::testing::Test {
 protected:
  // A file with the given text, as an earlier run or the user left it.
  std::string Existing(const std::string& name, const std::string& text) {
    const std::string path = Utf8(dir.path() / PathOf(name));
    test::WriteBytes(PathOf(path), {text.begin(), text.end()});
    return path;
  }

  test::ScratchDir dir;
  NativeFileSystem disk;
};

// This file system's own exclusive open: file_system_contract_test.cpp.
// Another program that shares everything keeps the ROM from being held by
// the dump, not from being looked at.
TEST_F(Win32FilesTest, NoExclusiveOpenWhileAnotherProgramHasTheFile) {
  const std::string path = Existing("held.smc", "rom");
  {
    const SharedHandle holder(PathOf(path));
    ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(disk.OpenExclusive(path), nullptr);
    std::unique_ptr<File> looked = disk.OpenForReading(path);
    ASSERT_NE(looked, nullptr);
    EXPECT_EQ(Contents(*looked), "rom");
  }
  // Once the holder has closed, the file opens again, untouched.
  std::unique_ptr<File> again = disk.OpenExclusive(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Contents(*again), "rom");
}

// Missing files, folders, read-only files: file_system_contract_test.cpp.
TEST_F(Win32FilesTest, APathThatIsNotUtf8IsNoFile) {
  const std::string path = Utf8(dir.path()) + "\\\xFF\xFE.smc";
  EXPECT_EQ(disk.OpenExclusive(path), nullptr);
  EXPECT_EQ(disk.OpenForReading(path), nullptr);
}

TEST_F(Win32FilesTest, PipesAndDevicesAreNeitherRomNorReport) {
  // A named pipe with a server waiting, and the NUL device: both open, but
  // neither is a file on a disk.
  const std::wstring name =
      L"\\\\.\\pipe\\zt8test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::string pipe;
  ASSERT_TRUE(WideToUtf8(name, pipe));
  using Opener = std::function<std::unique_ptr<File>(const std::string&)>;
  const struct {
    const char* name;
    Opener open;
  } openers[] = {{"OpenExclusive",
                  [&](const std::string& p) { return disk.OpenExclusive(p); }},
                 {"OpenForReading",
                  [&](const std::string& p) { return disk.OpenForReading(p); }},
                 // NUL's full path is \\.\NUL, so its temporary file would
                 // be named among the devices, where none can be made.
                 {"CreateTemporary", [&](const std::string& p) {
                    std::string temporary;
                    return disk.CreateTemporary(p, temporary);
                  }}};
  for (const auto& opener : openers) {
    for (const std::string& path : {pipe, std::string("NUL")}) {
      SCOPED_TRACE(std::string(opener.name) + " " + path);
      EXPECT_EQ(opener.open(path), nullptr);
    }
  }
  ::CloseHandle(server);
}

TEST_F(Win32FilesTest, WriteThatFailsPartWayIsTakenBack) {
  // Needs a file-size limit, set from outside (Wine inherits the Unix one):
  // tests/windows/run-all.sh runs this case again under `ulimit -f`.
  const char* limitText = std::getenv("ZT8_TEST_FILE_SIZE_LIMIT");
  if (limitText == nullptr) {
    GTEST_SKIP() << "no file-size limit set";
  }
  const std::size_t limit = std::strtoull(limitText, nullptr, 10);
  std::string temporary;
  std::unique_ptr<File> report =
      disk.CreateTemporary(Utf8(dir.path() / "MonsterData.txt"), temporary);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(WriteText(*report, "entry 1\n"));
  // One write that crosses the limit: stored in part, then refused.
  const std::string big(limit + 4096, 'x');
  EXPECT_FALSE(report->Write(big.data(), big.size()));
  std::uint64_t size = 0;
  ASSERT_TRUE(report->Size(size));
  EXPECT_EQ(size, 8u);
  // Writing goes on where the last whole write ended.
  EXPECT_TRUE(WriteText(*report, "entry 2\n"));
  report.reset();
  const std::string text = test::ReadText(PathOf(temporary));
  ASSERT_EQ(text.size(), 16u);
  EXPECT_EQ(text, "entry 1\nentry 2\n");
}

TEST_F(Win32FilesTest, SizeBeyondFourGiBIsNotTakenByItsLowBits) {
  // Sparse: the 4 GiB + 4 MiB are not written, only the end is set.
  const fs::path path = dir.path() / "huge.smc";
  {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = 0x100000000LL + static_cast<LONGLONG>(PlainRomSize);
    const bool sized =
        ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
    ::CloseHandle(h);
    ASSERT_TRUE(sized);
  }
  std::unique_ptr<File> file = disk.OpenExclusive(Utf8(path));
  ASSERT_NE(file, nullptr);
  std::uint64_t size = 0;
  ASSERT_TRUE(file->Size(size));
  EXPECT_EQ(size, 0x100000000ULL + PlainRomSize);
  file.reset();

  RomImage rom;
  EXPECT_EQ(rom.Open(disk.OpenExclusive(Utf8(path))), RomError::WrongSize);
  // Refused and closed: the file can be opened again at once.
  EXPECT_NE(disk.OpenExclusive(Utf8(path)), nullptr);
}

TEST_F(Win32FilesTest, NamesOutsideAnyAnsiCodePageOpen) {
  // Japanese, accented Latin and a character beyond the BMP (a surrogate
  // pair in UTF-16): no single ANSI code page holds them all.
  const std::string name =
      "\xE3\x83\xAD\xE3\x83\xA0_\xC3\x9C\x62\x65r_\xF0\x9F\x8E\xAE.smc";
  const std::string path = Existing(name, "rom");
  // The name on disk is the one given, read back with the wide API.
  const std::wstring wide = L"\u30ED\u30E0_\u00DCber_\U0001F3AE.smc";
  EXPECT_NE(::GetFileAttributesW((dir.path() / wide).c_str()),
            INVALID_FILE_ATTRIBUTES);
  std::unique_ptr<File> file = disk.OpenExclusive(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Contents(*file), "rom");
}

// The full path of `path` as Windows makes it, as UTF-8.
std::string FullPath(const fs::path& path) {
  wchar_t full[MAX_PATH] = {};
  const DWORD length =
      ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  std::string text;
  EXPECT_TRUE(length > 0 && length < MAX_PATH && WideToUtf8(full, text));
  return text;
}

// The current folder, changed for the test's time.
struct CurrentFolder {
  explicit CurrentFolder(const fs::path& folder) { fs::current_path(folder); }
  ~CurrentFolder() { fs::current_path(old); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  fs::path old = fs::current_path();
};

TEST_F(Win32FilesTest, FileNamesAreBuiltFromTheFullFolder) {
  fs::create_directory(dir.path() / "out");
  const CurrentFolder current(dir.path());
  const std::string here = FullPath(dir.path());  // "Z:\\tmp\\..."
  const std::string drive = here.substr(0, 2);    // "Z:"
  const struct {
    std::string folder;
    std::string path;
  } cases[] = {
      {"out", here + "\\out\\ItemData.txt"},
      {"out/", here + "\\out\\ItemData.txt"},
      {".\\out\\", here + "\\out\\ItemData.txt"},
      // A drive alone is the current folder on that drive, not its root.
      {drive, here + "\\ItemData.txt"},
      {drive + "\\", drive + "\\ItemData.txt"},
      // A \\?\ path is used as it is, with or without its last backslash.
      {"\\\\?\\" + here + "\\out", "\\\\?\\" + here + "\\out\\ItemData.txt"},
      {"\\\\?\\" + here + "\\out\\", "\\\\?\\" + here + "\\out\\ItemData.txt"},
      {"", "ItemData.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(disk.Join(c.folder, "ItemData.txt"), c.path) << c.folder;
  }
  EXPECT_EQ(disk.Join("out\xFF", "ItemData.txt"), "");  // not UTF-8
}

TEST_F(Win32FilesTest, RunsIntoEveryFormOfTheOutputFolder) {
  const std::string rom = Utf8(dir.path() / "rom.smc");
  test::WriteBytes(PathOf(rom), sample::BuildSampleRom({}));
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  const CurrentFolder current(out);
  const std::string full = FullPath(out);
  for (const std::string& folder :
       {"\\\\?\\" + full, "\\\\?\\" + full + "\\", full.substr(0, 2)}) {
    SCOPED_TRACE(folder);
    test::RecordingUserInterface user;
    EXPECT_TRUE(disk.IsWritableFolder(folder));
    EXPECT_EQ(RunProgram(disk, user,
                         {"-o", folder, "--format", "text,csv", "--", rom}),
              0);
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].text, messages::kDone.text);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) {
      names.push_back(Utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{ItemCsvName, ItemReportName,
                                        MonsterCsvName, MonsterReportName}));
    for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry);
  }
}

// Whether the folder could be claimed by another run. A mutex is its owning
// thread's again and again, so the other run is another thread.
bool ClaimableElsewhere(NativeFileSystem& disk, const std::string& folder) {
  bool claimed = false;
  std::thread([&] { claimed = disk.ClaimFolder(folder) != nullptr; }).join();
  return claimed;
}

TEST_F(Win32FilesTest, AClaimedFolderIsRefusedByEveryNameOfIt) {
  const fs::path out = dir.path() / "Out";
  fs::create_directory(out);
  fs::create_directory(dir.path() / "other");
  const CurrentFolder current(out);
  const std::string full = FullPath(out);
  std::string lower = full;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  });
  {
    const std::unique_ptr<FileSystem::Claim> claim = disk.ClaimFolder("");
    ASSERT_NE(claim, nullptr);
    for (const std::string& folder :
         {std::string(), std::string("."), full, full + "\\", lower,
          std::string("..\\Out"), "\\\\?\\" + full}) {
      EXPECT_FALSE(ClaimableElsewhere(disk, folder)) << folder;
    }
    EXPECT_TRUE(ClaimableElsewhere(disk, "..\\other"));
  }
  EXPECT_TRUE(ClaimableElsewhere(disk, full));  // released with the claim
}

TEST_F(Win32FilesTest, TheTemporaryFileIsHiddenAndTheFileMovedInIsNot) {
  const std::string report = Existing("MonsterData.txt", "old");
  std::string temporary;
  std::unique_ptr<File> file = disk.CreateTemporary(report, temporary);
  ASSERT_NE(file, nullptr);
  // Its name and folder: file_system_contract_test.cpp.
  const fs::path written = PathOf(temporary);
  EXPECT_NE(::GetFileAttributesW(written.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(WriteText(*file, "new"));
  ASSERT_TRUE(file->Close());
  ASSERT_TRUE(disk.Replace(temporary, report));
  EXPECT_EQ(test::ReadText(PathOf(report)), "new");
  EXPECT_EQ(
      ::GetFileAttributesW(PathOf(report).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// What a claim removes and keeps: file_system_contract_test.cpp. Here: a
// temporary file that another program holds open, sharing everything, is
// not removed, as it may be a live run's.
TEST_F(Win32FilesTest, AClaimLeavesATemporaryFileAnotherProgramHolds) {
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  const fs::path killed = out / ".MonsterData.txt.zt8dump-0123456789abcdef";
  const fs::path held = out / ".ItemData.json.zt8dump-fedcba9876543210";
  test::WriteBytes(killed, {'x'});
  test::WriteBytes(held, {'x'});
  {
    const SharedHandle holder(held);
    ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
    ASSERT_NE(disk.ClaimFolder(Utf8(out)), nullptr);
  }
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(held));
}

// The wide arguments of the program, as CommandLineToArgvW gives them.
TEST(WideArguments, EveryArgumentIsAPathOrADashOptionOrRefused) {
  const wchar_t lone = wchar_t(0xD800);
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    int status;
    bool written;  // the reports, into "" or "out"
  } cases[] = {
      {"-o not UTF-16",
       {L"-o", std::wstring(L"out") + lone, L"rom.smc"},
       2,
       false},
      {"-o a lone low surrogate",
       {L"-o", std::wstring(1, wchar_t(0xDC00)), L"rom.smc"},
       2,
       false},
      {"ROM not UTF-16", {std::wstring(L"rom") + lone + L".smc"}, 2, false},
      {"/? is the help", {L"/?"}, 0, false},
      {"a ROM path beginning with /", {L"/roms/zt8.smc"}, 0, true},
      {"a folder beginning with /",
       {L"-o", L"/out", L"/roms/zt8.smc"},
       0,
       true},
      {"/o:DIR is no option", {L"/o:out", L"/roms/zt8.smc"}, 2, false},
      {"/? with more after it", {L"/?x"}, 1, false},
      // Dropped files choose the command: two equal ROMs compare equal, a
      // patch alone is refused.
      {"two ROMs dropped", {L"rom.smc", L"/roms/zt8.smc"}, 0, false},
      {"a patch dropped alone", {L"a.bps"}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.AddImage("rom.smc", MemoryImage::Of(sample::BuildSampleRom({})));
    files.AddImage("/roms/zt8.smc",
                   MemoryImage::Of(sample::BuildSampleRom({})));
    files.AddFolder("out");
    files.AddFolder("/out");
    files.AddFile("a.bps", "BPS1");
    test::RecordingUserInterface user;
    EXPECT_EQ(RunWideProgram(files, user, c.args), c.status);
    EXPECT_EQ(!test::Created(files).empty(), c.written);
    if (c.status == 2) {
      ASSERT_EQ(user.usage.size(), 1u);
      EXPECT_EQ(user.usage[0].rfind("zt8dump: ", 0), 0u) << user.usage[0];
    }
  }
  // The refused argument is named, its unpaired surrogate shown as U+FFFD.
  MemoryFileSystem files;
  test::RecordingUserInterface user;
  EXPECT_EQ(RunWideProgram(files, user, {L"-o", std::wstring(L"out") + lone}),
            2);
  ASSERT_EQ(user.usage.size(), 1u);
  EXPECT_NE(user.usage[0].find("out\xEF\xBF\xBD"), std::string::npos)
      << user.usage[0];
}

TEST(WideText, Utf8RoundTripsAndRefusesBrokenText) {
  const struct {
    const char* what;
    std::string utf8;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "C:\\roms\\zt8.smc", true},
      {"Japanese", "\xE7\xB5\x82\xE4\xBA\x86", true},
      {"beyond the BMP", "\xF0\x9F\x8E\xAE", true},
      {"lone continuation byte", "a\x80z", false},
      {"truncated sequence", "\xE7\xB5", false},
      {"overlong slash", "\xC0\xAF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring wide;
    EXPECT_EQ(Utf8ToWide(c.utf8, wide), c.valid);
    if (!c.valid) continue;
    std::string back;
    EXPECT_TRUE(WideToUtf8(wide, back));
    EXPECT_EQ(back, c.utf8);
  }
  std::string text = "stale";
  EXPECT_FALSE(WideToUtf8(std::wstring(1, wchar_t(0xD800)), text));
  EXPECT_EQ(text, "");
}

TEST(WideText, EveryMessageReachesTheWideFunctionsIntact) {
  EXPECT_EQ(ShiftJisToWide(messages::kDone.caption), L"\u7D42\u4E86");  // 終了
  const auto check = [](const Message& m) {
    for (std::string_view sjis : {m.text, m.caption}) {
      std::string utf8;
      ASSERT_TRUE(WideToUtf8(ShiftJisToWide(sjis), utf8));
      EXPECT_EQ(test::Cp932(utf8), sjis);
    }
  };
  for (const Message* m : messages::kAll) check(*m);
  for (const Message* kind :
       {&messages::kNotCreated, &messages::kWriteFailed}) {
    check(messages::FileMessage(ItemReportName, *kind).Get());
  }
}

TEST(RomFileDialog, FileTypesAndFlags) {
  const std::wstring_view filter = RomFileFilter();
  std::vector<std::wstring_view> texts;
  for (std::size_t start = 0; start < filter.size();) {
    const std::size_t end = filter.find(L'\0', start);
    texts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::wstring_view> expected = {
      L"SFC ROM (*.smc;*.fig)",
      L"*.smc;*.fig;",
      L"\u3059\u3079\u3066\u306E"
      L"File (*.*)",  // すべてのFile (*.*)
      L"*.*",
      L"",  // the extra NUL that ends the list
  };
  EXPECT_EQ(texts, expected);

  wchar_t path[kRomPathCapacity] = L"*.smc;*.fig";
  OPENFILENAMEW record;
  std::memset(&record, 0xA5, sizeof record);
  PrepareRomFileDialog(record, path, kRomPathCapacity);
  EXPECT_EQ(record.lStructSize, sizeof(OPENFILENAMEW));
  EXPECT_EQ(record.Flags, DWORD{0x1800});
  EXPECT_EQ(record.nFilterIndex, 1u);
  EXPECT_EQ(record.lpstrFile, path);
  EXPECT_EQ(record.nMaxFile, kRomPathCapacity);
  EXPECT_EQ(record.lpstrFilter, filter.data());
  // Every other field is zero: clear the named ones and compare the rest.
  record.lStructSize = 0;
  record.Flags = 0;
  record.nFilterIndex = 0;
  record.lpstrFile = nullptr;
  record.nMaxFile = 0;
  record.lpstrFilter = nullptr;
  const OPENFILENAMEW zero{};
  EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
}

}  // namespace
}  // namespace zt8
