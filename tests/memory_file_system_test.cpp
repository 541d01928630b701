// The file system in memory injects and records what it is told to. That it
// keeps the promises of the native ones (the browser page ships it; the
// tests and fuzzers trust it to stand for them) is tested over all of them
// in file_system_contract_test.cpp.
#include "platform/memory/memory_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zt8 {
namespace {

using Call = MemoryFileSystem::Call;

// Drives MemoryFileSystem through the calls a run would make and checks both the stored bytes and
// its records of misuses, faults and events. A new file is written under a temporary name, closed,
// and then moved by Replace to the path it was made for; until then that path keeps its old
// content. Ordinary refusals, such as opening a path twice, are kept apart from misuses, which are
// calls made in the wrong order or on the wrong file. ReadAll returns fewer bytes at the end of a
// file, and "<failed>" only when a call is refused.
std::string ReadAll(File& file, std::uint32_t position, std::size_t count) {
  std::string text(count, '?');
  std::size_t got = 0;
  if (!file.Seek(position) || !file.Read(text.data(), count, got)) {
    return "<failed>";
  }
  text.resize(got);
  return text;
}

// One call for the whole text, so the write counts below equal the number of pieces.
bool Write(File& file, const std::string& text) {
  return file.Write(text.data(), text.size());
}

TEST(MemoryFileSystem, ImageIsZerosExceptWhereBytesWerePlacedAndOnlyRead) {
  const std::vector<std::uint8_t> lent = {'L', 'E', 'N', 'T'};
  MemoryImage image(16);
  image.Place(2, std::vector<std::uint8_t>{'a', 'b', 'c'});
  // The later piece wins: "LENT" covers bytes 4 to 7 and replaces the "c" at 4.
  image.Lend(4, lent);  // over the placed "c"
  MemoryFileSystem files;
  files.AddImage("rom", image);
  std::unique_ptr<File> rom = files.OpenExclusive("rom");
  ASSERT_NE(rom, nullptr);
  std::uint64_t size = 0;
  ASSERT_TRUE(rom->Size(size));
  EXPECT_EQ(size, 16u);
  // The length is given because the text holds zero bytes, where a plain literal would end.
  EXPECT_EQ(ReadAll(*rom, 0, 10), std::string("\0\0abLENT\0\0", 10));
  EXPECT_EQ(ReadAll(*rom, 14, 10), std::string(2, '\0'));  // cut at the end
  // Seeking to the end, or far past it as below, succeeds; the read then gives no bytes.
  EXPECT_EQ(ReadAll(*rom, 16, 1), "");
  EXPECT_EQ(ReadAll(*rom, 0xFFFFFFFFu, 1), "");
  EXPECT_EQ(MemoryImage::Of({1, 2, 3}).size(), 3u);

  // Writing the ROM is refused and reported; nothing can replace it.
  EXPECT_TRUE(files.misuses().empty());
  EXPECT_FALSE(Write(*rom, "x"));
  EXPECT_EQ(files.misuses().size(), 1u);
  EXPECT_EQ(ReadAll(*rom, 4, 4), "LENT");
  rom.reset();
  std::string temporary;
  EXPECT_EQ(files.CreateTemporary("rom", temporary), nullptr);
  // Images are not listed among the files.
  EXPECT_TRUE(files.files().empty());
}

TEST(MemoryFileSystem, AnOpenPathIsSharedWithNobody) {
  MemoryFileSystem files;
  files.AddImage("rom", MemoryImage::Of({1}));
  files.AddFile("report", "old");
  for (const std::string path : {"rom", "report"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<File> held = files.OpenExclusive(path);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(files.IsOpen(path));
    EXPECT_EQ(files.OpenExclusive(path), nullptr);
    std::string temporary;
    // Only the report can be replaced, so the image skips this part. A temporary file may be made
    // while its target is open; it is the move that fails.
    if (path == "report") {
      std::unique_ptr<File> other = files.CreateTemporary(path, temporary);
      ASSERT_NE(other, nullptr);
      // Closed first, as moving an open temporary file would count as a misuse, and this test
      // expects none.
      other.reset();
      EXPECT_FALSE(files.Replace(temporary, path));
      files.Remove(temporary);
    }
    held.reset();
    EXPECT_FALSE(files.IsOpen(path));
    // The returned file closes at the end of this statement, so the path is free again.
    EXPECT_NE(files.OpenExclusive(path), nullptr);
  }
  EXPECT_TRUE(files.misuses().empty());
}

TEST(MemoryFileSystem, TemporaryFileStartsEmptyAndIsMadeForAFileNameOnly) {
  MemoryFileSystem files;
  files.AddFile("report", "a longer old report");
  files.AddFolder("out");
  std::string temporary;
  std::unique_ptr<File> file = files.CreateTemporary("report", temporary);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(Write(*file, "new"));
  EXPECT_EQ(*files.Find(temporary), "new");
  EXPECT_EQ(*files.Find("report"), "a longer old report");
  std::size_t got = 1;
  char byte;
  EXPECT_FALSE(file->Read(&byte, 1, got));  // opened for writing only
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(file->Close());
  file.reset();
  ASSERT_TRUE(files.Replace(temporary, "report"));
  EXPECT_EQ(*files.Find("report"), "new");
  // The current folder is one files can be created in (folders, files and
  // missing paths: file_system_contract_test.cpp).
  EXPECT_TRUE(files.IsWritableFolder(""));
}

TEST(MemoryFileSystem, OneClaimOfAFolderAtATime) {
  MemoryFileSystem files;
  std::unique_ptr<FileSystem::Claim> first = files.ClaimFolder("");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(files.ClaimFolder(""), nullptr);
  // The folder was never added, so a claim does not need it to exist.
  EXPECT_NE(files.ClaimFolder("out"), nullptr);  // another folder
  // Destroying the claim gives the folder back.
  first.reset();
  EXPECT_FALSE(files.IsClaimed(""));
  EXPECT_NE(files.ClaimFolder(""), nullptr);
}

TEST(MemoryFileSystem, InjectedFailuresHitTheirCallAndStoreNothing) {
  const struct {
    const char* what;
    FileFaults faults;
    std::string stored;  // after writing "ab", "cd", "ef"
    int faultsHit;
  } cases[] = {
      {"second write", {.failWrite = 1}, "abef", 1},
      {"a full disk", {.sizeLimit = 5}, "abcd", 1},
      {"a disk that holds exactly it", {.sizeLimit = 6}, "abcdef", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.SetFaults("report", c.faults);
    // Counted afresh for each file.
    for (int round = 0; round < 2; ++round) {
      std::string temporary;
      std::unique_ptr<File> file = files.CreateTemporary("report", temporary);
      ASSERT_NE(file, nullptr);
      for (const char* piece : {"ab", "cd", "ef"}) {
        // A piece is expected to succeed exactly when it is part of the stored text.
        EXPECT_EQ(Write(*file, piece),
                  c.stored.find(piece) != std::string::npos);
      }
      ASSERT_TRUE(file->Close());
      file.reset();
      ASSERT_TRUE(files.Replace(temporary, "report"));
    }
    EXPECT_EQ(*files.Find("report"), c.stored);
    // Refused writes count too: three pieces in each of two rounds.
    EXPECT_EQ(files.CountsOf("report").writes, 6);
    EXPECT_EQ(files.CountsOf("report").faultsHit, 2 * c.faultsHit);
  }

  MemoryFileSystem files;
  files.AddImage("rom", MemoryImage::Of({1, 2, 3}));
  // Seeks and reads are counted apart: the first seek passes, the first read fails, the second
  // seek fails and the second read passes.
  files.SetFaults("rom", {.failSeek = 1, .failRead = 0});
  std::unique_ptr<File> rom = files.OpenExclusive("rom");
  ASSERT_NE(rom, nullptr);
  std::size_t got = 9;
  std::uint8_t byte;
  EXPECT_TRUE(rom->Seek(0));
  EXPECT_FALSE(rom->Read(&byte, 1, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(rom->Seek(0));
  EXPECT_TRUE(rom->Read(&byte, 1, got));
  EXPECT_EQ(files.CountsOf("rom").faultsHit, 2);

  files.SetFaults("rom", {.refuseOpen = true});
  files.SetFaults("export", {.refuseReplace = true});
  // Closed before reopening, so that the refusal comes from the fault and not from the path being
  // held.
  rom.reset();
  EXPECT_EQ(files.OpenExclusive("rom"), nullptr);
  std::string temporary;
  std::unique_ptr<File> exported = files.CreateTemporary("export", temporary);
  ASSERT_NE(exported, nullptr);
  EXPECT_TRUE(exported->Close());
  exported.reset();
  // The file was written and closed properly; only the move is refused, which is a fault and no
  // misuse.
  EXPECT_FALSE(files.Replace(temporary, "export"));
  EXPECT_EQ(files.CountsOf("export").faultsHit, 1);
  files.Remove(temporary);
  EXPECT_TRUE(files.misuses().empty());

  // A file whose close failed was not stored: moving it is a misuse.
  files.SetFaults("report", {.failClose = true});
  std::unique_ptr<File> report = files.CreateTemporary("report", temporary);
  ASSERT_NE(report, nullptr);
  EXPECT_FALSE(report->Close());
  report.reset();
  EXPECT_FALSE(files.Replace(temporary, "report"));
  EXPECT_EQ(files.misuses().size(), 1u);
  files.Remove(temporary);
  EXPECT_EQ(files.Find(temporary), nullptr);
}

TEST(MemoryFileSystem, TemporaryFilesAndTheRecordOfCalls) {
  MemoryFileSystem files;
  files.AddFile("older", "kept");
  std::string first;
  std::string second;
  std::unique_ptr<File> file = files.CreateTemporary("export", first);
  ASSERT_NE(file, nullptr);
  // Nothing keeps this second file, so it closes at once, before the write below. That is why its
  // Close is event 2 and the Write event 3.
  ASSERT_NE(files.CreateTemporary("export", second), nullptr);
  EXPECT_NE(first, second);
  ASSERT_TRUE(Write(*file, "whole"));
  // Moving or removing it while it is open is refused as a misuse; so is
  // removing a file that is not a temporary one, or moving a temporary file
  // over another path than its own.
  EXPECT_FALSE(files.Replace(first, "export"));
  files.Remove(first);
  files.Remove("older");
  file.reset();
  EXPECT_FALSE(files.Replace(first, "older"));
  // Two calls on the open file, the removal of "older", and the move to a path that is not its
  // own.
  EXPECT_EQ(files.misuses().size(), 4u);
  EXPECT_EQ(*files.Find("older"), "kept");

  // The refused calls left the temporary file intact, so the proper move still works.
  ASSERT_TRUE(files.Replace(first, "export"));
  files.Remove(second);
  EXPECT_EQ(files.files(), (std::map<std::string, std::string>{
                               {"export", "whole"}, {"older", "kept"}}));
  const std::vector<MemoryFileSystem::Event>& events = files.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].call, Call::CreateTemporary);
  EXPECT_EQ(events[0].path, "export");
  EXPECT_EQ(events[0].temporary, first);
  EXPECT_EQ(events[2].call, Call::Close);  // the second temporary file
  EXPECT_EQ(events[2].temporary, second);
  EXPECT_EQ(events[3].call, Call::Write);
  // Last but one, because the removal of the second temporary file came after it.
  const MemoryFileSystem::Event& replaced = events[events.size() - 2];
  EXPECT_EQ(replaced.call, Call::Replace);
  EXPECT_TRUE(replaced.ok);
  // Hands over the two stored files and leaves the file system without them.
  EXPECT_EQ(files.TakeFiles().size(), 2u);
  EXPECT_TRUE(files.files().empty());
}

}  // namespace
}  // namespace zt8
