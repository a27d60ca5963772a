#pragma once

#include <cstdint>

namespace tirvo {

// A fixed sequence of 64-bit numbers, the same on every platform (splitmix64): the tests'
// random cases, the same in every run.
class number_sequence {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_ = 26;
};

}  // namespace tirvo
