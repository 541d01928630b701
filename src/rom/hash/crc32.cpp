// CRC-32 as zlib, PNG and the ROM databases compute it: the reflected
// polynomial 0xEDB88320, the register starting at and finished with
// 0xFFFFFFFF. Eight bytes go through eight tables a step ("slicing by
// eight"), which costs about one table lookup a byte instead of a lookup
// and a shift chain a byte.
#include <array>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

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
constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
    if ((a & bit) != 0) product ^= b;
    b = (b & 1) != 0 ? b >> 1 ^ Polynomial : b >> 1;
  }
  return product;
}

// powers[k] is x^(8 * 2^k) modulo the polynomial: appending 2^k zero bytes.
constexpr std::array<std::uint32_t, 64> MakePowers() {
  std::array<std::uint32_t, 64> powers{};
  powers[0] = 0x00800000u;  // x^8
  for (std::size_t k = 1; k < powers.size(); ++k) {
    powers[k] = MultiplyModP(powers[k - 1], powers[k - 1]);
  }
  return powers;
}

constexpr std::array<std::uint32_t, 64> Powers = MakePowers();

// x^(8 * bytes) modulo the polynomial: what appending that many zero
// bytes multiplies a register by; one product for each bit of `bytes`.
std::uint32_t ZeroBytesOperator(std::uint64_t bytes) {
  std::uint32_t result = 0x80000000u;  // x^0
  for (std::size_t k = 0; bytes != 0; bytes >>= 1, ++k) {
    if ((bytes & 1) != 0) result = MultiplyModP(result, Powers[k]);
  }
  return result;
}

}  // namespace

std::uint32_t Crc32::Combine(std::uint32_t crcA, std::uint32_t crcB,
                             std::uint64_t lengthB) {
  // A's register runs on through B's length of zero bytes; the CRC is
  // linear, so B's own CRC (whose start and end are the same 0xFFFFFFFF as
  // the whole's) is then added.
  return MultiplyModP(ZeroBytesOperator(lengthB), crcA) ^ crcB;
}

void Crc32::Update(Bytes bytes) {
  std::uint32_t crc = state_;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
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
  state_ = crc;
}

}  // namespace zt8::hash
