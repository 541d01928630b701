// zt8-sample-rom OUT [--layout 4m|4m-header|6m] [--seed N] [--worst-case]
//                    [--stale-checksum | --no-header]
// Writes a synthetic ROM image with made-up records and names, and a
// cartridge header with a checksum that matches, one that no longer does
// (--stale-checksum), or none (--no-header).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sample_rom.h"

namespace {

int Usage() {
  std::fputs(
      "usage: zt8-sample-rom OUT [--layout 4m|4m-header|6m] [--seed N] "
      "[--worst-case] [--stale-checksum | --no-header]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using zt8::sample::RomLayout;
  zt8::sample::SampleOptions options;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--worst-case") {
      options.worstCase = true;
    } else if (arg == "--stale-checksum") {
      options.header = zt8::sample::SampleHeader::StaleChecksum;
    } else if (arg == "--no-header") {
      options.header = zt8::sample::SampleHeader::None;
    } else if (arg == "--seed" && i + 1 < argc) {
      options.seed =
          static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--layout" && i + 1 < argc) {
      const std::string layout = argv[++i];
      if (layout == "4m") {
        options.layout = RomLayout::Plain4MiB;
      } else if (layout == "4m-header") {
        options.layout = RomLayout::Headered4MiB;
      } else if (layout == "6m") {
        options.layout = RomLayout::Plain6MiB;
      } else {
        return Usage();
      }
    } else if (out.empty() && arg[0] != '-') {
      out = arg;
    } else {
      return Usage();
    }
  }
  if (out.empty()) {
    return Usage();
  }
  if (!zt8::sample::WriteFileBytes(out, zt8::sample::BuildSampleRom(options))) {
    std::fprintf(stderr, "zt8-sample-rom: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
