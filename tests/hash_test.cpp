// The four digests against the published test vectors (RFC 1321 for MD5,
// the FIPS 180 examples for SHA-1 and SHA-256, the CRC-32 check value), on
// the CPU's SHA instructions and on the portable code, fed whole and in
// pieces, and computed at once on threads while the bytes arrive.
#include "rom/hash/hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rom/hash/parallel_digests.h"

namespace zt8::hash {
namespace {

template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& digest) {
  std::string text;
  char pair[3];
  for (const std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::string Hex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc);
  return text;
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

Bytes BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The digests of `bytes`, fed in pieces of `piece` bytes (0: in one call).
Digests DigestsOf(Bytes bytes, std::size_t piece = 0) {
  DigestSet set;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const Bytes part = bytes.subspan(at, std::min(piece, bytes.size() - at));
    set.crc32.Update(part);
    set.md5.Update(part);
    set.sha1.Update(part);
    set.sha256.Update(part);
  }
  return set.Final();
}

std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// Both ways on a machine with SHA instructions; the portable way alone on
// one without.
class BothWays : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !UsesShaInstructions()) {
      GTEST_SKIP() << "this CPU has no SHA instructions";
    }
    AllowShaInstructions(GetParam());
  }
  void TearDown() override { AllowShaInstructions(true); }
};

INSTANTIATE_TEST_SUITE_P(Hash, BothWays, ::testing::Values(true, false),
                         [](const auto& info) {
                           return info.param ? "ShaInstructions" : "Portable";
                         });

TEST_P(BothWays, PublishedVectors) {
  // Empty strings are values no published table gives for that digest.
  const struct {
    std::string message;
    const char* crc32;
    const char* md5;
    const char* sha1;
    const char* sha256;
  } cases[] = {
      {"", "00000000", "d41d8cd98f00b204e9800998ecf8427e",
       "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"a", "", "0cc175b9c0f1b6a831c399e269772661", "", ""},
      {"abc", "", "900150983cd24fb0d6963f7d28e17f72",
       "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"message digest", "", "f96b697d7cb7938d525a2f31aaf161d0", "", ""},
      {"abcdefghijklmnopqrstuvwxyz", "", "c3fcd3d76192e4007dfb496cca67e13b", "",
       ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "",
       "d174ab98d277d9f5a5611c2c9f419d9f", "", ""},
      {Repeat("1234567890", 8), "", "57edf4a22be3c955ac49da2e2107b67a", "", ""},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "", "",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"123456789", "cbf43926", "", "", ""},
      {Repeat("a", 1000000), "", "7707d6ae4e027c70eea2a935c2296f21",
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20) + " (" +
                 std::to_string(c.message.size()) + " bytes)");
    const Digests d = DigestsOf(BytesOf(c.message));
    const auto check = [](const std::string& got, const char* published) {
      if (*published != '\0') {
        EXPECT_EQ(got, published);
      }
    };
    check(Hex(d.crc32), c.crc32);
    check(Hex(d.md5), c.md5);
    check(Hex(d.sha1), c.sha1);
    check(Hex(d.sha256), c.sha256);
  }
}

TEST_P(BothWays, PiecesGiveTheDigestsOfTheWhole) {
  // Pieces that end inside a block, on its end and past it, and the
  // padding's edge cases (55, 56 and 64 bytes left over).
  const std::vector<std::uint8_t> bytes = Noise(1000, 7);
  for (const std::size_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
    const Bytes whole(bytes.data(), size);
    const Digests expected = DigestsOf(whole);
    for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u, 200u}) {
      SCOPED_TRACE(std::to_string(size) + " bytes in pieces of " +
                   std::to_string(piece));
      EXPECT_EQ(DigestsOf(whole, piece), expected);
    }
  }
}

