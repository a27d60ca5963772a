#pragma once

#include <cstdint>
#include <cstring>

namespace tirvo {

static_assert(sizeof(double) == sizeof(std::uint64_t));

// A double's IEEE bit pattern, and the double of a bit pattern (memcpy, which every supported
// library has, where std::bit_cast is not everywhere yet).
inline std::uint64_t bits_of(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double from_bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// A binary floating-point value with a 64-bit significand, the precision of the x87 registers the
// ratios were originally computed in. It is built from integers only, so every platform gets the
// same bits, whatever its long double is. The exponent range is far wider than any operation below
// can reach from double operands, so nothing overflows or underflows before the final rounding to
// a double.
struct extended {
  enum class category : std::uint8_t { zero, finite, infinity, nan };

  category kind = category::zero;
  bool negative = false;
  // A finite value is significand * 2^(exponent - 63). The top bit of the significand is always
  // set, so each finite value has exactly one representation.
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
};

// Exact: every double has a 64-bit-significand counterpart.
extended to_extended(double x);

// dividend / divisor, rounded once to 64 significant bits (nearest, ties to even). The result is
// deliberately not a double: a quotient that goes on into a product was never stored on the x87,
// and rounding it to a double first changes the last bit of about a quarter of the overall ratios
// over ordinary tooth counts.
extended divide(double dividend, double divisor);

// a * b, rounded once to 64 significant bits (nearest, ties to even).
extended multiply(extended a, double b);

// x rounded once to a double (nearest, ties to even), directly to the precision of a subnormal
// result where it has to be one, and to infinity beyond the largest double.
double to_double(extended x);

}  // namespace tirvo
