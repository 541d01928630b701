// MD5 as RFC 1321 defines it: four rounds of sixteen steps over each 64-byte
// block, the words little-endian. The steps are unrolled at compile time, so
// each one is a handful of instructions on values held in registers.
#include <array>
#include <utility>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

namespace zt8::hash {
namespace {

// floor(|sin(i + 1)| × 2^32), the step constants of RFC 1321.
constexpr std::array<std::uint32_t, 64> K = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A,
    0xA8304613, 0xFD469501, 0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE,
    0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821, 0xF61E2562, 0xC040B340,
    0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8,
    0x676F02D9, 0x8D2A4C8A, 0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C,
    0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70, 0x289B7EC6, 0xEAA127FA,
    0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92,
    0xFFEFF47D, 0x85845DD1, 0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1,
    0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

// The rotation of each step: four a round, repeated four times.
constexpr int Shift(int step) {
  constexpr int shifts[4][4] = {
      {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  return shifts[step / 16][step % 4];
}

// Step I with its round's function and message word; the caller rotates the
// roles of a, b, c and d from step to step.
template <int I>
inline void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c,
                 std::uint32_t d, const std::uint32_t* x) {
  std::uint32_t f = 0;
  int word = 0;
  if constexpr (I < 16) {
    f = d ^ (b & (c ^ d));  // F = (b & c) | (~b & d)
    word = I;
  } else if constexpr (I < 32) {
    f = c ^ (d & (b ^ c));  // G = (b & d) | (c & ~d)
    word = (5 * I + 1) % 16;
  } else if constexpr (I < 48) {
    f = b ^ c ^ d;  // H
    word = (3 * I + 5) % 16;
  } else {
    f = c ^ (b | ~d);  // I
    word = 7 * I % 16;
  }
  a = b + detail::Rotl(a + f + K[I] + x[word], Shift(I));
}

template <int I>
inline void FourSteps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                      std::uint32_t& d, const std::uint32_t* x) {
  Step<I>(a, b, c, d, x);
  Step<I + 1>(d, a, b, c, x);
  Step<I + 2>(c, d, a, b, x);
  Step<I + 3>(b, c, d, a, x);
}

void Compress(void* state, const std::uint8_t* blocks, std::size_t count) {
  auto& h = *static_cast<std::array<std::uint32_t, 4>*>(state);
  std::uint32_t a0 = h[0], b0 = h[1], c0 = h[2], d0 = h[3];
  for (; count != 0; --count, blocks += BlockBuffer::BlockSize) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = detail::LoadLe32(blocks + 4 * i);
    std::uint32_t a = a0, b = b0, c = c0, d = d0;
    [&]<std::size_t... G>(std::index_sequence<G...>) {
      (FourSteps<4 * static_cast<int>(G)>(a, b, c, d, x), ...);
    }
    (std::make_index_sequence<16>{});
    a0 += a;
    b0 += b;
    c0 += c;
    d0 += d;
  }
  h = {a0, b0, c0, d0};
}

}  // namespace

void Md5::Update(Bytes bytes) { buffer_.Feed(bytes, Compress, &state_); }

Md5::Digest Md5::Final() {
  buffer_.Pad(false, Compress, &state_);
  Digest digest{};
  for (std::size_t i = 0; i < state_.size(); ++i) {
    detail::StoreLe32(digest.data() + 4 * i, state_[i]);
  }
  return digest;
}

}  // namespace zt8::hash
