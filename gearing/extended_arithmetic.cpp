#include "gearing/extended_arithmetic.h"

#include <bit>
#include <cstdint>

namespace tirvo {
namespace {

using category = extended::category;

constexpr int double_fraction_bits = 52;
constexpr int double_exponent_bias = 1023;
constexpr int double_min_exponent = -1022;  // of the smallest normal double
constexpr int double_max_exponent = 1023;
constexpr std::uint64_t double_sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t double_fraction_mask = (std::uint64_t{1} << double_fraction_bits) - 1;
constexpr std::uint64_t double_infinity_bits = std::uint64_t{0x7FF} << double_fraction_bits;
constexpr std::uint64_t double_quiet_nan_bits = std::uint64_t{0x7FF8} << 48;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
// A double significand sits in the top 53 of the 64 bits, leaving this many zeros below it.
constexpr int unused_low_bits = 63 - double_fraction_bits;

constexpr extended special(category kind, bool negative) { return {kind, negative, 0, 0}; }
constexpr extended nan() { return special(category::nan, false); }

// Rounds a 64-bit significand to nearest, ties to even, given the first dropped bit and whether
// anything below it was non-zero. Dropping the sticky part would turn values just above a
// halfway point into ties, which then round to even, the wrong way half of the time.
extended round_significand(bool negative, std::int32_t exponent, std::uint64_t significand,
                           bool round_bit, bool sticky) {
  if (round_bit && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // all ones carried into the next power of two
      significand = top_bit;
      ++exponent;
    }
  }
  return {category::finite, negative, exponent, significand};
}

struct product128 {
  std::uint64_t high;
  std::uint64_t low;
};

// Full 128-bit product from 32-bit halves, because not every compiler has a 128-bit integer.
product128 multiply_wide(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t half_mask = 0xFFFF'FFFF;
  const std::uint64_t a_low = a & half_mask;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & half_mask;
  const std::uint64_t b_high = b >> 32;

  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t high_high = a_high * b_high;

  // At most three 32-bit quantities, so this cannot overflow.
  const std::uint64_t middle = (low_low >> 32) + (low_high & half_mask) + (high_low & half_mask);
  return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & half_mask)};
}

}  // namespace

extended to_extended(double x) {
  const auto bits = bits_of(x);
  const bool negative = (bits & double_sign_bit) != 0;
  const auto biased_exponent = static_cast<std::int32_t>((bits >> double_fraction_bits) & 0x7FF);
  const std::uint64_t fraction = bits & double_fraction_mask;

  if (biased_exponent == 0x7FF) {
    return fraction == 0 ? special(category::infinity, negative) : nan();
  }
  if (biased_exponent == 0) {
    if (fraction == 0) return special(category::zero, negative);
    // A subnormal is fraction * 2^-1074, which is (fraction << shift) * 2^(-1011 - shift - 63).
    // Normalising it loses nothing, as the exponent here is not limited the way a double's is.
    const int shift = std::countl_zero(fraction);
    return {category::finite, negative, -1011 - shift, fraction << shift};
  }
  const std::uint64_t significand = (fraction | (std::uint64_t{1} << double_fraction_bits))
                                    << unused_low_bits;
  return {category::finite, negative, biased_exponent - double_exponent_bias, significand};
}

