#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tirvo {

// A natural number in a fixed array of 32-bit limbs, the lowest first: no allocation, as the
// reader and the writer of decimal text need a few at a time for every number that has no
// shorter way.
class big_number {
 public:
  // 160 limbs, 5,120 bits. The largest number either user makes:
  // - the reader (nearest_double.cpp): at most 801 significant digits whose first one stands at
  //   10^-400: an integer over 10^1200 (3,987 bits), the denominator then shifted left by 58
  //   bits for the quotient's bits, the numerator by 56: at most 4,045 bits;
  // - the writer (general_notation.cpp): a double's exact value times 10^1074, its odd
  //   significand (53 bits) times 5^1074 (2,494 bits): at most 2,547 bits, 767 decimal digits.
  static constexpr std::size_t limbs = 160;
  // The decimal digits of the largest number that fits.
  static constexpr std::size_t decimal_capacity = 1'542;

  explicit big_number(std::uint64_t value = 0) {
    while (value != 0) {
      limb_[size_++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  bool is_zero() const { return size_ == 0; }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limb_[i]} * factor + carry;
      limb_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
  }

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
    const std::uint32_t step = base == 10 ? 1'000'000'000 : 1'220'703'125;  // 10^9, 5^13
    const int per_step = base == 10 ? 9 : 13;
    for (; count >= per_step; count -= per_step) multiply(step);
    for (; count > 0; --count) multiply(base);
  }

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
      std::copy_backward(limb_.begin(), limb_.begin() + static_cast<std::ptrdiff_t>(size_),
                         limb_.begin() + static_cast<std::ptrdiff_t>(size_ + whole));
      std::fill_n(limb_.begin(), whole, 0);
      size_ += whole;
    }
  }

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

  friend int compare(const big_number& a, const big_number& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    }
    return 0;
  }

  // Takes `b`, no larger, away.
  void subtract(const big_number& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::int64_t difference = std::int64_t{limb_[i]} - (i < b.size_ ? b.limb_[i] : 0) - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      limb_[i] = static_cast<std::uint32_t>(difference);
    }
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  // The decimal digits, the first one leading and none for zero, into `out`, which holds
  // `decimal_capacity`; their count.
  int decimal_digits(char* out) const {
    std::array<std::uint32_t, (decimal_capacity + 8) / 9> groups;  // nine digits, lowest first
    std::size_t count = 0;
    for (big_number rest = *this; !rest.is_zero();) groups[count++] = rest.divide_by_billion();
    int written = 0;
    for (std::size_t i = count; i-- > 0;) {
      char group[9];
      std::uint32_t g = groups[i];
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

 private:
  // Divides by 10^9 and gives the remainder.
  std::uint32_t divide_by_billion() {
    std::uint64_t remainder = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limb_[i];
      limb_[i] = static_cast<std::uint32_t>(current / 1'000'000'000);
      remainder = current % 1'000'000'000;
    }
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(remainder);
  }

  std::array<std::uint32_t, limbs> limb_{};
  std::size_t size_ = 0;
};

}  // namespace tirvo
