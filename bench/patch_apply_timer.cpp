// zt8-patch-apply-timer [ROUNDS]: times ApplyPatch on a 4 MiB image, for a
// BPS, an IPS and a UPS patch of a few edited tables and of a change every
// 16 bytes, beside a copy and a CRC32 of the image (an apply is a copy of
// the image, a CRC32 of the base and one of the result). Prints the median
// of ROUNDS runs of each (default 31).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "rom/hash/hash.h"
#include "rom/patch_format.h"
#include "rom/patch_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
  zt8::hash::Crc32 crc;
  crc.Update(bytes);
  return crc.Final();
}

void PutNumber(Bytes& out, std::uint64_t value) {
  for (;;) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 | low));
      return;
    }
    out.push_back(low);
    --value;
  }
}

void PutLittle32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// A UPS patch of two images of one size (the program writes none).
Bytes MakeUps(const Bytes& source, const Bytes& target) {
  Bytes patch{'U', 'P', 'S', '1'};
  PutNumber(patch, source.size());
  PutNumber(patch, target.size());
  std::size_t last = 0;
  for (std::size_t i = 0; i < source.size();) {
    if (source[i] == target[i]) {
      ++i;
      continue;
    }
    PutNumber(patch, i - last);
    for (; i < source.size() && source[i] != target[i]; ++i) {
      patch.push_back(source[i] ^ target[i]);
    }
    patch.push_back(0);
    last = ++i;
  }
  PutLittle32(patch, Crc32Of(source));
  PutLittle32(patch, Crc32Of(target));
  PutLittle32(patch, Crc32Of(patch));
  return patch;
}

double MedianMs(int rounds, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(
        std::chrono::duration<double, std::milli>(stop - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  Bytes source(4 << 20);
  std::uint32_t state = 1;
  for (std::uint8_t& b : source) {
    state = state * 1103515245 + 12345;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  Bytes tables = source;  // a few tables edited
  for (std::size_t at = 0x200000; at < 0x200000 + 160 * 32; at += 3) {
    tables[at] ^= 0x11;
  }
  for (std::size_t at = 0x280000; at < 0x280000 + 229 * 24; at += 5) {
    tables[at] ^= 0x22;
  }
  Bytes spread = source;  // a change every 16 bytes
  for (std::size_t at = 0; at < spread.size(); at += 16) spread[at] ^= 0x33;

  std::printf("4 MiB image, median of %d runs\n", rounds);
  volatile std::uint8_t byte = 0;
  std::printf("  %-28s %8.3f ms\n", "copy into a new buffer",
              MedianMs(rounds, [&] {
                const Bytes copy(source.begin(), source.end());
                byte = copy[copy.size() / 2];
              }));
  volatile std::uint32_t sink = 0;
  std::printf("  %-28s %8.3f ms\n", "CRC32",
              MedianMs(rounds, [&] { sink = Crc32Of(source); }));

  struct Case {
    const char* name;
    Bytes patch;
    const Bytes* target;
  };
  const Case cases[] = {
      {"BPS, a few tables", zt8::MakeBpsPatch(source, tables), &tables},
      {"BPS, every 16th byte", zt8::MakeBpsPatch(source, spread), &spread},
      {"IPS, a few tables", *zt8::MakeIpsPatch(source, tables), &tables},
      {"IPS, every 16th byte", *zt8::MakeIpsPatch(source, spread), &spread},
      {"UPS, a few tables", MakeUps(source, tables), &tables},
      {"UPS, every 16th byte", MakeUps(source, spread), &spread},
  };
  for (const Case& c : cases) {
    Bytes target;
    zt8::PatchInfo info;
    if (zt8::ApplyPatch(c.patch, source, target, info) !=
            zt8::PatchError::None ||
        target != *c.target) {
      std::fprintf(stderr, "%s: does not apply\n", c.name);
      return 1;
    }
    const double ms = MedianMs(rounds, [&] {
      Bytes made;  // a fresh target each time, as a caller has
      if (zt8::ApplyPatch(c.patch, source, made, info) !=
          zt8::PatchError::None) {
        std::abort();
      }
    });
    std::printf("  apply %-22s %8.3f ms  (patch %zu bytes)\n", c.name, ms,
                c.patch.size());
  }
  return 0;
}
