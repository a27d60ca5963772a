/*
 * Tests the console reader on a string_source or a custom byte source, checking each result
 * together with exactly what the source still holds, so a reader that takes one character too many
 * or too few fails through rest(). read_number is driven by tables of grammar cases, very long
 * inputs and the ends of a double's range. read_answer and discard_line get cases of their own,
 * and a source that offers input again after its end checks that the end of input stays final.
 */
#include "dialogue/console_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tirvo {
namespace {

using outcome = console_reader::number::outcome;

// One read_number case: the text, the expected outcome, the value compared only when that outcome
// is read, and the text expected to remain queued.
struct number_case {
  std::string input;
  outcome expected;
  double value;      // when read
  std::string rest;  // what stays queued

  // Long inputs are shown by their ends and their length.
  friend void PrintTo(const number_case& c, std::ostream* os) {
    // Inputs up to 80 characters print whole; longer ones, such as the million-character cases,
    // print as their first and last 30 characters and their length, which keeps failure messages
    // short.
    if (c.input.size() <= 80) {
      *os << testing::PrintToString(c.input);
    } else {
      *os << testing::PrintToString(c.input.substr(0, 30)) << "..."
          << testing::PrintToString(c.input.substr(c.input.size() - 30)) << " (" << c.input.size()
          << " characters)";
    }
  }
};

class ReadNumber : public testing::TestWithParam<number_case> {};

TEST_P(ReadNumber, TakesTheLongestRunThatCanContinueANumber) {
  const number_case& c = GetParam();
  string_source in(c.input);
  console_reader reader(in);
  const console_reader::number n = reader.read_number();
  EXPECT_EQ(n.result, c.expected);
  if (c.expected == outcome::read) {
    EXPECT_EQ(n.value, c.value);
    // EXPECT_EQ holds -0.0 equal to 0.0, so the sign is compared on its own; the "-0" case depends
    // on this check.
    EXPECT_EQ(std::signbit(n.value), std::signbit(c.value));
  }
  // What remains shows where reading stopped: "1e+ 2" leaves " 2", because "1e+" could still have
  // continued a number when each of its characters was taken.
  EXPECT_EQ(in.rest(), c.rest);
}

// The reader stops at the first character that cannot continue a number: "14,5" reads 14 and
// leaves ",5", "1e5.3" leaves ".3" since no point may follow an exponent, and "0x1p3" reads 0 and
// leaves "x1p3". Where the text taken is not a whole number, as in "1e" or "-.", the outcome is
// not_a_number with that text consumed. A value whose nearest double is infinite, or that is
// nonzero yet rounds to zero like 1e-400, is also not_a_number, while 1e-310 reads as a subnormal
// and "0e-400" as zero.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ReadNumber,
    testing::Values(
        number_case{"14", outcome::read, 14, ""},
        number_case{" \t\n\v\f\r 65\n", outcome::read, 65, "\n"},
        number_case{"14.5 65", outcome::read, 14.5, " 65"}, number_case{"+7", outcome::read, 7, ""},
        number_case{"-14", outcome::read, -14, ""}, number_case{"-0", outcome::read, -0.0, ""},
        number_case{"0.5", outcome::read, 0.5, ""}, number_case{".5x", outcome::read, 0.5, "x"},
        number_case{"5.", outcome::read, 5, ""}, number_case{"00012", outcome::read, 12, ""},
        number_case{"2E3", outcome::read, 2000, ""}, number_case{"5e+3x", outcome::read, 5000, "x"},
        number_case{"25e-1", outcome::read, 2.5, ""}, number_case{"14,5", outcome::read, 14, ",5"},
        number_case{"1e5.3", outcome::read, 1e5, ".3"}, number_case{"1-2", outcome::read, 1, "-2"},
        number_case{"1e1-2", outcome::read, 10, "-2"},
        number_case{"1.2.3", outcome::read, 1.2, ".3"},
        number_case{"1e5e6", outcome::read, 1e5, "e6"},
        number_case{"0x1p3", outcome::read, 0, "x1p3"},
        number_case{"1e-310", outcome::read, 1e-310, ""},
        number_case{"1e", outcome::not_a_number, 0, ""},
        number_case{"1e+ 2", outcome::not_a_number, 0, " 2"},
        number_case{"+", outcome::not_a_number, 0, ""},
        number_case{"-.", outcome::not_a_number, 0, ""},
        number_case{".", outcome::not_a_number, 0, ""},
        number_case{"--5", outcome::not_a_number, 0, "-5"},
        number_case{"e5", outcome::not_a_number, 0, "e5"},
        number_case{"inf", outcome::not_a_number, 0, "inf"},
        number_case{"nan", outcome::not_a_number, 0, "nan"},
        number_case{",5", outcome::not_a_number, 0, ",5"},
        number_case{"1e999", outcome::not_a_number, 0, ""},
        number_case{"-1e999", outcome::not_a_number, 0, ""},
        number_case{"1e-400", outcome::not_a_number, 0, ""},
        number_case{"0e-400", outcome::read, 0, ""},
        number_case{std::string("\0"
                                "5",
                                2),
                    outcome::not_a_number, 0,
                    std::string("\0"
                                "5",
                                2)},
        number_case{"\xff", outcome::not_a_number, 0, "\xff"},
        number_case{"", outcome::end_of_input, 0, ""},
        number_case{" \n\n  \r\n", outcome::end_of_input, 0, ""}));

