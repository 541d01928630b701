// Appliers of BPS and IPS patches and writers of BPS and UPS patches,
// written from the formats' published descriptions (and a bit-by-bit
// CRC32), for checking the tool's writers and readers: nothing here comes
// from the tool's code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zt8::test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return ~crc;
}

// Applies a BPS patch as the format describes it; fails the test on any
// malformed part or CRC32 that does not match. The metadata goes into
// `metadata` when given, and must be empty when not.
inline Bytes ApplyBps(const Bytes& patch, const Bytes& source,
                      std::string* metadata = nullptr) {
  std::size_t at = 0;
  const auto number = [&] {
    std::uint64_t data = 0, shift = 1;
    for (;;) {
      EXPECT_LT(at, patch.size());
      if (at >= patch.size()) return data;
      const std::uint8_t x = patch[at++];
      data += (x & 0x7F) * shift;
      if ((x & 0x80) != 0) return data;
      shift <<= 7;
      data += shift;
    }
  };
  const auto little32 = [&](std::size_t pos) {
    return static_cast<std::uint32_t>(
        patch[pos] | patch[pos + 1] << 8 | patch[pos + 2] << 16 |
        static_cast<std::uint32_t>(patch[pos + 3]) << 24);
  };
  EXPECT_GE(patch.size(), 4u + 3 + 12);
  EXPECT_EQ(std::string(patch.begin(), patch.begin() + 4), "BPS1");
  at = 4;
  EXPECT_EQ(number(), source.size());
  const std::uint64_t targetSize = number();
  const std::uint64_t metadataSize = number();
  if (metadata != nullptr) {
    metadata->assign(patch.begin() + static_cast<std::ptrdiff_t>(at),
                     patch.begin() + static_cast<std::ptrdiff_t>(at) +
                         static_cast<std::ptrdiff_t>(metadataSize));
  } else {
    EXPECT_EQ(metadataSize, 0u);
  }
  at += metadataSize;
  Bytes target;
  std::int64_t sourceRel = 0, targetRel = 0;
  const std::size_t actionsEnd = patch.size() - 12;
  while (at < actionsEnd) {
    const std::uint64_t data = number();
    const std::uint64_t length = (data >> 2) + 1;
    switch (data & 3) {
      case 0:  // SourceRead
        for (std::uint64_t n = 0; n < length; ++n) {
          EXPECT_LT(target.size(), source.size());
          target.push_back(source.at(target.size()));
        }
        break;
      case 1:  // TargetRead
        for (std::uint64_t n = 0; n < length; ++n)
          target.push_back(patch[at++]);
        break;
      case 2: {  // SourceCopy
        const std::uint64_t d = number();
        sourceRel +=
            ((d & 1) != 0 ? -1 : 1) * static_cast<std::int64_t>(d >> 1);
        for (std::uint64_t n = 0; n < length; ++n) {
          target.push_back(source.at(static_cast<std::size_t>(sourceRel++)));
        }
        break;
      }
      default: {  // TargetCopy
        const std::uint64_t d = number();
        targetRel +=
            ((d & 1) != 0 ? -1 : 1) * static_cast<std::int64_t>(d >> 1);
        for (std::uint64_t n = 0; n < length; ++n) {
          target.push_back(target.at(static_cast<std::size_t>(targetRel++)));
        }
      }
    }
  }
  EXPECT_EQ(at, actionsEnd);
  EXPECT_EQ(target.size(), targetSize);
  EXPECT_EQ(little32(actionsEnd), BitwiseCrc32(source.data(), source.size()));
  EXPECT_EQ(little32(actionsEnd + 4),
            BitwiseCrc32(target.data(), target.size()));
  EXPECT_EQ(little32(actionsEnd + 8),
            BitwiseCrc32(patch.data(), actionsEnd + 8));
  return target;
}

// Applies an IPS patch as the format describes it; `starts` gets each
// record's offset.
inline Bytes ApplyIps(const Bytes& patch, Bytes image,
                      std::vector<std::uint32_t>* starts = nullptr) {
  EXPECT_EQ(std::string(patch.begin(), patch.begin() + 5), "PATCH");
  std::size_t at = 5;
  for (;;) {
    EXPECT_LE(at + 3, patch.size());
    if (at + 3 > patch.size()) return image;
    const std::uint32_t offset =
        patch[at] << 16 | patch[at + 1] << 8 | patch[at + 2];
    at += 3;
    if (offset == 0x454F46) break;  // "EOF"
    if (starts != nullptr) starts->push_back(offset);
    const std::size_t length = patch.at(at) << 8 | patch.at(at + 1);
    at += 2;
    if (length == 0) {  // a run: two bytes of count, then the byte
      const std::size_t count = patch.at(at) << 8 | patch.at(at + 1);
      for (std::size_t n = 0; n < count; ++n)
        image.at(offset + n) = patch.at(at + 2);
      at += 3;
    } else {
      for (std::size_t n = 0; n < length; ++n)
        image.at(offset + n) = patch.at(at++);
    }
  }
  EXPECT_EQ(at, patch.size());  // no truncation size
  return image;
}

