// The 549 name lookups of a full run (160 monsters, their 160 drop items,
// 229 items) on the worst-case sample image: the string table fills the end
// of a 4 MiB image and every name is far longer than its field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/native_file_system.h"
#include "rom/fixed_strings.h"
#include "rom/rom_error.h"
#include "rom/rom_image.h"
#include "sample_rom.h"

namespace zt8 {
namespace {

// The names a full run asks for, in the order it asks: the highest numbers,
// the ones that lie furthest into the table.
std::vector<std::uint16_t> RunLookups() {
  std::vector<std::uint16_t> numbers;
  for (int i = 0; i < 549; ++i) {
    numbers.push_back(
        static_cast<std::uint16_t>(FixedStringCount - 1 - i % 64));
  }
  return numbers;
}

void BM_FullRunLookups(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "zt8bench-worst.smc").string();
  sample::SampleOptions options;
  options.worstCase = true;
  sample::WriteFileBytes(path, sample::BuildSampleRom(options));
  const std::vector<std::uint16_t> numbers = RunLookups();
  NativeFileSystem disk;
  for (auto _ : state) {
    // A fresh image per run: nothing is kept between runs.
    RomImage rom;
    if (rom.Open(disk.OpenExclusive(path)) != RomError::None) {
      state.SkipWithError("cannot open the sample image");
      break;
    }
    for (std::uint16_t n : numbers) {
      Name name{};
      if (LookupFixedString(rom, name, n) != RomError::None) {
        state.SkipWithError("a lookup failed");
        break;
      }
      benchmark::DoNotOptimize(name);
    }
  }
  state.counters["lookups"] = static_cast<double>(numbers.size());
  std::remove(path.c_str());
}
BENCHMARK(BM_FullRunLookups)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zt8