// 1 + 2^-53 lies exactly halfway between 1 and the next double, so it rounds to even (1); any
// digit beyond it, however far out, decides for the next double.
const std::string halfway_above_one = "1.00000000000000011102230246251565404236316680908203125";

// Digit strings far longer than a double needs: a nonzero digit 2000 places past the halfway point
// of 1 + 2^-53 still rounds up, while trailing zeros do not. Exponents cancel across long runs, as
// in 10^-1001 × 10^1000 = 0.1. Million-character runs of zeros or exponent digits must not
// overflow or lose the value, and an exponent of thirty nines is out of range unless the digits
// are zero.
INSTANTIATE_TEST_SUITE_P(
    LongNumbers, ReadNumber,
    testing::Values(
        number_case{halfway_above_one, outcome::read, 1.0, ""},
        number_case{halfway_above_one + std::string(2000, '0') + "1 ", outcome::read,
                    0x1.0000000000001p0, " "},
        number_case{halfway_above_one + std::string(2000, '0') + "1" + std::string(100, '0'),
                    outcome::read, 0x1.0000000000001p0, ""},
        number_case{halfway_above_one + std::string(2000, '0'), outcome::read, 1.0, ""},
        number_case{"0." + std::string(1000, '0') + "1e1000", outcome::read, 0.1, ""},
        number_case{"1" + std::string(500, '0') + "e-500", outcome::read, 1.0, ""},
        number_case{"1e" + std::string(1000, '0') + "5", outcome::read, 1e5, ""},
        // An exponent of a million characters, and a million zeros before the digits.
        number_case{"1e" + std::string(1'000'000, '0') + "5", outcome::read, 1e5, ""},
        number_case{std::string(1'000'000, '0') + "14 ", outcome::read, 14, " "},
        number_case{"0." + std::string(1'000'000, '0') + "14e1000002", outcome::read, 14, ""},
        // Ten to the power of a million and one, scaled back down.
        number_case{"1" + std::string(1'000'001, '0') + "e-1000001", outcome::read, 1.0, ""},
        number_case{"1e" + std::string(30, '9'), outcome::not_a_number, 0, ""},
        number_case{"1e-" + std::string(30, '9'), outcome::not_a_number, 0, ""},
        number_case{"0e" + std::string(30, '9'), outcome::read, 0, ""},
        number_case{std::string(400, '9') + "e-80", outcome::not_a_number, 0, ""},
        number_case{std::string(400, '9') + "e-100", outcome::read, 1e300, ""}));

// The ends of a double's range, where the nearest double is a subnormal, zero or infinite.
INSTANTIATE_TEST_SUITE_P(
    RangeEdges, ReadNumber,
    testing::Values(
        number_case{"4.9406564584124654e-324", outcome::read, 0x1p-1074, ""},
        // 2^-1075, halfway between zero and the smallest subnormal, rounds to even: zero.
        number_case{
            "2.470328229206232720882843964341106861825299013071623822127928412503377536351043"
            "75932649918180817996189898282347722858865463328355177969898199387398005390939063"
            "15035659515570226392290858392449105184435931802849936536152500319370457678249219"
            "36562366986365848075700158576926990370631192827955855133292783433840935197801553"
            "12465972635795746227664652728272200563740064854999770965994704540208281662262378"
            "57393450736339007967761930577506740176324673600968951340535537458516661134223766"
            "67860416215968046191446729184030053005753084904876539171138659164623952491262365"
            "38818796362393732804238910186723484976682350898633885879256283027559956575244555"
            "07255189313690836254779186948667994968324049705821028513185451396213837722826145"
            "437693412532098591327667236328125e-324",
            outcome::not_a_number, 0, ""},
        number_case{"2.4703282292062328e-324", outcome::read, 0x1p-1074, ""},
        number_case{"2.2250738585072011e-308", outcome::read, 0x0.fffffffffffffp-1022, ""},
        // 2^-1022 - 2^-1075, halfway between the largest subnormal and the smallest normal, has
        // 768 significant digits; it rounds to even: the smallest normal.
        number_case{
            "0." + std::string(307, '0') +
                "22250738585072011360574097967091319759348195463516456480234261097248222220210769"
                "45516529523908135087914149158913039621106870086438694594645527657207407820621743"
                "37998814106326732925355228688137214901298112245145188984905722230728525513315575"
                "50159143974763979834118019993239625482890171070818506906306666559949382757725720"
                "15763062690663332647565300009245888316433037779791869612049497390377829704905051"
                "08060994073026293712895895000358379996720725430436028407889577179615094551674824"
                "34710307026091446215722898802581825451803257070188608721131280795122334262883686"
                "22321503775666622503982534335974568884423900265498198385487948292206894721689831"
                "09969836584681402285424333066033985088644580400103493397042756718644338377048603"
                "786162277173854562306587467901408672332763671875",
            outcome::read, 0x1p-1022, ""},
        number_case{"1.7976931348623157e308", outcome::read, 0x1.fffffffffffffp1023, ""},
        // Just below the halfway point between the largest double and 2^1024, and just above it.
        number_case{"1.7976931348623158079e308", outcome::read, 0x1.fffffffffffffp1023, ""},
        number_case{"1.797693134862315808e308", outcome::not_a_number, 0, ""}));

