// CRC-32 as zlib, PNG and the ROM databases compute it: the reflected
// polynomial 0xEDB88320, the register starting at and finished with
// 0xFFFFFFFF. Eight bytes go through eight tables a step ("slicing by
// eight"), which costs about one table lookup a byte instead of a lookup
// and a shift chain a byte. On an x86 CPU with the carry-less multiply,
// runs of 64 bytes and more are first folded, 64 bytes a step, into 16
// bytes that leave the same remainder, which the tables then finish; with
// the multiply on wider registers, runs are folded 128 bytes a step on
// 256-bit ones and 256 bytes a step on 512-bit ones (a 4 MiB image in
// about 60 microseconds on those, rather than 250).
#include <array>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

#if ZT8_HAVE_X86_SHA
#include <immintrin.h>
#endif

namespace zt8::hash {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// tables[0] is the classic byte table; tables[k][b] is the CRC of byte b
// followed by k zero bytes, so that eight lookups advance eight bytes.
constexpr Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t crc = b;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    tables[0][b] = crc;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t prev = tables[k - 1][b];
      tables[k][b] = prev >> 8 ^ tables[0][prev & 0xFF];
    }
  }
  return tables;
}

constexpr Tables T = MakeTables();

constexpr std::uint32_t Polynomial = 0xEDB88320u;

// a * b modulo the polynomial, both reflected (the top bit is x^0).
// Without branches on the bits, which a CPU could not foresee.
constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (int bit = 0; bit < 32; ++bit) {
    product ^= b & (0u - (a >> 31));
    a <<= 1;
    b = b >> 1 ^ (Polynomial & (0u - (b & 1)));
  }
  return product;
}

// digits[j][d] is x^(8 * d * 16^j) modulo the polynomial: appending d
// times 16^j zero bytes, for each hexadecimal digit d of a length.
using DigitPowers = std::array<std::array<std::uint32_t, 16>, 16>;
constexpr DigitPowers MakeDigitPowers() {
  DigitPowers digits{};
  std::uint32_t place = 0x00800000u;  // x^8: one zero byte
  for (auto& row : digits) {
    row[0] = 0x80000000u;  // x^0
    for (std::size_t d = 1; d < row.size(); ++d) {
      row[d] = MultiplyModP(row[d - 1], place);
    }
    place = MultiplyModP(row[15], place);  // x^(8 * 16^(j+1))
  }
  return digits;
}

constexpr DigitPowers Digits = MakeDigitPowers();

// x^(8 * bytes) modulo the polynomial: what appending that many zero
// bytes multiplies a register by; one product for each hexadecimal digit
// of `bytes` but the first (six at most for a length below 16 MiB).
template <typename Multiply>
constexpr std::uint32_t ZeroBytesOperator(std::uint64_t bytes,
                                          Multiply multiply) {
  std::uint32_t result = 0x80000000u;  // x^0
  bool first = true;
  for (std::size_t j = 0; bytes != 0; bytes >>= 4, ++j) {
    const auto d = static_cast<std::size_t>(bytes & 15);
    if (d == 0) continue;
    result = first ? Digits[j][d] : multiply(result, Digits[j][d]);
    first = false;
  }
  return result;
}

// The register after `n` bytes from `p`, by the tables.
std::uint32_t UpdateByTables(std::uint32_t crc, const std::uint8_t* p,
                             std::size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = detail::LoadLe32(p) ^ crc;
    const std::uint32_t hi = detail::LoadLe32(p + 4);
    crc = T[7][lo & 0xFF] ^ T[6][lo >> 8 & 0xFF] ^ T[5][lo >> 16 & 0xFF] ^
          T[4][lo >> 24] ^ T[3][hi & 0xFF] ^ T[2][hi >> 8 & 0xFF] ^
          T[1][hi >> 16 & 0xFF] ^ T[0][hi >> 24];
  }
  for (; n != 0; --n, ++p) {
    crc = crc >> 8 ^ T[0][(crc ^ *p) & 0xFF];
  }
  return crc;
}

