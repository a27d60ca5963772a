#include "decimal/general_notation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "library_conversions.h"
#include "number_sequence.h"

namespace tirvo {
namespace {

struct written_case {
  double value;
  int precision;
  std::string text;

  friend void PrintTo(const written_case& c, std::ostream* os) {
    *os << std::hexfloat << c.value << " at precision " << c.precision;
  }
};

class GeneralNotation : public testing::TestWithParam<written_case> {};

TEST_P(GeneralNotation, WritesTheValueRoundedToThePrecision) {
  const written_case& c = GetParam();
  number_digits digits;
  EXPECT_EQ(format_general(digits, c.value, c.precision), c.text);
  EXPECT_EQ(exact_general(digits, c.value, c.precision), c.text);
}

INSTANTIATE_TEST_SUITE_P(Ties, GeneralNotation,
                         testing::Values(written_case{2.5, 1, "2"}, written_case{3.5, 1, "4"},
                                         written_case{0.125, 2, "0.12"},
                                         written_case{0.375, 2, "0.38"},
                                         written_case{1000.5, 4, "1000"},
                                         written_case{1001.5, 4, "1002"},
                                         // 0.15 is a little below its text, 0.35 a little above.
                                         written_case{0.15, 1, "0.1"}, written_case{0.35, 1, "0.3"},
                                         written_case{8.5, 1, "8"}, written_case{9.5, 1, "1e+01"}));

// A carry through every digit moves the exponent, and with it the notation.
INSTANTIATE_TEST_SUITE_P(
    Carries, GeneralNotation,
    testing::Values(written_case{9.99, 2, "10"}, written_case{9.9999, 3, "10"},
                    written_case{999.96, 4, "1000"}, written_case{9999.6, 4, "1e+04"},
                    written_case{99999.5, 5, "1e+05"}, written_case{0.99996, 4, "1"},
                    written_case{9.9999e-5, 4, "0.0001"}, written_case{-9.9999e-5, 4, "-0.0001"}));

// Fixed notation while the exponent is below the precision and at least -4.
INSTANTIATE_TEST_SUITE_P(
    Notation, GeneralNotation,
    testing::Values(written_case{123456, 6, "123456"}, written_case{1234567, 6, "1.23457e+06"},
                    written_case{100, 3, "100"}, written_case{1000, 3, "1e+03"},
                    written_case{0.0001, 1, "0.0001"}, written_case{0.00001, 1, "1e-05"},
                    written_case{0.00012345, 3, "0.000123"}, written_case{1e100, 3, "1e+100"},
                    written_case{12, 17, "12"}, written_case{0.1, 17, "0.10000000000000001"},
                    written_case{2.8148541, 3, "2.81"}, written_case{13100.4, 3, "1.31e+04"}));

// The ends of the range, and what is no number.
INSTANTIATE_TEST_SUITE_P(
    Edges, GeneralNotation,
    testing::Values(written_case{0x1p-1074, 17, "4.9406564584124654e-324"},
                    written_case{0x1p-1074, 1, "5e-324"},
                    written_case{0x1p-1022, 6, "2.22507e-308"},
                    written_case{0x1.fffffffffffffp1023, 17, "1.7976931348623157e+308"},
                    written_case{0x1.fffffffffffffp1023, 1, "2e+308"}, written_case{0.0, 3, "0"},
                    written_case{-0.0, 3, "-0"},
                    written_case{std::numeric_limits<double>::infinity(), 3, "inf"},
                    written_case{-std::numeric_limits<double>::infinity(), 3, "-inf"},
                    written_case{std::numeric_limits<double>::quiet_NaN(), 3, "nan"},
                    // A precision outside the writer's is the nearest within it.
                    written_case{2.5, 0, "2"}, written_case{0.1, 18, "0.10000000000000001"}));

// The 64-bit path takes the numbers from 1 to below 2^53, at the precisions whose digits fit in
// 64 bits with the value's binary fraction (the table's 3 among them), and no others: at both of
// its bounds, and just beyond them, every precision comes out as the library writes it.
TEST(GeneralNotationByIntegers, TakesItsRangeAndNoMore) {
  struct bound {
    double value;
    bool in_range;
  };
  const bound bounds[] = {{1.0, true},
                          {std::nextafter(1.0, 0.0), false},
                          {std::nextafter(0x1p53, 0.0), true},
                          {0x1p53, false},
                          {0x1p53 + 2, false}};
  for (const bound& b : bounds) {
    for (const double value : {b.value, -b.value}) {
      for (int precision = least_precision; precision <= greatest_precision; ++precision) {
        number_digits ours;
        number_digits library;
        const std::string_view expected = library_general(library, value, precision);
        EXPECT_EQ(format_general(ours, value, precision), expected)
            << std::hexfloat << value << " at precision " << precision;
        if (!b.in_range) {
          EXPECT_FALSE(integer_general(ours, value, precision))
              << std::hexfloat << value << " at precision " << precision;
        }
      }
      number_digits ours;
      EXPECT_EQ(integer_general(ours, value, 3).has_value(), b.in_range) << std::hexfloat << value;
    }
  }
}

// The numbers the listing and the table are made of are written by integer arithmetic of the
// program's own; every one of them must come out as the library writes it, at every precision:
// any double from 1 to 2^53, the ties between two texts, integers and the powers of ten and
// their neighbours, where a carry moves the exponent.
TEST(GeneralNotationByIntegers, WritesAsTheLibraryDoes) {
  number_sequence sequence;
  std::vector<double> values{1.0, 0x1p53 - 1, 2.8148541, 13100.4, 999.5, 0.9999999999999999};
  for (int i = 0; i < 600; ++i) {
    const std::uint64_t bits = sequence.next();
    const double fraction = 1.0 + static_cast<double>(bits >> 11) * 0x1p-53;
    values.push_back(std::ldexp(fraction, static_cast<int>(bits % 53)));
    // n + 1/2, 1/4, 1/8 or 3/8: ties at the precisions that end at one of those places.
    const double whole = static_cast<double>(sequence.next() % 10'000'000 + 1);
    values.push_back(whole + std::ldexp(static_cast<double>(1 + 2 * (bits % 2)), -1 - i % 3));
  }
  for (double power = 1; power < 1e16; power *= 10) {
    for (const double v : {power - 1, power, power + 1, power * 0.95, power * 9.5}) {
      values.push_back(v);
    }
  }

  int by_integers = 0;
  int cases = 0;
  for (const double value : values) {
    for (const double signed_value : {value, -value}) {
      for (int precision = least_precision; precision <= greatest_precision; ++precision) {
        number_digits ours;
        number_digits library;
        number_digits exact;
        ++cases;
        const std::string_view expected = library_general(library, signed_value, precision);
        ASSERT_EQ(exact_general(exact, signed_value, precision), expected)
            << std::hexfloat << signed_value << " at precision " << precision;
        const std::optional<std::string_view> text = integer_general(ours, signed_value, precision);
        if (!text) continue;
        ++by_integers;
        ASSERT_EQ(*text, expected)
            << std::hexfloat << signed_value << " at precision " << precision;
      }
    }
  }
  // Most of these are written by integers; a pass's table always is.
  EXPECT_GT(by_integers, cases / 2);
  number_digits digits;
  EXPECT_TRUE(integer_general(digits, 2.8148541, 3));
  EXPECT_TRUE(integer_general(digits, 13100.4, 3));
  EXPECT_FALSE(integer_general(digits, 0.5, 3));
}

// Every other double is written by big integers, exactly as the library writes it: any
// exponent, the subnormals, the largest double, and the powers of ten below 1.
TEST(GeneralNotationByBigIntegers, WritesAnyDoubleAsTheLibraryDoes) {
  number_sequence sequence;
  std::vector<double> values{0x1p-1074, 0x1.fffffffffffffp1023, 0x1p-1022, 1e-5, 9.9995e-5, 0.5};
  for (int i = 0; i < 400; ++i) {
    const std::uint64_t bits = sequence.next();
    const double fraction = 1.0 + static_cast<double>(bits >> 11) * 0x1p-53;
    values.push_back(std::ldexp(fraction, static_cast<int>(bits % 2098) - 1074));
  }
  for (double power = 1e-10; power < 1; power *= 10) values.push_back(power);
  for (const double value : values) {
    for (const double signed_value : {value, -value}) {
      for (const int precision : {1, 2, 3, 6, 10, 17}) {
        number_digits exact;
        number_digits library;
        ASSERT_EQ(exact_general(exact, signed_value, precision),
                  library_general(library, signed_value, precision))
            << std::hexfloat << signed_value << " at precision " << precision;
      }
    }
  }
}

}  // namespace
}  // namespace tirvo
