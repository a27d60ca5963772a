#include "decimal/nearest_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "decimal/big_number.h"
#include "decimal/general_notation.h"
#include "library_conversions.h"
#include "number_sequence.h"

namespace tirvo {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();

// The exact decimal digits of `n` x 2^`shift` x 5^`five`.
std::string exact_digits(std::uint64_t n, int shift, int five = 0) {
  big_number value(n);
  value.multiply_by_power(5, five);
  value.shift_left(shift);
  std::array<char, big_number::decimal_capacity> digits;
  return {digits.data(), static_cast<std::size_t>(value.decimal_digits(digits.data()))};
}

// 2^1024 - 2^970, halfway between the largest double and 2^1024.
const std::string halfway_to_overflow = exact_digits((std::uint64_t{1} << 54) - 1, 970);
// 5^1075 x 10^-1075 is 2^-1075, halfway between zero and the smallest subnormal.
const std::string halfway_to_zero = exact_digits(1, 0, 1075);
// 1 + 2^-53, halfway between 1 and the next double, x 10^53.
const std::string halfway_above_one = "100000000000000011102230246251565404236316680908203125";

// `before`, `count` zeros and `after`.
std::string with_zeros(std::string_view before, std::size_t count, std::string_view after = "") {
  std::string digits(before);
  digits.append(count, '0');
  digits.append(after);
  return digits;
}

struct reader_case {
  std::string what;
  std::string digits;
  std::int64_t power;
  double value;