#if ZT8_HAVE_X86_SHA

// The pair of constants that move a 128-bit lane on by `bytes`, adding it
// to the lane that far on: x^(8 * bytes + 32) and x^(8 * bytes - 32)
// modulo the polynomial, reflected as the register is and moved up one bit
// as the carry-less product needs them.
struct FoldConstants {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};
constexpr FoldConstants FoldBy(std::uint64_t bytes) {
  return {std::uint64_t{ZeroBytesOperator(bytes + 4, MultiplyModP)} << 1,
          std::uint64_t{ZeroBytesOperator(bytes - 4, MultiplyModP)} << 1};
}
constexpr FoldConstants Fold256 = FoldBy(256);
constexpr FoldConstants Fold128 = FoldBy(128);
constexpr FoldConstants Fold64 = FoldBy(64);
constexpr FoldConstants Fold16 = FoldBy(16);
static_assert(Fold64.low == 0x0154442bd4 && Fold64.high == 0x01c6e41596 &&
              Fold16.low == 0x01751997d0 && Fold16.high == 0x00ccaa009e);

ZT8_CLMUL_TARGET inline __m128i Lanes(FoldConstants k) {
  return _mm_set_epi64x(static_cast<long long>(k.high),
                        static_cast<long long>(k.low));
}

// Moves the 128 bits of `x` on by the distance `k` stands for, adding them
// to `next`.
ZT8_CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The register of four 128-bit lanes 16 bytes apart followed by the `n`
// bytes from `p` (a multiple of 16): the lanes folded into one, the bytes
// on it 16 at a time, and its 16 bytes through the tables from 0.
ZT8_CLMUL_TARGET std::uint32_t FinishFolding(__m128i x0, __m128i x1, __m128i x2,
                                             __m128i x3, const std::uint8_t* p,
                                             std::size_t n) {
  const auto load = [](const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  const __m128i k16 = Lanes(Fold16);
  x0 = Fold(x0, k16, x1);
  x0 = Fold(x0, k16, x2);
  x0 = Fold(x0, k16, x3);
  for (; n >= 16; n -= 16, p += 16) x0 = Fold(x0, k16, load(p));
  alignas(16) std::uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x0);
  return UpdateByTables(0, rest, sizeof rest);
}