// A million-and-one-digit significand, 10^1000000, times 10^-999999 is exactly 10; reading stops
// at the blank, leaving " x".
TEST(ReadNumber, ReadsAMillionDigitsWhole) {
  string_source in("1" + std::string(1'000'000, '0') + "e-999999 x");
  console_reader reader(in);
  const console_reader::number n = reader.read_number();
  EXPECT_EQ(n.result, outcome::read);
  EXPECT_EQ(n.value, 10.0);
  EXPECT_EQ(in.rest(), " x");
}

// White space, newlines included, is skipped first, and then the next byte is the answer whatever
// it is, so "0c" gives two answers and a NUL byte is one too. The literal's length of 10 drops its
// final newline, so the NUL is the last byte.
TEST(ReadAnswer, TakesOneCharacterAfterWhiteSpace) {
  string_source in(std::string(" \n\t4\n0c\xff\xe0\0\n", 10));
  console_reader reader(in);
  EXPECT_EQ(reader.read_answer(), '4');
  EXPECT_EQ(reader.read_answer(), '0');
  EXPECT_EQ(reader.read_answer(), 'c');
  EXPECT_EQ(reader.read_answer(), '\xff');  // an ordinary byte, not the end of input
  EXPECT_EQ(reader.read_answer(), '\xe0');
  EXPECT_EQ(reader.read_answer(), '\0');
  EXPECT_EQ(reader.read_answer(), std::nullopt);
}

// Only LF ends the line and is consumed with it; a CR on its own or before the LF counts as a
// character of the line, so "x\r\ns\n" leaves "s\n".
TEST(DiscardLine, DropsTheRestOfTheLineWithItsNewline) {
  const struct {
    std::string input;
    std::string rest;
  } cases[] = {
      {"abc 14\n65\n", "65\n"},
      // A lone CR is part of the line, not its end.
      {"x\rs\n14 65\n", "14 65\n"},
      {"x\r\ns\n", "s\n"},
      {"\n65", "65"},
  };
  for (const auto& c : cases) {
    string_source in(c.input);
    console_reader reader(in);
    reader.discard_line();
    EXPECT_EQ(in.rest(), c.rest) << testing::PrintToString(c.input);
  }

  // Without a newline the whole remaining input is dropped, and the next read sees the end of
  // input.
  string_source last("no newline");
  console_reader at_end(last);
  at_end.discard_line();
  EXPECT_EQ(at_end.read_answer(), std::nullopt);
}

// A terminal reports the end of input once and then takes input again; the reader must not read
// past it.
class input_after_end : public byte_source {
 public:
  // Only the first peek sees the end; every later one sees 's', and take consumes nothing.
  std::optional<char> peek() override {
    if (peeks_++ == 0) return std::nullopt;
    return 's';
  }
  void take() override {}

 private:
  int peeks_ = 0;
};

// After reporting the end once, the reader must go on reporting it although the source would now
// offer 's', and read_number must then give end_of_input.
TEST(ReadAnswer, NeverReadsPastTheEndOfInput) {
  input_after_end in;
  console_reader reader(in);
  EXPECT_EQ(reader.read_answer(), std::nullopt);
  EXPECT_EQ(reader.read_answer(), std::nullopt);
  EXPECT_EQ(reader.read_number().result, outcome::end_of_input);
}

}  // namespace
}  // namespace tirvo
