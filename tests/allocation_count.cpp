#include "allocation_count.h"

#include <cstdlib>
#include <new>

// In a file of its own: inlined into a test, the replacement's free() looks to the compiler like
// a mismatch with the operator new it was inlined from.

namespace tirvo::allocation_count {

bool counting = false;
std::size_t bytes = 0;

}  // namespace tirvo::allocation_count

void* operator new(std::size_t size) {
  if (tirvo::allocation_count::counting) tirvo::allocation_count::bytes += size;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