extended divide(double dividend, double divisor) {
  const extended a = to_extended(dividend);
  const extended b = to_extended(divisor);
  const bool negative = a.negative != b.negative;

  if (a.kind == category::nan || b.kind == category::nan) return nan();
  if (a.kind == category::infinity) {
    return b.kind == category::infinity ? nan() : special(category::infinity, negative);
  }
  if (b.kind == category::infinity) return special(category::zero, negative);
  if (a.kind == category::zero) {
    return b.kind == category::zero ? nan() : special(category::zero, negative);
  }
  if (b.kind == category::zero) return special(category::infinity, negative);

  // Working with the 53 significant bits keeps the running remainder below 2^54, so it fits in
  // 64 bits throughout.
  std::uint64_t remainder = a.significand >> unused_low_bits;
  const std::uint64_t denominator = b.significand >> unused_low_bits;
  std::int32_t exponent = a.exponent - b.exponent;
  if (remainder < denominator) {  // make the quotient lie in [1, 2)
    remainder <<= 1;
    --exponent;
  }

  // One quotient bit per step. 65 steps give the 64 kept bits and the round bit; what is left
  // over decides the sticky bit.
  std::uint64_t quotient = 0;
  for (int step = 0; step < 64; ++step) {
    const bool bit = remainder >= denominator;
    if (bit) remainder -= denominator;
    quotient = (quotient << 1) | static_cast<std::uint64_t>(bit);
    remainder <<= 1;
  }
  const bool round_bit = remainder >= denominator;
  if (round_bit) remainder -= denominator;
  // A quotient of two 53-bit significands never lies exactly halfway at 65 bits, but it can come
  // arbitrarily close, which is why the remainder must not be ignored.
  return round_significand(negative, exponent, quotient, round_bit, remainder != 0);
}

extended multiply(extended a, double b_value) {
  const extended b = to_extended(b_value);
  const bool negative = a.negative != b.negative;

  if (a.kind == category::nan || b.kind == category::nan) return nan();
  if (a.kind == category::infinity || b.kind == category::infinity) {
    if (a.kind == category::zero || b.kind == category::zero) return nan();
    return special(category::infinity, negative);
  }
  if (a.kind == category::zero || b.kind == category::zero) {
    return special(category::zero, negative);
  }

  // Both significands have their top bit set, so the product lies in [2^126, 2^128).
  product128 product = multiply_wide(a.significand, b.significand);
  std::int32_t exponent = a.exponent + b.exponent;
  if ((product.high & top_bit) != 0) {
    ++exponent;
  } else {
    product.high = (product.high << 1) | (product.low >> 63);
    product.low <<= 1;
  }
  return round_significand(negative, exponent, product.high, (product.low & top_bit) != 0,
                           (product.low & ~top_bit) != 0);
}

double to_double(extended x) {
  const std::uint64_t sign = x.negative ? double_sign_bit : 0;
  switch (x.kind) {
    case category::zero:
      return from_bits(sign);
    case category::infinity:
      return from_bits(sign | double_infinity_bits);
    case category::nan:
      return from_bits(double_quiet_nan_bits);
    case category::finite:
      break;
  }
  if (x.exponent > double_max_exponent) return from_bits(sign | double_infinity_bits);

  // Below the normal range the result has fewer bits, and it is rounded once straight to that
  // precision: rounding to 53 bits first and then to the subnormal would round twice.
  const int dropped = x.exponent >= double_min_exponent
                          ? unused_low_bits
                          : unused_low_bits + (double_min_exponent - x.exponent);
  if (dropped > 64) {  // below half the smallest subnormal
    return from_bits(sign);
  }
  std::uint64_t kept = dropped == 64 ? 0 : x.significand >> dropped;
  const bool round_bit = ((x.significand >> (dropped - 1)) & 1) != 0;
  const bool sticky = (x.significand & ((std::uint64_t{1} << (dropped - 1)) - 1)) != 0;
  if (round_bit && (sticky || (kept & 1) != 0)) ++kept;

  if (x.exponent < double_min_exponent) {
    // kept counts units of the smallest subnormal. If rounding reached 2^52 it has become the
    // smallest normal, and that very bit is the exponent field's 1.
    return from_bits(sign | kept);
  }
  // kept still includes the leading bit, which adds one to the exponent field; a carry out of
  // the significand adds one more and a carry past the largest double lands exactly on infinity.
  const auto field = static_cast<std::uint64_t>(x.exponent + double_exponent_bias - 1);
  return from_bits(sign | ((field << double_fraction_bits) + kept));
}

}  // namespace tirvo