// The CRC-32 of two parts put together, from each part's: the check value
// of "123456789" split anywhere, and long random parts against one pass.
TEST(Hash, Crc32OfPartsCombinesIntoTheWhole) {
  const auto crcOf = [](std::string_view text) {
    Crc32 crc;
    crc.Update(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return crc.Final();
  };
  const std::string_view check = "123456789";
  for (std::size_t cut = 0; cut <= check.size(); ++cut) {
    EXPECT_EQ(Crc32::Combine(crcOf(check.substr(0, cut)),
                             crcOf(check.substr(cut)), check.size() - cut),
              0xCBF43926u)
        << cut;
  }
  std::string whole(3 * 1024 * 1024 + 5, '\0');
  std::uint32_t x = 1;
  for (char& c : whole) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  const std::string_view view = whole;
  for (const std::size_t cut : {std::size_t{1}, std::size_t{65536},
                                whole.size() / 2, whole.size() - 3}) {
    EXPECT_EQ(Crc32::Combine(crcOf(view.substr(0, cut)),
                             crcOf(view.substr(cut)), whole.size() - cut),
              crcOf(view))
        << cut;
  }
}

TEST(Hash, ShaInstructionsAgreeWithThePortableCode) {
  if (!UsesShaInstructions()) GTEST_SKIP() << "no SHA instructions here";
  const std::vector<std::uint8_t> bytes = Noise(4096 + 300, 11);
  for (std::size_t size = 0; size <= 300; ++size) {
    const Bytes part(bytes.data(), 4096 + size);
    const Digests fast = DigestsOf(part);
    AllowShaInstructions(false);
    const Digests portable = DigestsOf(part);
    AllowShaInstructions(true);
    ASSERT_EQ(fast, portable) << part.size() << " bytes";
  }
}

// The CRC-32 on the carry-less multiply against the tables: combining
// random registers over random lengths, and folding every length up to a
// few folds and some long ones, from every alignment, after a first piece
// that leaves the register anything but its start; on each width of
// register the CPU folds on.
TEST(Hash, Crc32OnTheCarryLessMultiplyAgreesWithTheTables) {
  if (!UsesClmulInstructions()) GTEST_SKIP() << "no carry-less multiply here";
  const std::vector<std::uint8_t> bytes = Noise(70000, 5);
  const auto crcOf = [&bytes](std::size_t from, std::size_t size) {
    Crc32 crc;
    crc.Update(Bytes(bytes.data(), 3));
    crc.Update(Bytes(bytes.data() + from, size));
    return crc.Final();
  };
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 300; ++size) sizes.push_back(size);
  for (const std::size_t size :
       {511u, 512u, 527u, 1023u, 4096u, 65536u, 65536u + 63u}) {
    sizes.push_back(size);
  }
  // Combining, which multiplies on it too.
  std::uint32_t x = 1;
  for (int i = 0; i < 2000; ++i) {
    x = x * 1103515245u + 12345u;
    const std::uint32_t a = x ^ 0x9E3779B9u * static_cast<std::uint32_t>(i);
    const std::uint64_t length = std::uint64_t{x} << (i % 32) >> 16;
    const std::uint32_t fast = Crc32::Combine(a, x, length);
    AllowClmulInstructions(false);
    const std::uint32_t tables = Crc32::Combine(a, x, length);
    AllowClmulInstructions(true);
    ASSERT_EQ(Hex(fast), Hex(tables)) << a << " after " << length;
  }
  const int widest = ClmulFoldBits();
  for (std::size_t from = 0; from < 16; ++from) {
    for (const std::size_t size : sizes) {
      AllowClmulInstructions(false);
      const std::uint32_t tables = crcOf(from, size);
      AllowClmulInstructions(true);
      for (int bits = 128; bits <= widest; bits *= 2) {
        LimitClmulFoldBits(bits);
        const std::uint32_t folded = crcOf(from, size);
        LimitClmulFoldBits(512);
        ASSERT_EQ(Hex(folded), Hex(tables))
            << size << " bytes from " << from << " on " << bits
            << "-bit registers";
      }
    }
  }
}

TEST(ParallelDigests, BytesArrivingInPiecesGiveTheDigestsOfTheWhole) {
  // Two runs in one buffer, as a file and the image behind its copier
  // header are; the bytes arrive in uneven steps.
  std::vector<std::uint8_t> buffer = Noise(300000, 3);
  const std::vector<std::uint8_t> source = buffer;
  const Bytes file(buffer.data(), buffer.size());
  const Bytes image = file.subspan(512);
  DigestSet fileSet, imageSet;
  const DigestJob jobs[] = {{&fileSet, file}, {&imageSet, image}};
  std::fill(buffer.begin(), buffer.end(), 0);
  ParallelDigests digests(jobs, buffer.data());
  for (std::size_t at = 0; at < buffer.size();) {
    const std::size_t step =
        std::min<std::size_t>(buffer.size() - at, 1 + at % 70001);
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(at), step,
                buffer.begin() + static_cast<std::ptrdiff_t>(at));
    at += step;
    digests.Arrived(buffer.data() + at);
  }
  digests.Wait();
  EXPECT_EQ(fileSet.Final(), DigestsOf(file));
  EXPECT_EQ(imageSet.Final(), DigestsOf(image));
}

