// SHA-256 as FIPS 180-4 defines it: sixty-four steps over each 64-byte
// block, the words big-endian. On an x86 CPU with the SHA extensions the
// blocks go through its SHA-256 instructions, two steps an instruction;
// everywhere else through the portable steps below.
#include <array>
#include <utility>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

#if ZT8_HAVE_X86_SHA
#include <immintrin.h>
#endif

namespace zt8::hash {
namespace {

using State = std::array<std::uint32_t, 8>;

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
alignas(16) constexpr std::array<std::uint32_t, 64> K = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1,
    0x923F82A4, 0xAB1C5ED5, 0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3,
    0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174, 0xE49B69C1, 0xEFBE4786,
    0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147,
    0x06CA6351, 0x14292967, 0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13,
    0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85, 0xA2BFE8A1, 0xA81A664B,
    0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A,
    0x5B9CCA4F, 0x682E6FF3, 0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208,
    0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2};

// Step I of a block. The caller rotates the roles of the eight working
// variables from step to step instead of moving their values; the message
// words are kept sixteen at a time and extended in place.
template <int I>
inline void Step(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                 std::uint32_t& d, std::uint32_t e, std::uint32_t f,
                 std::uint32_t g, std::uint32_t& h, std::uint32_t* w) {
  using detail::Rotr;
  if constexpr (I >= 16) {
    const std::uint32_t w15 = w[(I + 1) % 16], w2 = w[(I + 14) % 16];
    w[I % 16] += (Rotr(w15, 7) ^ Rotr(w15, 18) ^ w15 >> 3) + w[(I + 9) % 16] +
                 (Rotr(w2, 17) ^ Rotr(w2, 19) ^ w2 >> 10);
  }
  const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) +
                           (g ^ (e & (f ^ g))) + K[I] + w[I % 16];
  d += t1;
  h = t1 + (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) | (c & (a | b)));
}

template <int I>
inline void EightSteps(std::uint32_t (&v)[8], std::uint32_t* w) {
  Step<I>(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], w);
  Step<I + 1>(v[7], v[0], v[1], v[2], v[3], v[4], v[5], v[6], w);
  Step<I + 2>(v[6], v[7], v[0], v[1], v[2], v[3], v[4], v[5], w);
  Step<I + 3>(v[5], v[6], v[7], v[0], v[1], v[2], v[3], v[4], w);
  Step<I + 4>(v[4], v[5], v[6], v[7], v[0], v[1], v[2], v[3], w);
  Step<I + 5>(v[3], v[4], v[5], v[6], v[7], v[0], v[1], v[2], w);
  Step<I + 6>(v[2], v[3], v[4], v[5], v[6], v[7], v[0], v[1], w);
  Step<I + 7>(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[0], w);
}

void CompressPortable(State& h, const std::uint8_t* blocks, std::size_t count) {
  for (; count != 0; --count, blocks += BlockBuffer::BlockSize) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = detail::LoadBe32(blocks + 4 * i);
    std::uint32_t v[8] = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]};
    [&]<std::size_t... G>(std::index_sequence<G...>) {
      (EightSteps<8 * static_cast<int>(G)>(v, w), ...);
    }
    (std::make_index_sequence<8>{});
    for (int i = 0; i < 8; ++i) h[static_cast<std::size_t>(i)] += v[i];
  }
}

#if ZT8_HAVE_X86_SHA

// Four steps of a block: G is the group (steps 4G .. 4G+3). m[G % 4] holds
// the group's message words; the groups from 4 on compute theirs from the
// four before. The instructions keep the state as ABEF and CDGH.
template <int G>
ZT8_SHA_TARGET inline void Sha256Group(__m128i (&m)[4], __m128i& abef,
                                       __m128i& cdgh, const std::uint8_t* block,
                                       __m128i order) {
  if constexpr (G < 4) {
    m[G] = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)),
        order);
  } else {
    const __m128i partial =
        _mm_add_epi32(_mm_sha256msg1_epu32(m[G % 4], m[(G + 1) % 4]),
                      _mm_alignr_epi8(m[(G + 3) % 4], m[(G + 2) % 4], 4));
    m[G % 4] = _mm_sha256msg2_epu32(partial, m[(G + 3) % 4]);
  }
  __m128i words = _mm_add_epi32(
      m[G % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(K.data()) + G));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
  words = _mm_shuffle_epi32(words, 0x0E);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
}

template <std::size_t... G>
ZT8_SHA_TARGET inline void Sha256Block(__m128i (&m)[4], __m128i& abef,
                                       __m128i& cdgh, const std::uint8_t* block,
                                       __m128i order,
                                       std::index_sequence<G...>) {
  (Sha256Group<static_cast<int>(G)>(m, abef, cdgh, block, order), ...);
}

ZT8_SHA_TARGET void CompressSha(State& h, const std::uint8_t* blocks,
                                std::size_t count) {
  const __m128i dcba =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data()));
  const __m128i hgfe =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data() + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  // Each 32-bit word of the block byte-swapped in place.
  const __m128i order =
      _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
  for (; count != 0; --count, blocks += BlockBuffer::BlockSize) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i m[4];
    Sha256Block(m, abef, cdgh, blocks, order, std::make_index_sequence<16>{});
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data()),
                   _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data() + 4),
                   _mm_alignr_epi8(dchg, feba, 8));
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

void Sha256::Update(Bytes bytes) { buffer_.Feed(bytes, Compress, &state_); }

Sha256::Digest Sha256::Final() {
  buffer_.Pad(true, Compress, &state_);
  return detail::BigEndianDigest(state_);
}

}  // namespace zt8::hash
