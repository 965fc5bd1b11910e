#include "base/large_buffer.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace corvantis {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the allocator hands out heap memory that other allocations
// share; the advice is kept to buffers that have a mapping of their own.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;

}  // namespace

void reserve_large(std::string& text, std::size_t bytes) {
  if (bytes <= text.capacity()) return;
  text.reserve(bytes);
#ifdef MADV_HUGEPAGE
  if (text.capacity() < kLargeFrom) return;
  // Only whole huge pages inside the buffer: the advice applies to the
  // address range, and its edges may share pages with the allocator's own
  // bookkeeping. Refused advice (no huge pages here) changes nothing.
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + text.capacity()) & ~(kHugePage - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#endif
}

}  // namespace corvantis
