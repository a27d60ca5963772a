#include "decimal/nearest_double.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "decimal/big_number.h"

namespace tirvo {
namespace {

// Beyond 10^±400 no double is near: the largest is below 10^309 and half the smallest
// subnormal above 10^-325.
constexpr std::int64_t beyond_range = 400;

constexpr std::uint64_t two_to_53 = std::uint64_t{1} << 53;

}  // namespace

double nearest_double(std::string_view digits, std::int64_t power) {
  // Leading zeros say nothing; trailing ones only raise the power.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0.0;
  digits.remove_prefix(first);
  const std::size_t last = digits.find_last_not_of('0');
  const std::size_t trailing_zeros = digits.size() - 1 - last;
  digits.remove_suffix(trailing_zeros);

  // The power of ten of the first digit, decided before anything is added to `power`, which
  // may be as large as its type holds.
  if (power > beyond_range) return std::numeric_limits<double>::infinity();
  const auto count = static_cast<std::int64_t>(digits.size());
  const auto zeros = static_cast<std::int64_t>(trailing_zeros);
  if (power < -beyond_range - count - zeros) return 0.0;
  const std::int64_t magnitude = power + zeros + count - 1;
  if (magnitude > beyond_range) return std::numeric_limits<double>::infinity();
  if (magnitude < -beyond_range) return 0.0;

  // The deciding digits, and for any non-zero one beyond them a 1 after them, which lies
  // between the same two doubles' halfway points as the whole tail does.
  const std::string_view kept = digits.substr(0, deciding_digits);
  const bool tail = kept.size() < digits.size();  // it has a non-zero digit: the last one
  power = magnitude - static_cast<std::int64_t>(kept.size()) + 1;

  // An integer below 2^53, as a tooth count mostly is, is a double as it stands.
  if (!tail && kept.size() <= 15 && power >= 0 && power <= 15) {
    std::uint64_t whole = 0;
    for (const char c : kept) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    for (std::int64_t p = 0; p < power && whole < two_to_53; ++p) whole *= 10;
    if (whole < two_to_53) return static_cast<double>(whole);
  }

  big_number numerator;
  for (const char c : kept) {
    numerator.multiply(10);
    numerator.add(static_cast<std::uint32_t>(c - '0'));
  }
  if (tail) {
    numerator.multiply(10);
    numerator.add(1);
    --power;
  }

  // value = numerator / denominator; its quotient by 2^shift holds 56 or 57 bits.
  big_number denominator(1);
  if (power >= 0) {
    numerator.multiply_by_power(10, static_cast<int>(power));
  } else {
    denominator.multiply_by_power(10, static_cast<int>(-power));
  }
  const int shift = numerator.bit_length() - denominator.bit_length() - 56;
  if (shift > 0) {
    denominator.shift_left(shift);
  } else {
    numerator.shift_left(-shift);
  }
  std::uint64_t quotient = 0;
  constexpr int top_bit = 58;
  denominator.shift_left(top_bit);
  for (int bit = top_bit; bit >= 0; --bit, denominator.halve()) {
    if (compare(numerator, denominator) >= 0) {
      numerator.subtract(denominator);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  const bool sticky = !numerator.is_zero();

  // value = (quotient + a fraction, `sticky`) * 2^shift, rounded to the double's last place: 53
  // bits, fewer below the normal range.
  int quotient_bits = 0;
  for (std::uint64_t q = quotient; q != 0; q >>= 1) ++quotient_bits;
  const int last_place = std::max(shift + quotient_bits - 53, -1074);
  const int dropped = last_place - shift;  // at least 3
  if (dropped > 62) return 0.0;
  std::uint64_t rounded = quotient >> dropped;
  const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && (sticky || rounded % 2 == 1))) ++rounded;
  return std::ldexp(static_cast<double>(rounded), last_place);
}

}  // namespace tirvo
