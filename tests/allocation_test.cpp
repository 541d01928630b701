// Memory running out at any allocation of a run: the run fails with the
// out-of-memory message and status 1, and every file is the older one or a
// whole new one, with no temporary file left. The allocation that fails is
// chosen by a counting operator new of this test program alone
// (allocation_hook.cpp).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/run_sequence.h"
#include "platform/memory/memory_file_system.h"
#include "sample_rom.h"
#include "support/test_support.h"

// Allocations left before one fails; negative: none fails
// (allocation_hook.cpp).
extern long long allocationsLeft;

namespace zt8 {
namespace {

TEST(OutOfMemory, EveryAllocationOfARunCanFailCleanly) {
  const std::vector<std::string> args = {"--format", "all", "rom.smc"};
  const std::vector<std::uint8_t> rom = sample::BuildSampleRom({});
  // The new files, from a run that does not fail.
  MemoryFileSystem reference;
  reference.AddImage("rom.smc", MemoryImage::Of(rom));
  test::RecordingUserInterface quiet;
  ASSERT_EQ(RunProgram(reference, quiet, args), 0);
  const std::map<std::string, std::string> whole = reference.files();

  // From the first allocation after the command line is parsed: CLI11
  // allocates inside functions that may not throw, so memory running out
  // there ends the program before anything is opened.
  constexpr long long kCounting = 1LL << 40;
  allocationsLeft = kCounting;
  (void)ParseCommandLine(args);
  const long long parsing = kCounting - allocationsLeft;
  allocationsLeft = -1;

  int failed = 0;
  for (long long n = parsing;; n += 1 + n / 64) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    MemoryFileSystem files;
    files.AddImage("rom.smc", MemoryImage::Of(rom));
    for (const auto& [name, bytes] : whole) files.AddFile(name, "older");
    test::RecordingUserInterface user;
    user.shown.reserve(4);
    allocationsLeft = n;
    const int status = RunProgram(files, user, args);
    const bool hit = allocationsLeft == -1;
    allocationsLeft = -1;
    if (!hit) {
      EXPECT_EQ(status, 0);  // the run needed fewer allocations
      break;
    }
    if (status == 0) continue;  // the failure was taken back inside
    ++failed;
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(user.shown.empty());
    EXPECT_EQ(user.shown.back().utf8Text, "メモリが足りません");
    EXPECT_EQ(files.files().size(), whole.size());  // no temporary file
    for (const auto& [name, bytes] : files.files()) {
      EXPECT_TRUE(bytes == "older" || bytes == whole.at(name)) << name;
    }
    EXPECT_FALSE(files.IsOpen("rom.smc"));
    EXPECT_FALSE(files.IsClaimed(""));
    EXPECT_TRUE(files.misuses().empty());
  }
  EXPECT_GT(failed, 10);
}

}  // namespace
}  // namespace zt8
