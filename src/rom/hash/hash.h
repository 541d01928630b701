// The four digests a ROM is known by: CRC-32 (the zlib/PNG one), MD5,
// SHA-1 and SHA-256. Each is fed in pieces (Update) and read once at the
// end (Final, after which it is spent), so that one pass over the bytes can
// feed them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zt8::hash {

using Bytes = std::span<const std::uint8_t>;

// CRC-32 with the reflected polynomial 0xEDB88320, initial and final value
// 0xFFFFFFFF; on the CPU's carry-less multiply where it has one, else
// eight bytes a step through eight tables.
class Crc32 {
 public:
  void Update(Bytes bytes);
  std::uint32_t Final() const { return ~state_; }

  // The CRC-32 of A followed by B, from the CRC-32 of each and B's length:
  // so that a file whose parts are known apart (an image and the few
  // places a patch changes) is summed without its bytes read again.
  static std::uint32_t Combine(std::uint32_t crcA, std::uint32_t crcB,
                               std::uint64_t lengthB);

 private:
  std::uint32_t state_ = 0xFFFFFFFF;
};

// What the three block hashes share: the bytes of an unfinished block, and
// the count of all bytes (the padding ends with it).
class BlockBuffer {
 public:
  static constexpr std::size_t BlockSize = 64;
  // Compresses `count` whole blocks into `state`.
  using Compress = void (*)(void* state, const std::uint8_t* blocks,
                            std::size_t count);

  // Compresses every whole block of what was kept and `bytes`, keeping the
  // rest.
  void Feed(Bytes bytes, Compress compress, void* state);
  // Pads the last block, ending it with the length in bits (little-endian
  // for MD5, big-endian for SHA), and compresses what is left.
  void Pad(bool bigEndianLength, Compress compress, void* state);

 private:
  std::array<std::uint8_t, BlockSize> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

// MD5 (RFC 1321).
class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  void Update(Bytes bytes);
  Digest Final();

 private:
  BlockBuffer buffer_;
  std::array<std::uint32_t, 4> state_{0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                      0x10325476};
};

// SHA-1 (FIPS 180-4), on the CPU's SHA instructions where it has them.
class Sha1 {
 public:
  using Digest = std::array<std::uint8_t, 20>;

  void Update(Bytes bytes);
  Digest Final();

 private:
  BlockBuffer buffer_;
  std::array<std::uint32_t, 5> state_{0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                      0x10325476, 0xC3D2E1F0};
};

// SHA-256 (FIPS 180-4), on the CPU's SHA instructions where it has them.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  void Update(Bytes bytes);
  Digest Final();

 private:
  BlockBuffer buffer_;
  std::array<std::uint32_t, 8> state_{0x6A09E667, 0xBB67AE85, 0x3C6EF372,
                                      0xA54FF53A, 0x510E527F, 0x9B05688C,
                                      0x1F83D9AB, 0x5BE0CD19};
};

// True when SHA-1 and SHA-256 run on the CPU's SHA instructions (x86 SHA
// extensions, found at run time); false on every other machine and build.
bool UsesShaInstructions();

// For tests: with false, SHA-1 and SHA-256 take the portable code on every
// CPU, so that both ways can be checked on one machine. Set it only while
// no hash is running.
void AllowShaInstructions(bool allowed);

// True when CRC-32 runs on the CPU's carry-less multiply (x86 PCLMULQDQ,
// found at run time); false on every other machine and build.
bool UsesClmulInstructions();

// For tests: with false, CRC-32 takes the table code on every CPU. Set it
// only while no CRC-32 is running.
void AllowClmulInstructions(bool allowed);

// The width of the registers CRC-32 folds on with the carry-less multiply:
// 512 or 256 (x86 VPCLMULQDQ with AVX-512F or AVX2), 128 (PCLMULQDQ), all
// found at run time; 0 where it takes the tables.
int ClmulFoldBits();

// For tests: CRC-32 folds on registers no wider than `bits` (128, 256 or
// 512), so that each width the CPU has can be checked. Set it only while
// no CRC-32 is running.
void LimitClmulFoldBits(int bits);

}  // namespace zt8::hash
