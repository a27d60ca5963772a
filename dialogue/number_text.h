#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <version>

// Numbers to and from decimal text, always by the C locale's rules whatever the user's: "." is the
// decimal point and digits are never grouped. Defined here, as the table writes a hundred numbers
// a pass through it.
namespace tirvo {

// Room for any double in general notation at any precision the program writes.
using number_digits = std::array<char, 64>;

#if defined(__cpp_lib_to_chars)

// from_chars and to_chars are defined by the C locale, whatever the user's.

// The double nearest to `text`, a decimal number such as "14.5" or "145e-1"; none when the text
// is not a whole number. Beyond a double's range the result is infinite or zero.
inline std::optional<double> nearest_double(const std::string& text) {
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `value` in general notation (printf's %g) with `precision` significant digits, made in
// `digits`, which the result views; by the library.
inline std::string_view library_general(number_digits& digits, double value, int precision) {
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::general, precision);
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

#else

// Libraries without the floating-point from_chars and to_chars (libc++ before LLVM 20,
// emscripten's) read with strtod and write with snprintf. Both work by the C locale, whose decimal
// point is "."; the program never calls setlocale, so the C locale is the one in force. strtod's
// errno on overflow and underflow is not needed: the value tells.

inline std::optional<double> nearest_double(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

inline std::string_view library_general(number_digits& digits, double value, int precision) {
  const int length = std::snprintf(digits.data(), digits.size(), "%.*g", precision, value);
  return {digits.data(), static_cast<std::size_t>(std::clamp<int>(length, 0, digits.size() - 1))};
}

#endif

// The same text as library_general, worked out here with 64-bit integers for the numbers that the
// listing and the table are made of: at least 1 and below 2^53 in magnitude, whose digits at the
// precision fit in 64 bits with the value's binary fraction. None for any other number. Exact,
// as the library is: the digits are those of the value rounded to `precision` digits, a tie to
// the even digit.
inline std::optional<std::string_view> integer_general(number_digits& digits, double value,
                                                       int precision) {
  constexpr int significand_bits = 53;
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1.0 && magnitude < 0x1p53) || precision < 1 || precision > 17) {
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

// `value` in general notation (printf's %g) with `precision` significant digits, made in
// `digits`, which the result views.
inline std::string_view format_general(number_digits& digits, double value, int precision) {
  if (const std::optional<std::string_view> text = integer_general(digits, value, precision)) {
    return *text;
  }
  return library_general(digits, value, precision);
}

}  // namespace tirvo
