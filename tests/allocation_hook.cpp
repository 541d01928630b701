// The allocation functions of the out-of-memory test: operator new fails
// once, after `allocationsLeft` allocations, as memory running out would.
// In a file of their own, so that no allocation is compiled together with
// them.
#include <cstdlib>
#include <new>

long long allocationsLeft = -1;

void* operator new(std::size_t size) {
  if (allocationsLeft == 0) {
    allocationsLeft = -1;
    throw std::bad_alloc();
  }
  if (allocationsLeft > 0) --allocationsLeft;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
