#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tirvo {

// Of the significant digits of a decimal number, those that can decide which double is nearest
// to it: a point halfway between two doubles has at most 768, so past the first 800 only whether
// any digit is not zero can matter. A reader that keeps no more needs to keep that alone.
inline constexpr std::size_t deciding_digits = 800;

// The double nearest to `digits` x 10^`power`, a tie to the even double; exact, with integers
// only, the same on every platform whatever the locale.
// - `digits`: the digits '0' to '9' and nothing else (no sign, point, exponent or blank), any
//   number of them, leading and trailing zeros included; none is zero.
// - `power`: any value.
// At or beyond the halfway point between the largest double and 2^1024 the result is infinite;
// at or below half the smallest subnormal, 2^-1075, it is zero. The caller decides whether such
// a value is a number it accepts.
double nearest_double(std::string_view digits, std::int64_t power);

}  // namespace tirvo
