// The block buffering of MD5, SHA-1 and SHA-256, and the question whether
// the CPU has SHA instructions.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

#if ZT8_HAVE_X86_SHA
#include <cpuid.h>
#include <immintrin.h>
// The C library has asked the CPU already, at start-up: its answers cost
// nothing, where each question asked again costs microseconds on a
// virtual machine (the hypervisor answers it). Its header is C that Clang
// does not take as C++ (_Bool); there the CPU is asked.
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define ZT8_CPU_FEATURES_FROM_LIBC 1
#endif
#endif

namespace zt8::hash {
namespace {

std::atomic<bool> shaAllowed{true};
std::atomic<bool> clmulAllowed{true};
std::atomic<int> clmulBitsAllowed{512};

// What the CPU has that the hashes use, each also usable: the system
// keeps the registers it needs.
struct CpuFeatures {
  bool ssse3 = false;
  bool sse41 = false;
  bool sha = false;
  bool pclmul = false;
  bool avx2 = false;
  bool avx512f = false;
  bool vpclmulqdq = false;
};

#if ZT8_HAVE_X86_SHA && !defined(ZT8_CPU_FEATURES_FROM_LIBC)
// The register state the system saves and restores for each thread.
__attribute__((target("xsave"))) std::uint64_t SavedRegisterState() {
  return _xgetbv(0);
}
#endif

CpuFeatures AskCpu() {
  CpuFeatures cpu;
#if defined(ZT8_CPU_FEATURES_FROM_LIBC)
  cpu.ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
  cpu.sse41 = CPU_FEATURE_ACTIVE(SSE4_1);
  cpu.sha = CPU_FEATURE_ACTIVE(SHA);
  cpu.pclmul = CPU_FEATURE_ACTIVE(PCLMULQDQ);
  cpu.avx2 = CPU_FEATURE_ACTIVE(AVX2);
  cpu.avx512f = CPU_FEATURE_ACTIVE(AVX512F);
  cpu.vpclmulqdq = CPU_FEATURE_ACTIVE(VPCLMULQDQ);
#elif ZT8_HAVE_X86_SHA
  // Three questions: the last leaf, then leaves 1 and 7.
  if (__get_cpuid_max(0, nullptr) < 7) return cpu;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  cpu.ssse3 = (ecx >> 9 & 1) != 0;
  cpu.sse41 = (ecx >> 19 & 1) != 0;
  cpu.pclmul = (ecx >> 1 & 1) != 0;
  const bool osxsave = (ecx >> 27 & 1) != 0;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  cpu.sha = (ebx >> 29 & 1) != 0;
  // SSE and AVX; then the mask registers and both halves of the 512-bit
  // ones too.
  constexpr std::uint64_t avxState = 0x06;
  constexpr std::uint64_t avx512State = 0xE6;
  const std::uint64_t kept = osxsave ? SavedRegisterState() : 0;
  const bool avx = (kept & avxState) == avxState;
  cpu.avx2 = avx && (ebx >> 5 & 1) != 0;
  cpu.vpclmulqdq = avx && (ecx >> 10 & 1) != 0;
  cpu.avx512f = (kept & avx512State) == avx512State && (ebx >> 16 & 1) != 0;
#endif
  return cpu;
}

const CpuFeatures& Cpu() {
  static const CpuFeatures cpu = AskCpu();
  return cpu;
}

// The widest registers beyond 128 bits the CPU folds on: 512, 256 or 0.
int CpuWideClmulBits() {
#if ZT8_HAVE_WIDE_CLMUL
  const CpuFeatures& cpu = Cpu();
  if (!cpu.vpclmulqdq || !cpu.avx2) return 0;
  return cpu.avx512f ? 512 : 256;
#else
  return 0;
#endif
}

}  // namespace

namespace detail {

bool ShaInstructionsEnabled() {
  static const bool available = Cpu().ssse3 && Cpu().sse41 && Cpu().sha;
  return available && shaAllowed.load(std::memory_order_relaxed);
}

bool ClmulInstructionsEnabled() {
  static const bool available = Cpu().pclmul && Cpu().sse41;
  return available && clmulAllowed.load(std::memory_order_relaxed);
}

int WideClmulBits() {
  static const int available = CpuWideClmulBits();
  if (available == 0 || !ClmulInstructionsEnabled()) return 0;
  const int allowed = clmulBitsAllowed.load(std::memory_order_relaxed);
  return allowed >= available ? available : allowed >= 256 ? 256 : 0;
}

}  // namespace detail

bool UsesClmulInstructions() { return detail::ClmulInstructionsEnabled(); }

void AllowClmulInstructions(bool allowed) { clmulAllowed.store(allowed); }

int ClmulFoldBits() {
  if (const int wide = detail::WideClmulBits(); wide != 0) return wide;
  return detail::ClmulInstructionsEnabled() ? 128 : 0;
}

void LimitClmulFoldBits(int bits) { clmulBitsAllowed.store(bits); }

bool UsesShaInstructions() { return detail::ShaInstructionsEnabled(); }

void AllowShaInstructions(bool allowed) { shaAllowed.store(allowed); }

void BlockBuffer::Feed(Bytes bytes, Compress compress, void* state) {
  if (bytes.empty()) return;  // an empty span may hold no pointer at all
  total_ += bytes.size();
  if (pendingSize_ != 0) {
    // With 40 bytes pending and 100 coming in, 24 complete the pending block, 64 are compressed
    // straight from the caller's memory and 12 are kept.
    const std::size_t take = std::min(BlockSize - pendingSize_, bytes.size());
    std::memcpy(pending_.data() + pendingSize_, bytes.data(), take);
    pendingSize_ += take;
    bytes = bytes.subspan(take);
    if (pendingSize_ < BlockSize) return;
    compress(state, pending_.data(), 1);
    pendingSize_ = 0;
  }
  const std::size_t blocks = bytes.size() / BlockSize;
  if (blocks != 0) compress(state, bytes.data(), blocks);
  const std::size_t rest = bytes.size() % BlockSize;
  if (rest != 0) {
    std::memcpy(pending_.data(), bytes.data() + blocks * BlockSize, rest);
    pendingSize_ = rest;
  }
}

void BlockBuffer::Pad(bool bigEndianLength, Compress compress, void* state) {
  const std::uint64_t bits = total_ * 8;
  // Feed leaves at most 63 bytes pending, so the marker byte has room.
  pending_[pendingSize_++] = 0x80;
  // The length needs the last 8 bytes. With 55 bytes pending the marker makes 56 and everything
  // fits in one block; with 56 it makes 57, so this block is filled with zeros and the length goes
  // into another.
  if (pendingSize_ > BlockSize - 8) {
    std::memset(pending_.data() + pendingSize_, 0, BlockSize - pendingSize_);
    compress(state, pending_.data(), 1);
    pendingSize_ = 0;
  }
  std::memset(pending_.data() + pendingSize_, 0, BlockSize - 8 - pendingSize_);
  for (int i = 0; i < 8; ++i) {
    // For a 3-byte message, 24 bits, the value 24 lands in byte 63 when big-endian and in byte 56
    // when little-endian.
    const int shift = bigEndianLength ? 8 * (7 - i) : 8 * i;
    pending_[BlockSize - 8 + i] = static_cast<std::uint8_t>(bits >> shift);
  }
  compress(state, pending_.data(), 1);
  pendingSize_ = 0;
}

}  // namespace zt8::hash