// The register after the `n` bytes from `p` (n a multiple of 16, at least
// 64): four lanes of 16 bytes folded on 64 bytes a step, then into one,
// whose 16 bytes give the same register from 0 as the whole did.
ZT8_CLMUL_TARGET std::uint32_t UpdateByFolding(std::uint32_t crc,
                                               const std::uint8_t* p,
                                               std::size_t n) {
  const auto load = [](const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = load(p + 16);
  __m128i x2 = load(p + 32);
  __m128i x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k64 = Lanes(Fold64);
  for (; n >= 64; n -= 64, p += 64) {
    x0 = Fold(x0, k64, load(p));
    x1 = Fold(x1, k64, load(p + 16));
    x2 = Fold(x2, k64, load(p + 32));
    x3 = Fold(x3, k64, load(p + 48));
  }
  return FinishFolding(x0, x1, x2, x3, p, n);
}

#if ZT8_HAVE_WIDE_CLMUL

// The constants of each 128-bit lane of a 256-bit register.
ZT8_CLMUL256_TARGET inline __m256i TwoLanes(FoldConstants k) {
  const auto low = static_cast<long long>(k.low);
  const auto high = static_cast<long long>(k.high);
  return _mm256_set_epi64x(high, low, high, low);
}

// Fold on two 128-bit lanes at once, each to the lane as far on in `next`.
ZT8_CLMUL256_TARGET inline __m256i FoldTwoLanes(__m256i x, __m256i k,
                                                __m256i next) {
  const __m256i low = _mm256_clmulepi64_epi128(x, k, 0x00);
  const __m256i high = _mm256_clmulepi64_epi128(x, k, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(low, high), next);
}

// As UpdateByFolding, on 256-bit registers (n a multiple of 16, at least
// 128): eight lanes folded on 128 bytes a step, then four on 64 bytes a
// step, which UpdateByFolding's end takes.
ZT8_CLMUL256_TARGET std::uint32_t UpdateByFolding256(std::uint32_t crc,
                                                     const std::uint8_t* p,
                                                     std::size_t n) {
#define ZT8_LOAD_256(at) \
  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
  __m256i x0 =
      _mm256_xor_si256(ZT8_LOAD_256(p), _mm256_set_epi64x(0, 0, 0, crc));
  __m256i x1 = ZT8_LOAD_256(p + 32);
  __m256i x2 = ZT8_LOAD_256(p + 64);
  __m256i x3 = ZT8_LOAD_256(p + 96);
  p += 128;
  n -= 128;
  const __m256i k128 = TwoLanes(Fold128);
  for (; n >= 128; n -= 128, p += 128) {
    x0 = FoldTwoLanes(x0, k128, ZT8_LOAD_256(p));
    x1 = FoldTwoLanes(x1, k128, ZT8_LOAD_256(p + 32));
    x2 = FoldTwoLanes(x2, k128, ZT8_LOAD_256(p + 64));
    x3 = FoldTwoLanes(x3, k128, ZT8_LOAD_256(p + 96));
  }
  const __m256i k64 = TwoLanes(Fold64);
  x2 = FoldTwoLanes(x0, k64, x2);
  x3 = FoldTwoLanes(x1, k64, x3);
  for (; n >= 64; n -= 64, p += 64) {
    x2 = FoldTwoLanes(x2, k64, ZT8_LOAD_256(p));
    x3 = FoldTwoLanes(x3, k64, ZT8_LOAD_256(p + 32));
  }
#undef ZT8_LOAD_256
  __m128i lanes[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), x2);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 2), x3);
  return FinishFolding(lanes[0], lanes[1], lanes[2], lanes[3], p, n);
}

// The constants of each of the four 128-bit lanes of a 512-bit register.
ZT8_CLMUL512_TARGET inline __m512i FourLanes(FoldConstants k) {
  const auto low = static_cast<long long>(k.low);
  const auto high = static_cast<long long>(k.high);
  return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// Fold on four 128-bit lanes at once, each to the lane as far on in `next`.
ZT8_CLMUL512_TARGET inline __m512i FoldFourLanes(__m512i x, __m512i k,
                                                 __m512i next) {
  const __m512i low = _mm512_clmulepi64_epi128(x, k, 0x00);
  const __m512i high = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_ternarylogic_epi64(low, high, next, 0x96);  // a ^ b ^ c
}

// As UpdateByFolding, on 512-bit registers (n a multiple of 16, at least
// 256): sixteen lanes folded on 256 bytes a step, then four, then the four
// lanes of the one register as UpdateByFolding ends.
ZT8_CLMUL512_TARGET std::uint32_t UpdateByFolding512(std::uint32_t crc,
                                                     const std::uint8_t* p,
                                                     std::size_t n) {
#define ZT8_LOAD_512(at) _mm512_loadu_si512(static_cast<const void*>(at))
  __m512i x0 = _mm512_xor_si512(ZT8_LOAD_512(p),
                                _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, crc));
  __m512i x1 = ZT8_LOAD_512(p + 64);
  __m512i x2 = ZT8_LOAD_512(p + 128);
  __m512i x3 = ZT8_LOAD_512(p + 192);
  p += 256;
  n -= 256;
  const __m512i k256 = FourLanes(Fold256);
  for (; n >= 256; n -= 256, p += 256) {
    x0 = FoldFourLanes(x0, k256, ZT8_LOAD_512(p));
    x1 = FoldFourLanes(x1, k256, ZT8_LOAD_512(p + 64));
    x2 = FoldFourLanes(x2, k256, ZT8_LOAD_512(p + 128));
    x3 = FoldFourLanes(x3, k256, ZT8_LOAD_512(p + 192));
  }
  const __m512i k64 = FourLanes(Fold64);
  x0 = FoldFourLanes(x0, k64, x1);
  x0 = FoldFourLanes(x0, k64, x2);
  x0 = FoldFourLanes(x0, k64, x3);
  for (; n >= 64; n -= 64, p += 64)
    x0 = FoldFourLanes(x0, k64, ZT8_LOAD_512(p));
#undef ZT8_LOAD_512
  __m128i lanes[4];
  _mm512_storeu_si512(static_cast<void*>(lanes), x0);
  return FinishFolding(lanes[0], lanes[1], lanes[2], lanes[3], p, n);
}

