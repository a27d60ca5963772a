/*
 * Writes a double in %g form by exact integer arithmetic. The value's odd significand and binary
 * exponent become a big integer times a power of ten. Its full decimal digits are rounded to the
 * precision, ties to even, then laid out in fixed or exponent form as %g chooses.
 */
#include "decimal/general_notation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "decimal/big_number.h"

namespace tirvo {

std::string_view exact_general(number_digits& digits, double value, int precision) {
  char* out = digits.data();
  if (std::signbit(value)) *out++ = '-';
  const auto view = [&] {
    return std::string_view(digits.data(), static_cast<std::size_t>(out - digits.data()));
  };
  const double magnitude = std::fabs(value);
  if (std::isnan(value) || std::isinf(value)) {
    for (const char c : std::string_view(std::isnan(value) ? "nan" : "inf")) *out++ = c;
    return view();
  }
  if (magnitude == 0) {
    *out++ = '0';
    return view();
  }
  precision = std::clamp(precision, least_precision, greatest_precision);

  // magnitude = significand * 2^exponent exactly, then = whole * 10^-scale.
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);
  // frexp gives a fraction in [0.5, 1), so times 2^53 it is a whole significand.
  auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int exponent = binary_exponent - 53;
  // An odd significand: the exponent is then at least -1074, and the exact decimal at most 767
  // digits long.
  for (; significand % 2 == 0; significand /= 2) ++exponent;
  big_number whole(significand);
  int scale = 0;
  if (exponent >= 0) {
    // A 32-bit factor holds at most 2^31, so powers of two go in 31 bits at a time.
    for (int left = exponent; left > 0; left -= std::min(left, 31)) {
      whole.multiply(std::uint32_t{1} << std::min(left, 31));
    }
  } else {
    // Since 2^-n = 5^n / 10^n: for 0.5, significand 1 and exponent -1 give whole 5 and scale 1.
    whole.multiply_by_power(5, -exponent);
    scale = -exponent;
  }
  std::array<char, big_number::decimal_capacity> exact;
  const int length = whole.decimal_digits(exact.data());
  // The first digit's power of ten: for 0.5, length 1 and scale 1 give -1.
  int decimal_exponent = length - 1 - scale;

  // Rounded to `precision` digits, a tie to the even digit.
  std::array<char, 18> kept;
  std::fill(kept.begin(), kept.end(), '0');
  std::copy_n(exact.data(), std::min(length, precision), kept.data());
  if (length > precision) {
    const char next = exact[static_cast<std::size_t>(precision)];
    const bool beyond = std::any_of(exact.data() + precision + 1, exact.data() + length,
                                    [](char c) { return c != '0'; });
    const bool odd = (kept[static_cast<std::size_t>(precision - 1)] - '0') % 2 == 1;
    // Any non-zero digit past a 5 makes it more than half; an exact half rounds up only from an
    // odd digit.
    if (next > '5' || (next == '5' && (beyond || odd))) {
      int at = precision - 1;
      while (at >= 0 && kept[static_cast<std::size_t>(at)] == '9')
        kept[static_cast<std::size_t>(at--)] = '0';
      if (at >= 0) {
        ++kept[static_cast<std::size_t>(at)];
      } else {
        // All nines rolled over, as 9.99 to 10.0 at three digits: the digits read 100 and the
        // exponent grows by one.
        kept[0] = '1';
        ++decimal_exponent;
      }
    }
  }

  int last = precision;  // trailing zeros are not written
  // Fixed notation for exponents from -4 up to one below the precision.
  if (decimal_exponent < precision && decimal_exponent >= -4) {
    const int whole_digits = std::max(decimal_exponent + 1, 0);
    while (last > whole_digits && kept[static_cast<std::size_t>(last - 1)] == '0') --last;
    if (decimal_exponent < 0) {
      *out++ = '0';
    } else {
      out = std::copy_n(kept.data(), whole_digits, out);
    }
    if (last > whole_digits) {
      *out++ = '.';
      // Zeros between the point and the first digit: for 0.0012, exponent -3 gives two.
      for (int z = decimal_exponent + 1; z < 0; ++z) *out++ = '0';
      out = std::copy(kept.data() + whole_digits, kept.data() + last, out);
    }
  } else {
    while (last > 1 && kept[static_cast<std::size_t>(last - 1)] == '0') --last;
    *out++ = kept[0];
    if (last > 1) {
      *out++ = '.';
      out = std::copy(kept.data() + 1, kept.data() + last, out);
    }
    *out++ = 'e';
    *out++ = decimal_exponent < 0 ? '-' : '+';
    int power = std::abs(decimal_exponent);
    // At least two exponent digits, three from 100 on, as in e-05 or e+308.
    if (power >= 100) *out++ = static_cast<char>('0' + power / 100);
    *out++ = static_cast<char>('0' + power / 10 % 10);
    *out++ = static_cast<char>('0' + power % 10);
  }
  return view();
}

}  // namespace tirvo