  friend void PrintTo(const reader_case& c, std::ostream* os) { *os << c.what; }
};

class NearestDouble : public testing::TestWithParam<reader_case> {};

TEST_P(NearestDouble, IsTheDoubleNearestToDigitsTimesAPowerOfTen) {
  const reader_case& c = GetParam();
  const double value = nearest_double(c.digits, c.power);
  EXPECT_EQ(value, c.value) << std::hexfloat << value;
  EXPECT_FALSE(std::signbit(value));
}

INSTANTIATE_TEST_SUITE_P(
    Digits, NearestDouble,
    testing::Values(reader_case{"none", "", 0, 0}, reader_case{"zeros", "000", 5, 0},
                    reader_case{"14", "14", 0, 14}, reader_case{"145e-1", "145", -1, 14.5},
                    reader_case{"leading zeros", "00065", 0, 65},
                    reader_case{"trailing zeros", "6500", -2, 65},
                    // "1." and 964 zeros: past the deciding digits, all of them zeros.
                    reader_case{"1 and 964 zeros", with_zeros("1", 964), -964, 1},
                    // "." and 99,692 zeros, then "1e100001".
                    reader_case{"99,692 leading zeros", with_zeros("", 99'692, "1"), 308, 1e308},
                    reader_case{"a million digits", with_zeros("1", 1'000'000), -999'999, 10},
                    reader_case{"a million leading zeros", with_zeros("", 1'000'000, "14"), 0,
                                14}));

// The fast path takes integers below 2^53 as they stand; 2^53 and beyond are rounded.
INSTANTIATE_TEST_SUITE_P(
    Integers, NearestDouble,
    testing::Values(reader_case{"2^53 - 1", "9007199254740991", 0, 0x1p53 - 1},
                    reader_case{"2^53", "9007199254740992", 0, 0x1p53},
                    reader_case{"2^53 + 1, a tie to even", "9007199254740993", 0, 0x1p53},
                    reader_case{"2^53 + 3, a tie to even", "9007199254740995", 0, 0x1p53 + 4},
                    reader_case{"15 digits times 10", "900719925474099", 1, 9007199254740990},
                    reader_case{"15 digits times 100", "900719925474099", 2, 9.00719925474099e16},
                    reader_case{"10^15", "1", 15, 1e15}, reader_case{"10^16", "1", 16, 1e16},
                    reader_case{"10^22", "1", 22, 1e22}, reader_case{"10^23", "1", 23, 1e23}));

// Only exact arithmetic gets a tie right, and the deciding digits are enough to decide it.
INSTANTIATE_TEST_SUITE_P(
    Ties, NearestDouble,
    testing::Values(reader_case{"1 + 2^-53, to even", halfway_above_one, -53, 1},
                    reader_case{"1 + 2^-53 padded to the deciding digits, to even",
                                with_zeros(halfway_above_one, deciding_digits - 54),
                                -static_cast<std::int64_t>(deciding_digits) + 1, 1},
                    reader_case{"1 + 2^-53 and a 1 right after the deciding digits",
                                with_zeros(halfway_above_one, deciding_digits - 54, "1"),
                                -static_cast<std::int64_t>(deciding_digits), 0x1.0000000000001p0},
                    reader_case{"1 + 2^-53 and a 1 after a million zeros",
                                with_zeros(halfway_above_one, 1'000'000, "1"), -1'000'054,
                                0x1.0000000000001p0}));

// The ends of a double's range, and powers as large as their type holds.
INSTANTIATE_TEST_SUITE_P(
    RangeEdges, NearestDouble,
    testing::Values(
        reader_case{"the largest double", "17976931348623157", 292, 0x1.fffffffffffffp1023},
        reader_case{"just below halfway to 2^1024", "17976931348623158079", 289,
                    0x1.fffffffffffffp1023},
        reader_case{"halfway to 2^1024, to even", halfway_to_overflow, 0, infinity},
        reader_case{"10^309", "1", 309, infinity}, reader_case{"10^400", "1", 400, infinity},
        reader_case{"10^401", "1", 401, infinity},
        reader_case{"the most power", "1", most, infinity},
        reader_case{"the smallest normal", "22250738585072014", -324, 0x1p-1022},
        reader_case{"the smallest subnormal", "49406564584124654", -340, 0x1p-1074},
        reader_case{"2^-1075, to even", halfway_to_zero, -1075, 0},
        reader_case{"just above 2^-1075", halfway_to_zero + "1", -1076, 0x1p-1074},
        reader_case{"10^-400", "1", -400, 0}, reader_case{"10^-401", "1", -401, 0},
        reader_case{"the least power", "1", least, 0},
        reader_case{"a million digits at the least power", std::string(1'000'000, '9'), least, 0},
        // A thousand digits as far down and up as any double reaches: the reader's largest
        // numbers.
        reader_case{"a thousand nines at 10^-400", std::string(1000, '9'), -1399, 0},
        reader_case{"a thousand nines at 10^-324", std::string(1000, '9'), -1323, 0x1p-1073},
        reader_case{"a thousand nines at 10^307", std::string(1000, '9'), -692, 1e308},
        reader_case{"a thousand nines at 10^400", std::string(1000, '9'), -599, infinity},
        reader_case{"zero at the most power", "0", most, 0}));

// Digits and a power, as the library reads them: short and long digit strings, points
// anywhere, exponents across a double's range and beyond it, and the texts of doubles and of the
// points halfway between two, where only exact arithmetic gets the tie right.
TEST(NearestDoubleAtRandom, ReadsAsTheLibraryDoes) {
  number_sequence sequence;
  struct decimal_number {
    std::string digits;
    std::int64_t power;
  };
  std::vector<decimal_number> numbers{{"0", 0}, {"1", 0}, {"5", -1}, {"1", 400}, {"1", -400}};
  // The digits and power of a double's text in general notation.
  const auto of_text = [](std::string_view text) {
    decimal_number number{"", 0};
    const std::size_t e = text.find('e');
    if (e != text.npos) number.power = std::stoll(std::string(text.substr(e + 1)));
    for (const char c : text.substr(0, e)) {
      if (c == '.') {
        number.power -=
            static_cast<std::int64_t>(text.substr(0, e).size() - 1 - number.digits.size());
        continue;
      }
      number.digits.push_back(c);
    }
    return number;
  };
  for (int i = 0; i < 600; ++i) {
    std::string digits;
    const int length = 1 + static_cast<int>(sequence.next() % 40);
    for (int d = 0; d < length; ++d)
      digits.push_back(static_cast<char>('0' + sequence.next() % 10));
    const auto point = static_cast<std::int64_t>(sequence.next() % (digits.size() + 1));
    const int power = static_cast<int>(sequence.next() % 700) - 360;
    numbers.push_back({digits, power - (static_cast<std::int64_t>(digits.size()) - point)});
    // A double's neighbours' midpoint, written out in full.
    const double fraction = 1.0 + static_cast<double>(sequence.next() >> 11) * 0x1p-53;
    const double value = std::ldexp(fraction, static_cast<int>(sequence.next() % 2000) - 1000);
    const double above = std::nextafter(value, 2 * value);
    number_digits written;
    numbers.push_back(of_text(exact_general(written, value, 17)));
    // (value + above) / 2 in doubles, which rounds to one of the two: a neighbour's text.
    numbers.push_back(of_text(exact_general(written, value / 2 + above / 2, 17)));
  }
  for (const decimal_number& number : numbers) {
    const std::string text = scientific_text(number.digits, number.power);
    const double ours = nearest_double(number.digits, number.power);
    const std::optional<double> library = library_nearest_double(text);
    if (library) {
      EXPECT_EQ(ours, *library) << text;
    } else {  // from_chars gives nothing beyond a double's range: infinity above it, zero below
      const auto magnitude = number.power + static_cast<std::int64_t>(number.digits.size());
      EXPECT_EQ(ours, magnitude > 0 ? infinity : 0.0) << text;
    }
  }
}

// The exact points halfway between two doubles, normal and subnormal, round to the even one, and
// one unit in their last digit either way decides for the nearer.
TEST(NearestDoubleAtRandom, RoundsEveryMidpointToEven) {
  number_sequence sequence;
  for (int i = 0; i < 400; ++i) {
    const std::uint64_t bits = sequence.next();
    const double fraction = 1.0 + static_cast<double>(bits >> 11) * 0x1p-53;
    const double value = i % 4 == 3 ? std::ldexp(static_cast<double>(bits >> 12), -1074)
                                    : std::ldexp(fraction, static_cast<int>(bits % 2046) - 1022);
    if (value == 0) continue;
    const double above = std::nextafter(value, infinity);
    // value = last_places x 2^place exactly, the midpoint (2 last_places + 1) x 2^(place - 1).
    int exponent = 0;
    const double significand = std::frexp(value, &exponent);
    const int place = std::max(exponent - 53, -1074);
    const auto last_places = static_cast<std::uint64_t>(std::ldexp(significand, exponent - place));
    big_number midpoint(2 * last_places + 1);
    std::int64_t power = 0;
    if (place - 1 >= 0) {
      midpoint.shift_left(place - 1);
    } else {  // 2^-n is 5^n x 10^-n
      midpoint.multiply_by_power(5, 1 - place);
      power = place - 1;
    }
    std::array<char, big_number::decimal_capacity> digits;
    const auto text = [&](const big_number& n) {
      return std::string(digits.data(), static_cast<std::size_t>(n.decimal_digits(digits.data())));
    };
    big_number just_above = midpoint;
    just_above.multiply(10);
    just_above.add(1);
    big_number just_below = midpoint;
    just_below.multiply(10);
    just_below.subtract(big_number(1));
    const double even = last_places % 2 == 0 ? value : above;
    EXPECT_EQ(nearest_double(text(midpoint), power), even) << std::hexfloat << value;
    EXPECT_EQ(nearest_double(text(just_above), power - 1), above) << std::hexfloat << value;
    EXPECT_EQ(nearest_double(text(just_below), power - 1), value) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace tirvo
