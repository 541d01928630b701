// What the hash implementations share: byte order, rotation, and whether
// the CPU's SHA instructions may be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The x86 SHA extensions are reached through GCC's and Clang's intrinsics,
// compiled for those instructions function by function (ZT8_SHA_TARGET) and
// used only after the CPU has been asked. Every other build (another CPU,
// the browser, another compiler) has the portable code alone.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define ZT8_HAVE_X86_SHA 1
#define ZT8_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
// CRC-32 folds its input with the carry-less multiply, the same way.
#define ZT8_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))
// And with the multiply on 256-bit and 512-bit registers, where there are
// such. Not in the Windows build: GCC there cannot align the stack to 32 or
// 64 bytes, which such a register spilled to it would need.
#if !defined(_WIN32)
#define ZT8_HAVE_WIDE_CLMUL 1
#define ZT8_CLMUL256_TARGET \
  __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))
#define ZT8_CLMUL512_TARGET \
  __attribute__((target("vpclmulqdq,avx512f,pclmul,sse4.1")))
#endif
#else
#define ZT8_HAVE_X86_SHA 0
#endif
#ifndef ZT8_HAVE_WIDE_CLMUL
#define ZT8_HAVE_WIDE_CLMUL 0
#endif

namespace zt8::hash::detail {

inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
         std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
         std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void StoreBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

inline constexpr std::uint32_t Rotl(std::uint32_t v, int n) {
  return v << n | v >> (32 - n);
}

inline constexpr std::uint32_t Rotr(std::uint32_t v, int n) {
  return v >> n | v << (32 - n);
}

// The digest of a SHA state: its words, most significant byte first.
template <std::size_t N>
std::array<std::uint8_t, 4 * N> BigEndianDigest(
    const std::array<std::uint32_t, N>& state) {
  std::array<std::uint8_t, 4 * N> digest{};
  for (std::size_t i = 0; i < N; ++i)
    StoreBe32(digest.data() + 4 * i, state[i]);
  return digest;
}

// True when SHA-1 and SHA-256 are to run on the SHA instructions: the CPU
// has them (and SSSE3 and SSE4.1, which the code also uses) and tests have
// not turned them off.
bool ShaInstructionsEnabled();

// True when CRC-32 is to run on the carry-less multiply (PCLMULQDQ, with
// SSE4.1): the CPU has it and tests have not turned it off.
bool ClmulInstructionsEnabled();

// The width of the registers CRC-32 is to fold on beyond 128 bits: 512
// (VPCLMULQDQ with AVX-512F) or 256 (VPCLMULQDQ with AVX2) where the CPU
// has it and the system keeps those registers, the carry-less multiply is
// enabled and tests have not limited the width; else 0.
int WideClmulBits();

}  // namespace zt8::hash::detail
