/*
 * Converts between doubles and decimal text exactly, using integer arithmetic only. exact_general
 * expands a double into all of its decimal digits, rounds them as text, a tie to even, and lays
 * them out as %g does. nearest_double turns decimal text into a fraction, scales it so that a
 * bit-by-bit long division gives 56 or 57 quotient bits, and rounds those to the double's last
 * place, keeping a sticky bit for any remainder. Both rest on big_number, a fixed array of 32-bit
 * limbs whose size_ never counts a leading zero limb.
 */
#include "dialogue/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tirvo {
namespace {

// A natural number of at most `limbs` 32-bit limbs, the lowest first: room for a double's exact
// value in decimal (up to 10^1201 in the reader's quotients) and no more.
class big_number {
 public:
  static constexpr std::size_t limbs = 160;

  // Zero gets no limbs at all, so is_zero only has to test the count.
  explicit big_number(std::uint64_t value = 0) {
    while (value != 0) {
      limb_[size_++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  bool is_zero() const { return size_ == 0; }

  // Each 32-by-32-bit product plus a carry stays below 2^64, and a final carry adds one limb at
  // the top; zero stays zero.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limb_[i]} * factor + carry;
      limb_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // The carry runs upward and can add a limb: a single limb 0xFFFFFFFF plus 1 becomes the two
  // limbs 0 and 1.
  void add(std::uint32_t term) {
    std::uint64_t carry = term;
    for (std::size_t i = 0; carry != 0; ++i) {
      if (i == size_) limb_[size_++] = 0;
      const std::uint64_t sum = std::uint64_t{limb_[i]} + carry;
      limb_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
  }

  // Times 10^count, or 5^count.
  void multiply_by_power(std::uint32_t base, int count) {
    // Steps by the largest power of the base that fits one limb, then by single factors, so 10^20
    // is two multiplications by 10^9 and two by 10; the base is 10 or 5.
    const std::uint32_t step = base == 10 ? 1'000'000'000 : 1'220'703'125;  // 10^9, 5^13
    const int per_step = base == 10 ? 9 : 13;
    for (; count >= per_step; count -= per_step) multiply(step);
    for (; count > 0; --count) multiply(base);
  }

  // Shifts the bits within limbs first and then whole limbs, so 70 bits is a shift of 6 followed
  // by 2 whole limbs; zero stays zero.
  void shift_left(int bits) {
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    if (size_ == 0) return;
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < size_; ++i) {
        const std::uint32_t next = limb_[i] >> (32 - rest);
        limb_[i] = (limb_[i] << rest) | carry;
        carry = next;
      }
      if (carry != 0) limb_[size_++] = carry;
    }
    if (whole != 0) {
      // copy_backward moves the limbs upward without overwriting any that has not been moved yet,
      // and the freed low limbs are then zeroed.
      std::copy_backward(limb_.begin(), limb_.begin() + static_cast<std::ptrdiff_t>(size_),
                         limb_.begin() + static_cast<std::ptrdiff_t>(size_ + whole));
      std::fill_n(limb_.begin(), whole, 0);
      size_ += whole;
    }
  }

  // Each limb takes the low bit of the limb above it; only the top limb can fall to zero, so at
  // most one limb is trimmed.
  void halve() {
    for (std::size_t i = 0; i < size_; ++i) {
      limb_[i] = (limb_[i] >> 1) | (i + 1 < size_ ? limb_[i + 1] << 31 : 0);
    }
    if (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  int bit_length() const {
    if (size_ == 0) return 0;
    int bits = static_cast<int>(size_ - 1) * 32;
    for (std::uint32_t top = limb_[size_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }

  // Since no leading zero limb is ever counted, more limbs means a larger number; equal sizes are
  // compared from the top limb down.
  friend int compare(const big_number& a, const big_number& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    }
    return 0;
  }

  // Takes `b`, no larger, away.
  void subtract(const big_number& b) {
    // The borrow is 0 or 1, and a negative difference wraps by adding 2^32; leading zero limbs are
    // trimmed afterwards, so size_ stays exact.
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::int64_t difference = std::int64_t{limb_[i]} - (i < b.size_ ? b.limb_[i] : 0) - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      limb_[i] = static_cast<std::uint32_t>(difference);
    }
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  // Divides by 10^9 and gives the remainder.
  std::uint32_t divide_by_billion() {
    // A remainder below 10^9, shifted left 32 bits, stays below 2^62, so every step fits in 64
    // bits.
    std::uint64_t remainder = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limb_[i];
      limb_[i] = static_cast<std::uint32_t>(current / 1'000'000'000);
      remainder = current % 1'000'000'000;
    }
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(remainder);
  }

 private:
  std::array<std::uint32_t, limbs> limb_{};
  std::size_t size_ = 0;
};

// The decimal digits of `n`, the first one leading, into `out`, which holds at least 900; their
// count.
int decimal_digits(big_number n, char* out) {
  // A double's exact value has at most 767 digits here, well within the 900 that 100 groups hold.
  std::array<std::uint32_t, 100> groups;  // nine digits each, the lowest first
  std::size_t count = 0;
  while (!n.is_zero()) groups[count++] = n.divide_by_billion();
  int written = 0;
  for (std::size_t i = count; i-- > 0;) {
    char group[9];
    std::uint32_t g = groups[i];
    // Every group is written as nine digits, so inner zeros are kept; only the leading group loses
    // its leading zeros, always keeping one digit.
    for (int d = 8; d >= 0; --d) {
      group[d] = static_cast<char>('0' + g % 10);
      g /= 10;
    }
    int first = 0;
    if (i + 1 == count) {
      while (first < 8 && group[first] == '0') ++first;  // no leading zeros
    }
    for (int d = first; d < 9; ++d) out[written++] = group[d];
  }
  return written;
}

// 10^count, for a count up to 19.
std::uint64_t powers_of_ten(std::int64_t count) {
  // Overflows past 19; its one caller passes 0 to 15.
  std::uint64_t power = 1;
  for (; count > 0; --count) power *= 10;
  return power;
}

}  // namespace

// A set sign bit writes '-', which also covers -0 and a negative NaN. Fixed notation is used for
// decimal exponents from -4 to precision-1 and scientific notation otherwise, with trailing zeros
// dropped.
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
  // Seventeen significant digits are enough to tell any two doubles apart, and the 18-character
  // kept buffer holds no more.
  precision = std::clamp(precision, 1, 17);

  // magnitude = significand * 2^exponent exactly, then = whole * 10^-scale.
  int binary_exponent = 0;
  // frexp gives a fraction in [0.5, 1); times 2^53 that is an integer for normal and subnormal
  // doubles alike.
  const double fraction = std::frexp(magnitude, &binary_exponent);
  auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int exponent = binary_exponent - 53;
  // An odd significand: the exponent is then at least -1074, and the exact decimal at most 767
  // digits long.
  for (; significand % 2 == 0; significand /= 2) ++exponent;
  big_number whole(significand);
  int scale = 0;
  if (exponent >= 0) {
    // Factors of at most 2^31 each fit in one limb.
    for (int left = exponent; left > 0; left -= std::min(left, 31)) {
      whole.multiply(std::uint32_t{1} << std::min(left, 31));
    }
  } else {
    // Uses 2^-k = 5^k x 10^-k: 0.75 = 3 x 2^-2 becomes 3 x 25 = 75 with scale 2.
    whole.multiply_by_power(5, -exponent);
    scale = -exponent;
  }
  std::array<char, 900> exact;
  const int length = decimal_digits(whole, exact.data());
  // The exponent of the first digit: for 75 with scale 2 it is 2 - 1 - 2 = -1, since 0.75 =
  // 7.5e-1.
  int decimal_exponent = length - 1 - scale;

  // Rounded to `precision` digits, a tie to the even digit.
  std::array<char, 18> kept;
  // The zero fill covers values with fewer digits than the precision; those zeros are dropped
  // later as trailing.
  std::fill(kept.begin(), kept.end(), '0');
  std::copy_n(exact.data(), std::min(length, precision), kept.data());
  if (length > precision) {
    const char next = exact[static_cast<std::size_t>(precision)];
    const bool beyond = std::any_of(exact.data() + precision + 1, exact.data() + length,
                                    [](char c) { return c != '0'; });
    const bool odd = (kept[static_cast<std::size_t>(precision - 1)] - '0') % 2 == 1;
    // For example, the digits 125 at precision 2 keep 12, because 2 is even, while 375 becomes 38.
    if (next > '5' || (next == '5' && (beyond || odd))) {
      int at = precision - 1;
      // Carries through nines: the digits 996 at precision 2 turn 99 into 00, and the leading 1
      // plus one more in the exponent give 10.
      while (at >= 0 && kept[static_cast<std::size_t>(at)] == '9')
        kept[static_cast<std::size_t>(at--)] = '0';
      if (at >= 0) {
        ++kept[static_cast<std::size_t>(at)];
      } else {
        kept[0] = '1';
        ++decimal_exponent;
      }
    }
  }

  int last = precision;  // trailing zeros are not written
  // At precision 3, the value 0.000123 prints as 0.000123, while 1234 has exponent 3, which is not
  // below 3, and prints as 1.23e+03.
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
    // At least two exponent digits are written, and a third from 100 on, as in 1e+05 and 1e-300.
    if (power >= 100) *out++ = static_cast<char>('0' + power / 100);
    *out++ = static_cast<char>('0' + power / 10 % 10);
    *out++ = static_cast<char>('0' + power % 10);
  }
  return view();
}

// The whole text must match the stated form, so trailing characters give none; so does a numerator
// past 3200 bits. Out-of-range values give infinity or zero rather than none.
std::optional<double> nearest_double(const std::string& text) {
  // digits [. digits] [e [sign] digits], at least one digit before the exponent.
  big_number numerator;
  std::uint64_t small = 0;  // the digits while they fit in 53 bits
  bool fits = true;
  std::int64_t power = 0;
  bool any_digit = false;
  bool seen_point = false;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      numerator.multiply(10);
      numerator.add(static_cast<std::uint32_t>(c - '0'));
      // small stays exact while one more digit keeps it at most 2^53; once that check fails, fits
      // stays false for good.
      fits = fits && small <= ((std::uint64_t{1} << 53) - 9) / 10;
      if (fits) small = small * 10 + static_cast<std::uint64_t>(c - '0');
      if (seen_point) --power;
      any_digit = true;
      if (numerator.bit_length() > 32 * 100) return std::nullopt;  // beyond what the reader keeps
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') return std::nullopt;
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return std::nullopt;
    std::int64_t written = 0;
    for (; at < text.size(); ++at) {
      if (text[at] < '0' || text[at] > '9') return std::nullopt;
      // The clamp keeps the exponent from overflowing; 100000 is far past where the magnitude test
      // below gives infinity or zero.
      written = std::min<std::int64_t>(written * 10 + (text[at] - '0'), 100'000);
    }
    power += negative ? -written : written;
  }
  if (numerator.is_zero()) return 0.0;
  // An integer of at most 2^53, as a tooth count mostly is, is a double as it stands.
  if (fits && power >= 0 && power <= 15) {
    // Fast path: multiply by 10 while staying within 2^53, and accept only if dividing back gives
    // small again, meaning no step was skipped; "3e2" gives 300 here.
    std::uint64_t whole = small;
    for (std::int64_t p = 0; p < power && whole <= (std::uint64_t{1} << 53) / 10; ++p) whole *= 10;
    if (whole <= (std::uint64_t{1} << 53) && whole / powers_of_ten(power) == small) {
      return static_cast<double>(whole);
    }
  }
  // Far beyond a double's range: infinite or zero.
  const std::int64_t magnitude =
      power + static_cast<std::int64_t>(numerator.bit_length() * 30103LL / 100000);
  if (magnitude > 400) return std::numeric_limits<double>::infinity();
  if (magnitude < -400) return 0.0;

  // value = numerator / denominator; its quotient by 2^shift holds 55 to 57 bits.
  big_number denominator(1);
  if (power >= 0) {
    numerator.multiply_by_power(10, static_cast<int>(power));
  } else {
    denominator.multiply_by_power(10, static_cast<int>(-power));
  }
  // After the shift the numerator has exactly 56 more bits than the denominator, so the quotient
  // lies between 2^55 and 2^57, and the value is quotient x 2^shift.
  const int shift = numerator.bit_length() - denominator.bit_length() - 56;
  if (shift > 0) {
    denominator.shift_left(shift);
  } else {
    numerator.shift_left(-shift);
  }
  std::uint64_t quotient = 0;
  constexpr int top_bit = 58;
  // Restoring division: the denominator starts 2^58 times larger and is halved after each of 59
  // steps, giving quotient bits 58 down to 0. The halving is exact because the low 58 bits are
  // zero.
  denominator.shift_left(top_bit);
  for (int bit = top_bit; bit >= 0; --bit, denominator.halve()) {
    if (compare(numerator, denominator) >= 0) {
      numerator.subtract(denominator);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  // Any remainder means the true value lies strictly above this quotient, which decides exact
  // ties.
  const bool sticky = !numerator.is_zero();

  // value = (quotient + a fraction, `sticky`) * 2^shift, rounded to the double's last place: 53
  // bits, fewer below the normal range.
  int quotient_bits = 0;
  for (std::uint64_t q = quotient; q != 0; q >>= 1) ++quotient_bits;
  // The last place sits 53 bits below the top bit, but never under the subnormal unit 2^-1074.
  // With 57 quotient bits and shift 0, it keeps 53 bits and drops 4.
  const int last_place = std::max(shift + quotient_bits - 53, -1074);
  const int dropped = last_place - shift;  // at least 1
  // The quotient is below 2^57, so more than 62 dropped bits put the value below 2^-1080, which
  // rounds to zero; this also keeps every shift below 64.
  if (dropped > 62) return 0.0;
  std::uint64_t kept = quotient >> dropped;
  const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  // With 3 bits dropped, half is 4: a rest of 4 without sticky rounds up only an odd kept value,
  // and a rest of 5 always rounds up.
  if (rest > half || (rest == half && (sticky || kept % 2 == 1))) ++kept;
  return std::ldexp(static_cast<double>(kept), last_place);
}

}  // namespace tirvo
