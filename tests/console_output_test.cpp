/*
 * Tests console_output's writers against a string_sink. write_number must produce printf-style
 * general notation at a given precision and minimum width, even under a global locale whose
 * numpunct asks for a comma point and dot grouping. Each text_field, integer_field and
 * number_field must return exactly the text its matching writer sends, padding included. The cases
 * cover the choice between fixed and scientific notation, ties that round to even, and widths both
 * wider and narrower than the text.
 */
#include "dialogue/console_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace tirvo {
namespace {

// A width of 0 adds no padding; a width below the text's length leaves the text as it is.
struct number_case {
  double value;
  int precision;
  int width;
  std::string written;

  friend void PrintTo(const number_case& c, std::ostream* os) {
    *os << c.written << " at precision " << c.precision;
  }
};

// A global locale that writes 1234.5 as "1.2.3.4,5" if asked: the rider's locale never changes a
// digit.
class comma_decimal_point : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\1"; }
};

class comma_locale {
 public:
  // Swaps in the comma locale for the object's lifetime and puts the previous global locale back
  // when destroyed, so no other test runs under it; the new locale owns the facet.
  comma_locale()
      : previous_(std::locale::global(std::locale(std::locale(), new comma_decimal_point))) {}
  ~comma_locale() { std::locale::global(previous_); }

 private:
  std::locale previous_;
};

class WriteNumber : public testing::TestWithParam<number_case> {};

TEST_P(WriteNumber, WritesGeneralNotationAsPrintfDoes) {
  const number_case& c = GetParam();
  // Every case runs under the comma locale, so each "." in an expected text shows the writer
  // ignored it.
  const comma_locale comma;
  string_sink out;
  write_number(out, c.value, c.precision, c.width);
  EXPECT_EQ(out.str(), c.written);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// The notation is chosen after rounding to the precision: 999.96 at precision 3 rounds to 1.00e3,
// whose exponent 3 is not below 3, so it is written 1e+03 with its trailing zeros dropped.
INSTANTIATE_TEST_SUITE_P(
    Notation, WriteNumber,
    testing::Values(
        // Fixed notation while the exponent lies from -4 to below the precision.
        number_case{14.1234, 6, 0, "14.1234"}, number_case{65.987654, 6, 0, "65.9877"},
        number_case{26.928571428571427, 6, 0, "26.9286"}, number_case{123456, 6, 0, "123456"},
        number_case{2.8148541, 3, 0, "2.81"}, number_case{93.7, 3, 0, "93.7"},
        number_case{18.99, 3, 0, "19"}, number_case{104.6, 3, 0, "105"},
        number_case{100, 3, 0, "100"}, number_case{7.0001, 3, 0, "7"},
        number_case{0.0001, 3, 0, "0.0001"}, number_case{0.000123456, 3, 0, "0.000123"},
        number_case{0, 3, 0, "0"}, number_case{-0.0, 6, 0, "-0"},
        // Scientific notation beyond that, with at least two exponent digits.
        number_case{0.0000123456, 3, 0, "1.23e-05"}, number_case{1234567, 6, 0, "1.23457e+06"},
        number_case{13100.4, 3, 0, "1.31e+04"}, number_case{999.96, 3, 0, "1e+03"},
        number_case{1e100, 3, 0, "1e+100"}, number_case{0x1p-1074, 6, 0, "4.94066e-324"},
        number_case{0x1.fffffffffffffp1023, 3, 0, "1.8e+308"}, number_case{infinity, 3, 0, "inf"}));

// Values exactly halfway between two texts at the precision round to the even digit.
INSTANTIATE_TEST_SUITE_P(Ties, WriteNumber,
                         testing::Values(number_case{11.25, 3, 0, "11.2"},
                                         number_case{11.75, 3, 0, "11.8"},
                                         number_case{0.125, 2, 0, "0.12"},
                                         number_case{2.5, 1, 0, "2"}, number_case{3.5, 1, 0, "4"},
                                         number_case{999.5, 3, 0, "1e+03"},
                                         number_case{1000.5, 4, 0, "1000"}));

// The width pads on the left, 2.81 to ten characters, while 9.70779 and 1.31e+04 run past width 4
// unchanged.
INSTANTIATE_TEST_SUITE_P(FieldWidths, WriteNumber,
                         testing::Values(number_case{2.8148541, 3, 10, "      2.81"},
                                         number_case{26.928571428571427, 3, 4, "26.9"},
                                         number_case{9.7077922077922061, 6, 4, "9.70779"},
                                         number_case{13100.4, 3, 4, "1.31e+04"}));

// A field as a string is what the sink gets for it, padding and all.
TEST(Fields, AreWhatTheSinkIsWritten) {
  const auto written = [](auto write) {
    string_sink out;
    write(out);
    return out.str();
  };
  // Widths below, equal to and above the texts' lengths of 5 and 8, so that both the padded and
  // the unpadded paths are compared.
  for (const int width : {0, 3, 8, 14}) {
    EXPECT_EQ(text_field("Prima", width),
              written([&](byte_sink& out) { write_text(out, "Prima", width); }));
    EXPECT_EQ(integer_field(12000, width),
              written([&](byte_sink& out) { write_integer(out, 12000, width); }));
    EXPECT_EQ(number_field(13100.4, 3, width),
              written([&](byte_sink& out) { write_number(out, 13100.4, 3, width); }));
  }
  EXPECT_EQ(number_field(2.8148541, 3, 10), "      2.81");
}

}  // namespace
}  // namespace tirvo
