// SHA-1 as FIPS 180-4 defines it: eighty steps over each 64-byte block, the
// words big-endian. On an x86 CPU with the SHA extensions the blocks go
// through its SHA-1 instructions, four steps an instruction; everywhere else
// through the portable steps below.
#include <array>
#include <utility>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

#if ZT8_HAVE_X86_SHA
#include <immintrin.h>
#endif

namespace zt8::hash {
namespace {

using State = std::array<std::uint32_t, 5>;

// Step I of a block. The caller rotates the roles of the five working
// variables from step to step instead of moving their values; the message
// words are kept sixteen at a time and extended in place.
template <int I>
inline void Step(std::uint32_t a, std::uint32_t& b, std::uint32_t c,
                 std::uint32_t d, std::uint32_t& e, std::uint32_t* w) {
  if constexpr (I >= 16) {
    w[I % 16] = detail::Rotl(
        w[(I + 13) % 16] ^ w[(I + 8) % 16] ^ w[(I + 2) % 16] ^ w[I % 16], 1);
  }
  std::uint32_t f = 0, k = 0;
  if constexpr (I < 20) {
    f = d ^ (b & (c ^ d));
    k = 0x5A827999;
  } else if constexpr (I < 40) {
    f = b ^ c ^ d;
    k = 0x6ED9EBA1;
  } else if constexpr (I < 60) {
    f = (b & c) | (d & (b | c));
    k = 0x8F1BBCDC;
  } else {
    f = b ^ c ^ d;
    k = 0xCA62C1D6;
  }
  e += detail::Rotl(a, 5) + f + k + w[I % 16];
  b = detail::Rotl(b, 30);
}

template <int I>
inline void FiveSteps(std::uint32_t (&v)[5], std::uint32_t* w) {
  Step<I>(v[0], v[1], v[2], v[3], v[4], w);
  Step<I + 1>(v[4], v[0], v[1], v[2], v[3], w);
  Step<I + 2>(v[3], v[4], v[0], v[1], v[2], w);
  Step<I + 3>(v[2], v[3], v[4], v[0], v[1], w);
  Step<I + 4>(v[1], v[2], v[3], v[4], v[0], w);
}

void CompressPortable(State& h, const std::uint8_t* blocks, std::size_t count) {
  for (; count != 0; --count, blocks += BlockBuffer::BlockSize) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = detail::LoadBe32(blocks + 4 * i);
    std::uint32_t v[5] = {h[0], h[1], h[2], h[3], h[4]};
    [&]<std::size_t... G>(std::index_sequence<G...>) {
      (FiveSteps<5 * static_cast<int>(G)>(v, w), ...);
    }
    (std::make_index_sequence<16>{});
    for (int i = 0; i < 5; ++i) h[static_cast<std::size_t>(i)] += v[i];
  }
}

#if ZT8_HAVE_X86_SHA

// Four steps of a block: G is the group (steps 4G .. 4G+3). m[G % 4] holds
// the group's message words; the groups from 4 on compute theirs from the
// four before. `e` carries the value of E into the group (for the first
// group, E itself), `last` the state before the group's four steps.
template <int G>
ZT8_SHA_TARGET inline void Sha1Group(__m128i (&m)[4], __m128i& abcd, __m128i& e,
                                     __m128i& last, const std::uint8_t* block,
                                     __m128i order) {
  if constexpr (G < 4) {
    m[G] = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)),
        order);
  } else {
    m[G % 4] = _mm_sha1msg2_epu32(
        _mm_xor_si128(_mm_sha1msg1_epu32(m[G % 4], m[(G + 1) % 4]),
                      m[(G + 2) % 4]),
        m[(G + 3) % 4]);
  }
  __m128i input;
  if constexpr (G == 0) {
    input = _mm_add_epi32(e, m[0]);
  } else {
    input = _mm_sha1nexte_epu32(last, m[G % 4]);
  }
  last = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, input, G / 5);
}

template <std::size_t... G>
ZT8_SHA_TARGET inline void Sha1Block(__m128i (&m)[4], __m128i& abcd, __m128i& e,
                                     __m128i& last, const std::uint8_t* block,
                                     __m128i order, std::index_sequence<G...>) {
  (Sha1Group<static_cast<int>(G)>(m, abcd, e, last, block, order), ...);
}

ZT8_SHA_TARGET void CompressSha(State& h, const std::uint8_t* blocks,
                                std::size_t count) {
  // The instructions keep A, B, C, D in one register, A in the top lane.
  __m128i abcd = _mm_shuffle_epi32(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data())), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
  // The block's big-endian words, the first in the top lane.
  const __m128i order =
      _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  for (; count != 0; --count, blocks += BlockBuffer::BlockSize) {
    const __m128i abcdBefore = abcd;
    const __m128i eBefore = e;
    __m128i m[4];
    __m128i last = abcd;
    Sha1Block(m, abcd, e, last, blocks, order, std::make_index_sequence<20>{});
    e = _mm_sha1nexte_epu32(last, eBefore);
    abcd = _mm_add_epi32(abcd, abcdBefore);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data()),
                   _mm_shuffle_epi32(abcd, 0x1B));
  h[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

#endif

void Compress(void* state, const std::uint8_t* blocks, std::size_t count) {
  State& h = *static_cast<State*>(state);
#if ZT8_HAVE_X86_SHA
  if (detail::ShaInstructionsEnabled()) {
    CompressSha(h, blocks, count);
    return;
  }
#endif
  CompressPortable(h, blocks, count);
}

}  // namespace

void Sha1::Update(Bytes bytes) { buffer_.Feed(bytes, Compress, &state_); }

Sha1::Digest Sha1::Final() {
  buffer_.Pad(true, Compress, &state_);
  return detail::BigEndianDigest(state_);
}

}  // namespace zt8::hash