TEST(ParallelDigests, StopsWhenTheBytesNeverComeAndEmptyRunsFinish) {
  const std::vector<std::uint8_t> buffer(100000);
  {
    DigestSet set;
    const DigestJob job{&set, Bytes(buffer.data(), buffer.size())};
    ParallelDigests digests({&job, 1}, buffer.data() + 1000);
    // Destroyed without the rest: the threads stop instead of waiting.
  }
  DigestSet empty;
  const DigestJob job{&empty, Bytes()};
  ParallelDigests digests({&job, 1}, nullptr);
  digests.Wait();
  EXPECT_EQ(empty.Final(), DigestsOf(Bytes()));
}

TEST(ParallelDigests, AJobComputesOnlyTheDigestsItNames) {
  const std::vector<std::uint8_t> buffer = Noise(70000, 5);
  const Bytes bytes(buffer.data(), buffer.size());
  const Digests all = DigestsOf(bytes);
  for (const unsigned which :
       {unsigned{Sha1Digest}, unsigned{Crc32Digest | Sha256Digest}, 0u}) {
    DigestSet set;
    const DigestJob job{&set, bytes, which};
    ParallelDigests digests({&job, 1}, nullptr);
    digests.Wait();
    Digests want;
    if (which & Crc32Digest) want.crc32 = all.crc32;
    if (which & Sha1Digest) want.sha1 = all.sha1;
    if (which & Sha256Digest) want.sha256 = all.sha256;
    EXPECT_EQ(set.Final(which), want) << which;
  }
}

// A stream read into the reused buffers, on threads and on the caller's
// own: as many pieces as there are buffers and around that (the first use
// of each buffer, and their reuse), the last one short, with one digest and
// all four; and a stream given up before its end.
TEST(StreamDigests, PiecesThroughTheReusedBuffersGiveTheDigestsOfTheWhole) {
  constexpr std::size_t Piece = 64 * 1024;
  constexpr std::size_t Buffers = StreamDigests::BufferCount;
  for (const bool onThreads : {true, false}) {
    for (const unsigned which : {unsigned{Sha1Digest}, unsigned{AllDigests}}) {
      for (const std::size_t pieces :
           {std::size_t{0}, std::size_t{1}, Buffers - 1, Buffers, Buffers + 1,
            3 * Buffers + 2}) {
        SCOPED_TRACE(testing::Message()
                     << "threads " << onThreads << ", digests " << which << ", "
                     << pieces << " pieces");
        const std::size_t size = pieces == 0 ? 0 : pieces * Piece - 100;
        const std::vector<std::uint8_t> source = Noise(size, 7);
        DigestSet set;
        StreamDigests stream(set, which, Piece, onThreads);
        for (std::size_t at = 0; at < size; at += Piece) {
          const std::span<std::uint8_t> buffer = stream.Next();
          ASSERT_EQ(buffer.size(), Piece);
          const std::size_t count = std::min(Piece, size - at);
          std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(at), count,
                      buffer.begin());
          stream.Arrived(count);
        }
        stream.Finish();
        const Digests all = DigestsOf(Bytes(source.data(), source.size()));
        Digests want;
        if (which & Crc32Digest) want.crc32 = all.crc32;
        if (which & Md5Digest) want.md5 = all.md5;
        if (which & Sha1Digest) want.sha1 = all.sha1;
        if (which & Sha256Digest) want.sha256 = all.sha256;
        EXPECT_EQ(set.Final(which), want);
      }
    }
  }
  // Given up after a few pieces, without Finish: the threads stop.
  DigestSet set;
  StreamDigests stream(set, AllDigests, Piece);
  for (std::size_t i = 0; i < Buffers + 1; ++i) {
    std::fill_n(stream.Next().begin(), Piece, std::uint8_t{1});
    stream.Arrived(Piece);
  }
}

}  // namespace
}  // namespace zt8::hash
