#pragma once

#include <cstddef>

// The unit tests' allocations go through a replacement of the global operator new, which counts
// the bytes asked for while `counting` is on, so that a test can bound what the code allocates.
namespace tirvo::allocation_count {

extern bool counting;
extern std::size_t bytes;

}  // namespace tirvo::allocation_count
