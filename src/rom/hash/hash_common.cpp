// The block buffering of MD5, SHA-1 and SHA-256, and the question whether
// the CPU has SHA instructions.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "rom/hash/hash.h"
#include "rom/hash/hash_internal.h"

#if ZT8_HAVE_X86_SHA
#include <cpuid.h>
#endif
#if ZT8_HAVE_WIDE_CLMUL
#include <immintrin.h>
#endif

namespace zt8::hash {
namespace {

std::atomic<bool> shaAllowed{true};
std::atomic<bool> clmulAllowed{true};
std::atomic<int> clmulBitsAllowed{512};

bool CpuHasShaInstructions() {
#if ZT8_HAVE_X86_SHA
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  const bool ssse3 = (ecx >> 9 & 1) != 0;
  const bool sse41 = (ecx >> 19 & 1) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  const bool sha = (ebx >> 29 & 1) != 0;
  return ssse3 && sse41 && sha;
#else
  return false;
#endif
}

bool CpuHasClmulInstructions() {
#if ZT8_HAVE_X86_SHA
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  const bool pclmul = (ecx >> 1 & 1) != 0;
  const bool sse41 = (ecx >> 19 & 1) != 0;
  return pclmul && sse41;
#else
  return false;
#endif
}

#if ZT8_HAVE_WIDE_CLMUL
// The register state the system saves and restores for each thread.
__attribute__((target("xsave"))) std::uint64_t SavedRegisterState() {
  return _xgetbv(0);
}
#endif

// The widest registers beyond 128 bits the CPU folds on: 512, 256 or 0.
int CpuWideClmulBits() {
#if ZT8_HAVE_WIDE_CLMUL
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  const bool osxsave = (ecx >> 27 & 1) != 0;
  if (!osxsave || __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
    return 0;
  }
  const bool avx2 = (ebx >> 5 & 1) != 0;
  const bool avx512f = (ebx >> 16 & 1) != 0;
  const bool vpclmulqdq = (ecx >> 10 & 1) != 0;
  const std::uint64_t kept = SavedRegisterState();
  // SSE and AVX; then the mask registers and both halves of the 512-bit
  // ones too.
  constexpr std::uint64_t avxState = 0x06;
  constexpr std::uint64_t avx512State = 0xE6;
  if (!vpclmulqdq || !avx2 || (kept & avxState) != avxState) return 0;
  return avx512f && (kept & avx512State) == avx512State ? 512 : 256;
#else
  return 0;
#endif
}

}  // namespace

namespace detail {

bool ShaInstructionsEnabled() {
  static const bool available = CpuHasShaInstructions();
  return available && shaAllowed.load(std::memory_order_relaxed);
}

bool ClmulInstructionsEnabled() {
  static const bool available = CpuHasClmulInstructions();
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
  pending_[pendingSize_++] = 0x80;
  if (pendingSize_ > BlockSize - 8) {
    std::memset(pending_.data() + pendingSize_, 0, BlockSize - pendingSize_);
    compress(state, pending_.data(), 1);
    pendingSize_ = 0;
  }
  std::memset(pending_.data() + pendingSize_, 0, BlockSize - 8 - pendingSize_);
  for (int i = 0; i < 8; ++i) {
    const int shift = bigEndianLength ? 8 * (7 - i) : 8 * i;
    pending_[BlockSize - 8 + i] = static_cast<std::uint8_t>(bits >> shift);
  }
  compress(state, pending_.data(), 1);
  pendingSize_ = 0;
}

}  // namespace zt8::hash