// Clears the upper halves of the wide registers once the wide folding is
// done: code without the wide instructions (the rest of the CRC-32, and
// whatever the caller runs next) runs several times slower while they
// hold anything. Called after the folding rather than at its end, where
// the compiler keeps using them.
ZT8_CLMUL256_TARGET void ClearWideRegisters() { _mm256_zeroupper(); }

#endif

// a * b modulo the polynomial on the carry-less multiply. The product's
// 63 bits, moved up one, hold x^0 .. x^31 in the top half, reflected as
// the register is; the bottom half is a register times x^32, which four
// zero bytes through the tables reduce.
ZT8_CLMUL_TARGET std::uint32_t MultiplyByClmul(std::uint32_t a,
                                               std::uint32_t b) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(a)),
                           _mm_cvtsi32_si128(static_cast<int>(b)), 0x00);
  std::uint64_t bits = 0;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&bits), product);
  bits <<= 1;
  const auto low = static_cast<std::uint32_t>(bits);
  return static_cast<std::uint32_t>(bits >> 32) ^ T[3][low & 0xFF] ^
         T[2][low >> 8 & 0xFF] ^ T[1][low >> 16 & 0xFF] ^ T[0][low >> 24];
}

ZT8_CLMUL_TARGET std::uint32_t CombineByClmul(std::uint32_t crcA,
                                              std::uint32_t crcB,
                                              std::uint64_t lengthB) {
  return MultiplyByClmul(ZeroBytesOperator(lengthB, MultiplyByClmul), crcA) ^
         crcB;
}

#endif

}  // namespace

std::uint32_t Crc32::Combine(std::uint32_t crcA, std::uint32_t crcB,
                             std::uint64_t lengthB) {
  // A's register runs on through B's length of zero bytes; the CRC is
  // linear, so B's own CRC (whose start and end are the same 0xFFFFFFFF as
  // the whole's) is then added.
#if ZT8_HAVE_X86_SHA
  if (detail::ClmulInstructionsEnabled()) {
    return CombineByClmul(crcA, crcB, lengthB);
  }
#endif
  return MultiplyModP(ZeroBytesOperator(lengthB, MultiplyModP), crcA) ^ crcB;
}

void Crc32::Update(Bytes bytes) {
  std::uint32_t crc = state_;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
#if ZT8_HAVE_WIDE_CLMUL
  if (n >= 128) {
    const int bits = detail::WideClmulBits();
    const std::size_t folded = n & ~std::size_t{15};
    if (bits == 512 && n >= 256) {
      crc = UpdateByFolding512(crc, p, folded);
    } else if (bits != 0) {
      crc = UpdateByFolding256(crc, p, folded);
    }
    if (bits != 0) {
      ClearWideRegisters();
      p += folded;
      n -= folded;
    }
  }
#endif
#if ZT8_HAVE_X86_SHA
  if (n >= 64 && detail::ClmulInstructionsEnabled()) {
    const std::size_t folded = n & ~std::size_t{15};
    crc = UpdateByFolding(crc, p, folded);
    p += folded;
    n -= folded;
  }
#endif
  state_ = UpdateByTables(crc, p, n);
}

}  // namespace zt8::hash