// A number of BPS and UPS: seven bits a byte, low first, the high bit on
// the last byte; what is left after each other byte is one less.
inline void PutBeatNumber(Bytes& out, std::uint64_t value) {
  for (;;) {
    const std::uint8_t low = value & 0x7F;
    value >>= 7;
    if (value == 0) {
      out.push_back(0x80 | low);
      return;
    }
    out.push_back(low);
    --value;
  }
}

inline void PutLittle32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Ends a BPS or UPS patch: the CRC32s given, then that of all before.
inline void FinishBeatPatch(Bytes& patch, std::uint32_t sourceCrc,
                            std::uint32_t targetCrc) {
  PutLittle32(patch, sourceCrc);
  PutLittle32(patch, targetCrc);
  PutLittle32(patch, BitwiseCrc32(patch.data(), patch.size()));
}

inline std::uint32_t Crc32Of(const Bytes& bytes) {
  return BitwiseCrc32(bytes.data(), bytes.size());
}

// A UPS patch as the format describes it: "UPS1", both sizes, then for each
// run of bytes that differ (the shorter image read as padded with zeros)
// the distance from the end of the last run, the XOR of the two, and a
// 0x00 that stands for the next byte; then the three CRC32s.
inline Bytes MakeUps(const Bytes& source, const Bytes& target) {
  Bytes patch{'U', 'P', 'S', '1'};
  PutBeatNumber(patch, source.size());
  PutBeatNumber(patch, target.size());
  const std::size_t size = std::max(source.size(), target.size());
  const auto xorAt = [&](std::size_t i) {
    const std::uint8_t a = i < source.size() ? source[i] : 0;
    const std::uint8_t b = i < target.size() ? target[i] : 0;
    return static_cast<std::uint8_t>(a ^ b);
  };
  std::size_t last = 0;
  for (std::size_t i = 0; i < size;) {
    if (xorAt(i) == 0) {
      ++i;
      continue;
    }
    PutBeatNumber(patch, i - last);
    for (; i < size && xorAt(i) != 0; ++i) patch.push_back(xorAt(i));
    patch.push_back(0);
    last = ++i;
  }
  FinishBeatPatch(patch, Crc32Of(source), Crc32Of(target));
  return patch;
}

// Makes a BPS patch from actions chosen by the test, working out the target
// as it goes as the format describes each action; Finish gives the patch
// and `target` the image it makes.
class BpsBuilder {
 public:
  BpsBuilder(const Bytes& source, std::uint64_t targetSize,
             const std::string& metadata = {})
      : source_(source) {
    patch_ = {'B', 'P', 'S', '1'};
    PutBeatNumber(patch_, source.size());
    PutBeatNumber(patch_, targetSize);
    PutBeatNumber(patch_, metadata.size());
    patch_.insert(patch_.end(), metadata.begin(), metadata.end());
  }

  void SourceRead(std::size_t length) {
    Action(0, length);
    for (std::size_t n = 0; n < length; ++n)
      target.push_back(source_.at(target.size()));
  }
  void TargetRead(const Bytes& bytes) {
    Action(1, bytes.size());
    patch_.insert(patch_.end(), bytes.begin(), bytes.end());
    target.insert(target.end(), bytes.begin(), bytes.end());
  }
  // Copies from the source at `from`, given relative to the end of the
  // last SourceCopy.
  void SourceCopy(std::size_t length, std::size_t from) {
    Action(2, length);
    Offset(static_cast<std::int64_t>(from) - sourceAt_);
    for (std::size_t n = 0; n < length; ++n)
      target.push_back(source_.at(from + n));
    sourceAt_ = static_cast<std::int64_t>(from + length);
  }
  void TargetCopy(std::size_t length, std::size_t from) {
    Action(3, length);
    Offset(static_cast<std::int64_t>(from) - targetAt_);
    for (std::size_t n = 0; n < length; ++n)
      target.push_back(target.at(from + n));
    targetAt_ = static_cast<std::int64_t>(from + length);
  }
  // Raw bytes among the actions, for damaged patches.
  void Raw(const Bytes& bytes) {
    patch_.insert(patch_.end(), bytes.begin(), bytes.end());
  }

  Bytes Finish() {
    Bytes patch = patch_;
    FinishBeatPatch(patch, Crc32Of(source_), Crc32Of(target));
    return patch;
  }

  Bytes target;

 private:
  void Action(std::uint64_t kind, std::uint64_t length) {
    PutBeatNumber(patch_, (length - 1) << 2 | kind);
  }
  void Offset(std::int64_t d) {
    const std::uint64_t magnitude = static_cast<std::uint64_t>(d < 0 ? -d : d);
    PutBeatNumber(patch_, magnitude << 1 | (d < 0 ? 1 : 0));
  }

  const Bytes& source_;
  Bytes patch_;
  std::int64_t sourceAt_ = 0;
  std::int64_t targetAt_ = 0;
};

}  // namespace zt8::test
