#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

// A double in general notation (C's %g conversion) by the C locale's rules, whatever the user's:
// "." is the decimal point and digits are never grouped. Exact, with integers only: the digits are
// those of the value rounded to the precision, a tie to the even digit, on every platform.
namespace tirvo {

// The precisions the writer takes, in significant digits: 17 tell every double from its
// neighbours.
inline constexpr int least_precision = 1;
inline constexpr int greatest_precision = 17;

// Room for any double in general notation at any of those precisions: a sign, 17 digits, a
// point, and "e-324", or three zeros after "0." in fixed notation.
using number_digits = std::array<char, 32>;

// `value` in general notation with `precision` significant digits, made in `digits`, which the
// result views; by big integers. A precision outside the writer's is taken as the nearest within
// it. Infinities and NaNs are written "inf", "-inf" and "nan". (general_notation.cpp)
std::string_view exact_general(number_digits& digits, double value, int precision);

// The same text as exact_general, worked out with 64-bit integers for the numbers that the
// listing and the table are made of: at least 1 and below 2^53 in magnitude, whose digits at the
// precision fit in 64 bits with the value's binary fraction. None for any other number. Exact,
// as the library is: the digits are those of the value rounded to `precision` digits, a tie to
// the even digit.
inline std::optional<std::string_view> integer_general(number_digits& digits, double value,
                                                       int precision) {
  constexpr int significand_bits = 53;
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1.0 && magnitude < 0x1p53) || precision < least_precision ||
      precision > greatest_precision) {
    return std::nullopt;
  }
  // magnitude = significand / 2^shift exactly.
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);  // in [0.5, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, significand_bits));
  const int shift = significand_bits - binary_exponent;  // 0 to 52

  constexpr std::array<std::uint64_t, 20> powers_of_ten = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  // The decimal exponent of the integer part.
  const std::uint64_t integer_part = significand >> shift;
  int exponent = 0;
  while (exponent + 1 < static_cast<int>(powers_of_ten.size()) &&
         integer_part >= powers_of_ten[exponent + 1]) {
    ++exponent;
  }

  // The value times 10^(precision - 1 - exponent), as quotient and remainder of a division by
  // `divisor`; rounded to the nearest integer, a tie to even.
  std::uint64_t dividend = significand;
  std::uint64_t divisor = std::uint64_t{1} << shift;
  const int scale = precision - 1 - exponent;
  if (scale >= 0) {
    const std::uint64_t power = powers_of_ten[scale];
    if (significand > UINT64_MAX / power) return std::nullopt;
    dividend *= power;
  } else {
    // 10^-scale <= 10^exponent <= significand / 2^shift, so the divisor stays below 2^53.
    divisor *= powers_of_ten[-scale];
  }
  std::uint64_t rounded = dividend / divisor;
  const std::uint64_t remainder = dividend % divisor;
  const std::uint64_t rest = divisor - remainder;
  if (remainder > rest || (remainder == rest && rounded % 2 == 1)) ++rounded;
  if (rounded == powers_of_ten[precision]) {  // 9.99 -> 10.0
    rounded = powers_of_ten[precision - 1];
    ++exponent;
  }

  // The precision's digits, the first one leading.
  std::array<char, 20> decimal;
  for (int i = precision - 1; i >= 0; --i) {
    decimal[i] = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  }
  int kept = precision;  // trailing zeros are not written
  char* out = digits.data();
  if (value < 0) *out++ = '-';
  if (exponent < precision) {
    while (kept > exponent + 1 && decimal[kept - 1] == '0') --kept;
    out = std::copy(decimal.data(), decimal.data() + exponent + 1, out);
    if (kept > exponent + 1) {
      *out++ = '.';
      out = std::copy(decimal.data() + exponent + 1, decimal.data() + kept, out);
    }
  } else {
    while (kept > 1 && decimal[kept - 1] == '0') --kept;
    *out++ = decimal[0];
    if (kept > 1) {
      *out++ = '.';
      out = std::copy(decimal.data() + 1, decimal.data() + kept, out);
    }
    *out++ = 'e';
    *out++ = '+';
    *out++ = static_cast<char>('0' + exponent / 10);
    *out++ = static_cast<char>('0' + exponent % 10);
  }
  return std::string_view(digits.data(), static_cast<std::size_t>(out - digits.data()));
}

// `value` in general notation with `precision` significant digits, made in `digits`, which the
// result views: by 64-bit integers where they do, else by big ones. Defined here, as the table
// writes a hundred numbers a pass through it.
inline std::string_view format_general(number_digits& digits, double value, int precision) {
  if (const std::optional<std::string_view> text = integer_general(digits, value, precision)) {
    return *text;
  }
  return exact_general(digits, value, precision);
}

}  // namespace tirvo
