#include "decimal/big_number.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tirvo {
namespace {

std::string decimal(const big_number& n) {
  std::array<char, big_number::decimal_capacity> digits;
  return {digits.data(), static_cast<std::size_t>(n.decimal_digits(digits.data()))};
}

big_number power_of(std::uint32_t base, int count) {
  big_number n(1);
  n.multiply_by_power(base, count);
  return n;
}

TEST(BigNumber, WritesItsDecimalDigits) {
  EXPECT_EQ(decimal(big_number()), "");
  EXPECT_EQ(decimal(big_number(7)), "7");
  EXPECT_EQ(decimal(big_number(1'000'000'000)), "1000000000");
  EXPECT_EQ(decimal(big_number(UINT64_MAX)), "18446744073709551615");
  // Powers of ten across the steps of nine digits and up to the reader's largest denominator.
  for (const int count : {1, 8, 9, 10, 17, 18, 19, 308, 1200}) {
    std::string one_and_zeros(static_cast<std::size_t>(count) + 1, '0');
    one_and_zeros.front() = '1';
    EXPECT_EQ(decimal(power_of(10, count)), one_and_zeros) << count;
  }
}

TEST(BigNumber, MultipliesAddsAndSubtracts) {
  big_number n;  // 123456789012345678901234567890, digit by digit
  const std::string digits = "123456789012345678901234567890";
  for (const char c : digits) {
    n.multiply(10);
    n.add(static_cast<std::uint32_t>(c - '0'));
  }
  EXPECT_EQ(decimal(n), digits);
  n.add(0xFFFFFFFF);  // a carry through the limbs
  EXPECT_EQ(decimal(n), "123456789012345678905529535185");

  // 10^n - 1 is n nines, a borrow through every limb.
  big_number nines = power_of(10, 300);
  nines.subtract(big_number(1));
  EXPECT_EQ(decimal(nines), std::string(300, '9'));
  big_number zero = nines;
  zero.subtract(nines);
  EXPECT_TRUE(zero.is_zero());
}

TEST(BigNumber, ShiftsHalvesAndCompares) {
  // 5^n shifted left by n is 10^n, for whole limbs, parts of limbs and both.
  for (const int count : {1, 13, 31, 32, 33, 64, 100, 1074}) {
    big_number ten_to = power_of(5, count);
    ten_to.shift_left(count);
    EXPECT_EQ(compare(ten_to, power_of(10, count)), 0) << count;
    big_number below = ten_to;
    below.subtract(big_number(1));
    EXPECT_EQ(compare(below, ten_to), -1);
    EXPECT_EQ(compare(ten_to, below), 1);
    for (int i = 0; i < count; ++i) ten_to.halve();
    EXPECT_EQ(compare(ten_to, power_of(5, count)), 0) << count;
  }
  big_number one(1);
  one.halve();
  EXPECT_TRUE(one.is_zero());
  big_number zero;
  zero.shift_left(100);
  EXPECT_TRUE(zero.is_zero());
}

// Its capacity holds what the reader and the writer make of the numbers at their limits.
TEST(BigNumber, HoldsItsUsersLargestNumbers) {
  big_number top(0xFFFFFFFF);  // every bit of every limb set
  for (std::size_t limb = 1; limb < big_number::limbs; ++limb) {
    top.shift_left(32);
    top.add(0xFFFFFFFF);
  }
  EXPECT_EQ(top.bit_length(), static_cast<int>(big_number::limbs) * 32);
  EXPECT_EQ(decimal(top).size(), big_number::decimal_capacity);

  big_number reader = power_of(10, 1200);  // the denominator of 801 digits from 10^-400
  EXPECT_EQ(reader.bit_length(), 3987);
  reader.shift_left(58);
  EXPECT_LT(reader.bit_length(), static_cast<int>(big_number::limbs) * 32);

  big_number writer = power_of(5, 1074);  // the smallest subnormal's exact value, scaled
  writer.multiply(0xFFFFFFFF);
  writer.multiply(0x1FFFFF);
  EXPECT_EQ(decimal(writer).size(), 767u);
}

}  // namespace
}  // namespace tirvo
