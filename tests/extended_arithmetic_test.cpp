#include "gearing/extended_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gearing/gearing_model.h"

namespace tirvo {
namespace {

using category = extended::category;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double quiet_nan = std::numeric_limits<double>::quiet_NaN();

constexpr extended finite(bool negative, std::int32_t exponent, std::uint64_t significand) {
  return {category::finite, negative, exponent, significand};
}

std::string describe(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

std::string describe(const extended& x) {
  const char* sign = x.negative ? "-" : "+";
  switch (x.kind) {
    case category::zero:
      return std::string(sign) + "zero";
    case category::infinity:
      return std::string(sign) + "infinity";
    case category::nan:
      return "nan";
    case category::finite:
      break;
  }
  char text[80];
  std::snprintf(text, sizeof text, "%s0x%016llx * 2^(%d - 63)", sign,
                static_cast<unsigned long long>(x.significand), static_cast<int>(x.exponent));
  return text;
}

bool same_double(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || bits_of(a) == bits_of(b);
}

// Results worked out by hand (and confirmed on x87 hardware), so they hold on every platform.

// The model's own chain (gearing_model), step by step.
TEST(ExtendedArithmeticTest, GearingChainsGiveTheHardwareDigits) {
  struct chain {
    double pinion, bell, gear_constant, tyre_factor;
    std::int32_t rpm;
    double overall, speed, road;
  };
  const chain chains[] = {
      // 56.849999999999994, shown as 56.8; plain double arithmetic gives 56.850000000000001.
      {14, 64, 7.0 / 3.0, 0.0758, 8000, 0x1.5555555555556p+3, 0x1.d1b71758e2196p-8,
       0x1.c6cccccccccccp+5},
      // 89.650000000000006, shown as 89.7; plain double arithmetic gives 89.649999999999991.
      {22, 72, 25.0 / 9.0, 0.0815, 10000, 0x1.22e8ba2e8ba2ep+3, 0x1.25c3dee78184p-7,
       0x1.669999999999ap+6},
      // 9.4949999999999992, shown as 9.49; a speed factor in plain double arithmetic gives
      // 9.495000000000001.
      {21.1, 65.2, 25.0 / 9.0, 0.0815, 1000, 0x1.12abbec0c66fep+3, 0x1.3721d53cddd6ep-7,
       0x1.2fd70a3d70a3dp+3},
      // 0.0041250000000000002, shown as 0.00413; a road speed in plain double arithmetic gives
      // 0.0041249999999999993.
      {1, 36434.69174503658, 5.8, 0.0758, 11500, 0x1.9cbc9b26c9b28p+17, 0x1.81258295e120dp-22,
       0x1.0e5604189374cp-8},
  };
  for (const chain& c : chains) {
    SCOPED_TRACE(testing::Message() << "pinion " << c.pinion << ", bell " << c.bell);
    const gear_line line =
        compute_gear_line(primary_reduction({c.pinion, c.bell}), c.gear_constant, c.tyre_factor);
    EXPECT_EQ(describe(line.overall_ratio), describe(c.overall));
    EXPECT_EQ(describe(line.speed_factor), describe(c.speed));
    EXPECT_EQ(describe(road_speed(line, c.rpm)), describe(c.road));
  }
}

TEST(ExtendedArithmeticTest, ResultsKeepSixtyFourBits) {
  struct result {
    const char* what;
    extended (*compute)();
    extended expected;
  };
  const result results[] = {
      // 1.0101...b * 2^-2: the 65th bit is 1 and more ones follow, so it rounds up. Taken for a
      // tie, it would stay even and end in ...AAAA.
      {"1 / 3", [] { return divide(1, 3); }, finite(false, -2, 0xAAAA'AAAA'AAAA'AAAB)},
      // 100.100100...b: the 65th bit is 0.
      {"64 / -14", [] { return divide(64, -14); }, finite(true, 2, 0x9249'2492'4924'9249)},
      // Far below any double, but not below this format.
      {"smallest subnormal / largest double",
       [] { return divide(0x1p-1074, 0x1.fffffffffffffp+1023); },
       finite(false, -2098, 0x8000'0000'0000'0400)},
      // 3 * (2^63 + 1) = 0x1'8000'0000'0000'0003: exactly halfway, the odd kept bits round up.
      {"tie, odd kept", [] { return multiply(finite(false, 0, top_bit | 1), 3); },
       finite(false, 1, 0xC000'0000'0000'0002)},
      // 3 * (2^63 + 3) = 0x1'8000'0000'0000'0009: exactly halfway, the even kept bits stay.
      {"tie, even kept", [] { return multiply(finite(true, 0, top_bit | 3), 3); },
       finite(true, 1, 0xC000'0000'0000'0004)},
  };
  for (const result& r : results) {
    EXPECT_EQ(describe(r.compute()), describe(r.expected)) << r.what;
  }
}

TEST(ExtendedArithmeticTest, RoundingAndSpecialValues) {
  struct result {
    const char* what;
    double (*compute)();
    double expected;
  };
  const result results[] = {
      {"tie at 53 bits, even kept",
       [] { return to_double(finite(false, 0, 0x8000'0000'0000'0400)); }, 1.0},
      {"tie at 53 bits, odd kept",
       [] { return to_double(finite(false, 0, 0x8000'0000'0000'0C00)); }, 0x1.0000000000002p+0},
      {"carry into the next power of two",
       [] { return to_double(finite(true, 5, 0xFFFF'FFFF'FFFF'FC00)); }, -0x1p+6},
      {"half the smallest subnormal", [] { return to_double(finite(false, -1075, top_bit)); }, 0.0},
      {"just over half the smallest subnormal",
       [] { return to_double(finite(false, -1075, top_bit | 1)); }, 0x1p-1074},
      // Rounded to 53 bits first, this would be 0x1.8p-1074 and then a tie rounding to 0x1p-1073.
      {"subnormal rounded once",
       [] { return to_double(finite(false, -1074, 0xBFFF'FFFF'FFFF'FFFF)); }, 0x1p-1074},
      {"largest subnormal rounding up to the smallest normal",
       [] { return to_double(finite(false, -1023, ~std::uint64_t{0})); }, 0x1p-1022},
      {"overflow", [] { return to_double(finite(true, 1023, ~std::uint64_t{0})); }, -infinity},
      {"x / 0", [] { return to_double(divide(1, 0)); }, infinity},
      {"x / -0", [] { return to_double(divide(1, -0.0)); }, -infinity},
      {"0 / 0", [] { return to_double(divide(0, 0)); }, quiet_nan},
      {"inf / inf", [] { return to_double(divide(infinity, -infinity)); }, quiet_nan},
      {"-0 / x", [] { return to_double(divide(-0.0, 5)); }, -0.0},
      {"x / inf", [] { return to_double(divide(-3, infinity)); }, -0.0},
      {"0 * inf", [] { return to_double(multiply(to_extended(0), infinity)); }, quiet_nan},
      {"nan * x", [] { return to_double(multiply(to_extended(quiet_nan), 2)); }, quiet_nan},
      {"-inf * -x", [] { return to_double(multiply(to_extended(-infinity), -2)); }, infinity},
      {"subnormal * x", [] { return to_double(multiply(to_extended(-0x1p-1074), 0x1.8p+1000)); },
       -0x1.8p-74},
  };
  for (const result& r : results) {
    const double got = r.compute();
    EXPECT_TRUE(same_double(got, r.expected))
        << r.what << ": " << describe(got) << ", expected " << describe(r.expected);
  }
}

// Differential tests against the x87 extended format, where the build has it.

constexpr bool hardware_has_extended = std::numeric_limits<long double>::digits == 64;
constexpr std::uint64_t default_iterations = 2'000'000;

std::uint64_t iterations() {
  if (const char* text = std::getenv("TIRVO_DIFF_ITERATIONS")) {
    char* end = nullptr;
    const auto count = std::strtoull(text, &end, 10);
    if (end != text && *end == '\0' && count > 0) return count;
  }
  return default_iterations;
}

// Exact where long double is the extended format.
long double hardware_value(const extended& x) {
  long double value = 0;
  switch (x.kind) {
    case category::zero:
      break;
    case category::infinity:
      value = std::numeric_limits<long double>::infinity();
      break;
    case category::nan:
      return std::numeric_limits<long double>::quiet_NaN();
    case category::finite:
      value = std::ldexp(static_cast<long double>(x.significand), x.exponent - 63);
      break;
  }
  return x.negative ? -value : value;
}

extended from_hardware(long double x) {
  if (std::isnan(x)) return {category::nan, false, 0, 0};
  const bool negative = std::signbit(x);
  if (std::isinf(x)) return {category::infinity, negative, 0, 0};
  if (x == 0) return {category::zero, negative, 0, 0};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [1/2, 1)
  return finite(negative, exponent - 1, static_cast<std::uint64_t>(std::ldexp(fraction, 64)));
}

bool same_extended(const extended& a, const extended& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == category::nan) return true;
  if (a.negative != b.negative) return false;
  return a.kind != category::finite || (a.exponent == b.exponent && a.significand == b.significand);
}

// Counts disagreements and keeps the first few for the failure message.
struct mismatches {
  std::uint64_t count = 0;
  std::string first;

  void add(const std::string& what) {
    if (count++ < 8) first += what + "\n";
  }
};

struct operation {
  enum class kind { divide, multiply, round } op;
  extended a;
  double x;
  double y;
};

operation dividing(double x, double y) { return {operation::kind::divide, {}, x, y}; }
operation multiplying(const extended& a, double y) { return {operation::kind::multiply, a, 0, y}; }
operation rounding(const extended& a) { return {operation::kind::round, a, 0, 0}; }

void check(const operation& o, mismatches& log) {
  extended got;
  long double want = 0;
  std::string what;
  switch (o.op) {
    case operation::kind::round: {
      const double rounded = to_double(o.a);
      const auto expected = static_cast<double>(hardware_value(o.a));
      if (!same_double(rounded, expected)) {
        log.add("to_double(" + describe(o.a) + ") = " + describe(rounded) + ", hardware " +
                describe(expected));
      }
      return;
    }
    case operation::kind::divide:
      got = divide(o.x, o.y);
      want = static_cast<long double>(o.x) / o.y;
      if (same_extended(got, from_hardware(want)) &&
          same_double(to_double(got), static_cast<double>(want))) {
        return;
      }
      what = "divide(" + describe(o.x) + ", " + describe(o.y) + ")";
      break;
    case operation::kind::multiply:
      got = multiply(o.a, o.y);
      want = hardware_value(o.a) * o.y;
      if (same_extended(got, from_hardware(want)) &&
          same_double(to_double(got), static_cast<double>(want))) {
        return;
      }
      what = "multiply(" + describe(o.a) + ", " + describe(o.y) + ")";
      break;
  }
  log.add(what + " = " + describe(got) + " -> " + describe(to_double(got)) + ", hardware " +
          describe(from_hardware(want)) + " -> " + describe(static_cast<double>(want)));
}

bool coin(std::mt19937_64& random) { return (random() & 1) != 0; }

int uniform(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

double with_sign(bool negative, double x) { return negative ? -x : x; }

// significand (at most 53 bits) * 2^exponent, exactly.
double make_double(bool negative, std::uint64_t significand, int exponent) {
  return with_sign(negative, std::ldexp(static_cast<double>(significand), exponent));
}

const double special_doubles[] = {0.0,
                                  -0.0,
                                  infinity,
                                  -infinity,
                                  quiet_nan,
                                  1.0,
                                  -1.0,
                                  0x1p-1074,
                                  -0x1p-1074,
                                  0x0.fffffffffffffp-1022,
                                  0x1p-1022,
                                  0x1.fffffffffffffp+1023,
                                  -0x1.fffffffffffffp+1023};

// Any double, with every exponent equally likely, plus subnormals, everyday magnitudes and the
// special values often enough to matter.
double random_double(std::mt19937_64& random) {
  const auto pick = random() % 32;
  const std::uint64_t sign = random() & top_bit;
  const std::uint64_t fraction = random() >> 12;
  if (pick == 0) return special_doubles[random() % std::size(special_doubles)];
  if (pick < 4) {  // subnormal, sometimes with only a few bits
    return from_bits(sign | (fraction >> (random() % 53)));
  }
  const std::uint64_t field = pick < 10 ? 1023 + random() % 64 - 32 : 1 + random() % 2046;
  return from_bits(sign | (field << 52) | fraction);
}

extended random_extended(std::mt19937_64& random) {
  const auto pick = random() % 16;
  const bool negative = coin(random);
  if (pick == 0) {
    const category kinds[] = {category::zero, category::infinity, category::nan};
    return {kinds[random() % 3], negative, 0, 0};
  }
  const int exponent = pick < 8 ? uniform(random, -2200, 2200) : uniform(random, -64, 64);
  return finite(negative, exponent, random() | top_bit);
}

TEST(ExtendedArithmeticDifferentialTest, DivideMatchesHardware) {
  if (!hardware_has_extended) GTEST_SKIP() << "long double is not the x87 extended format";
  std::mt19937_64 random(0x7469'7276'6f01);
  mismatches log;
  for (std::uint64_t i = iterations(); i > 0; --i) {
    const double x = random_double(random);
    check(dividing(x, random_double(random)), log);
  }
  EXPECT_EQ(log.count, 0u) << log.first;
}

TEST(ExtendedArithmeticDifferentialTest, MultiplyMatchesHardware) {
  if (!hardware_has_extended) GTEST_SKIP() << "long double is not the x87 extended format";
  std::mt19937_64 random(0x7469'7276'6f02);
  mismatches log;
  for (std::uint64_t i = iterations(); i > 0; --i) {
    extended a = random_extended(random);
    const double y = random_double(random);
    const extended b = to_extended(y);
    // Steer some products to just around the subnormal range of a double.
    if (a.kind == category::finite && b.kind == category::finite && random() % 4 == 0) {
      a.exponent = uniform(random, -1090, -1015) - b.exponent;
    }
    check(multiplying(a, y), log);
  }
  EXPECT_EQ(log.count, 0u) << log.first;
}

// The model's own chain (primary_reduction, compute_gear_line, road_speed) against the same
// operations in the hardware's extended format.
TEST(ExtendedArithmeticDifferentialTest, GearingChainsMatchHardware) {
  if (!hardware_has_extended) GTEST_SKIP() << "long double is not the x87 extended format";
  std::mt19937_64 random(0x7469'7276'6f03);
  mismatches log;
  for (std::uint64_t i = iterations(); i > 0; --i) {
    const double bell = random_double(random);
    const double pinion = random_double(random);
    const double gear_constant = random_double(random);
    const double tyre_factor = random_double(random);
    const auto rpm = static_cast<std::int32_t>(coin(random) ? random() : random() % 20000);

    for (const double x : {bell, pinion, gear_constant, tyre_factor}) {
      if (!same_extended(to_extended(x), from_hardware(x)) ||
          !same_double(to_double(to_extended(x)), x)) {
        log.add("to_extended(" + describe(x) + ") = " + describe(to_extended(x)));
      }
    }

    const auto hardware_overall =
        static_cast<double>(static_cast<long double>(bell) / pinion * gear_constant);
    const auto hardware_speed =
        static_cast<double>(static_cast<long double>(tyre_factor) / hardware_overall);
    const auto hardware_road =
        static_cast<double>(static_cast<long double>(static_cast<double>(rpm)) * hardware_speed);
    const gear_line line =
        compute_gear_line(primary_reduction({pinion, bell}), gear_constant, tyre_factor);
    const double overall = line.overall_ratio;
    const double speed = line.speed_factor;
    const double road = road_speed(line, rpm);
    if (!same_double(overall, hardware_overall) || !same_double(speed, hardware_speed) ||
        !same_double(road, hardware_road)) {
      log.add("bell " + describe(bell) + ", pinion " + describe(pinion) + ", gear constant " +
              describe(gear_constant) + ", tyre factor " + describe(tyre_factor) + ", rpm " +
              std::to_string(rpm) + ": " + describe(overall) + ", " + describe(speed) + ", " +
              describe(road) + "; hardware " + describe(hardware_overall) + ", " +
              describe(hardware_speed) + ", " + describe(hardware_road));
    }
  }
  EXPECT_EQ(log.count, 0u) << log.first;
}

// Families of operands built so that the rounding decision is as close as it gets. Each maker
// appends its cases; random parts pick the kept bits' parity, the signs and the scale.
using case_maker = void (*)(std::mt19937_64&, std::vector<operation>&);

constexpr int cases_per_family = 20000;

// a * (1 + 2^-52): the 52 dropped bits of the product are exactly the low 52 bits of a's
// significand, so they can be set to a tie, to one unit either side of it, or to nothing.
void ties_times_one_plus_ulp(std::mt19937_64& random, std::vector<operation>& cases) {
  constexpr std::uint64_t half = std::uint64_t{1} << 51;
  const std::uint64_t dropped[] = {half, half + 1, half - 1, 0, 1, 2 * half - 1};
  for (int i = 0; i < cases_per_family; ++i) {
    const std::uint64_t high = (random() | top_bit) & ~(2 * half - 1);
    const extended a = finite(coin(random), uniform(random, -1100, 1100),
                              high | dropped[random() % std::size(dropped)]);
    cases.push_back(multiplying(
        a, make_double(coin(random), (std::uint64_t{1} << 52) + 1, uniform(random, -1074, 970))));
  }
}

// a * b for an odd 53-bit b: with a's significand ending in 1 followed by as many zeros as the
// product drops, the dropped part is exactly one half. Where the product has 117 bits a ends in
// 1 and 52 zeros, and both factors are at least 1.5 so that it does; where it has 116 bits, a
// ends in 1 and 51 zeros and the factors stay small enough.
void ties_times_odd(std::mt19937_64& random, std::vector<operation>& cases) {
  for (int i = 0; i < cases_per_family; ++i) {
    std::uint64_t a_significand = 0;
    std::uint64_t b_significand = 0;
    if (coin(random)) {
      a_significand = ((0x600 + random() % 0x200) << 53) | (std::uint64_t{1} << 52);
      b_significand = ((std::uint64_t{3} << 51) + random() % (std::uint64_t{1} << 51)) | 1;
    } else {
      a_significand = ((0x800 + random() % 0x200) << 52) | (std::uint64_t{1} << 51);
      b_significand = ((std::uint64_t{1} << 52) + random() % (std::uint64_t{1} << 51)) | 1;
    }
    const extended a = finite(coin(random), uniform(random, -1100, 1100), a_significand);
    cases.push_back(
        multiplying(a, make_double(coin(random), b_significand, uniform(random, -1074, 970))));
  }
}

// (1 / y) * y and (x / y) * y land next to a power of two, or next to x, from either side;
// rounding can carry the product into the next binade.
void products_next_to_powers_of_two(std::mt19937_64& random, std::vector<operation>& cases) {
  for (int i = 0; i < cases_per_family; ++i) {
    const double y = make_double(coin(random), (random() >> 11) | (std::uint64_t{1} << 52),
                                 uniform(random, -600, 550));
    const double x =
        coin(random) ? 1.0 : make_double(false, random() >> 11, uniform(random, -600, 550));
    cases.push_back(multiplying(divide(x, y), y));
  }
}

// Solves for a dividend m with m * 2^65 = t (mod d), by halving t modulo the odd d 65 times.
// With d/2 <= m < d the 65 bits of m / d are the 64 kept bits and the round bit, and t is the
// remainder: 1 or 2 is just past a 65-bit point, d - 1 or d - 2 just short of the next one.
void quotients_next_to_halfway(std::mt19937_64& random, std::vector<operation>& cases) {
  for (int made = 0; made < cases_per_family;) {
    const std::uint64_t divisor = (random() >> 11) | (std::uint64_t{1} << 52) | 1;
    const std::uint64_t remainders[] = {1, 2, divisor - 1, divisor - 2};
    std::uint64_t dividend = remainders[random() % std::size(remainders)];
    for (int step = 0; step < 65; ++step) {
      dividend = (dividend % 2 == 0 ? dividend : dividend + divisor) / 2;
    }
    if (2 * dividend < divisor) continue;
    const int scale = uniform(random, -900, 900);
    cases.push_back(dividing(make_double(coin(random), dividend, scale + uniform(random, -60, 60)),
                             make_double(coin(random), divisor, scale - 52)));
    ++made;
  }
}

// x / y for y a unit in the last place away from x: quotients just either side of one.
void quotients_next_to_one(std::mt19937_64& random, std::vector<operation>& cases) {
  for (int i = 0; i < cases_per_family; ++i) {
    const double x = make_double(coin(random), (random() >> 11) | (std::uint64_t{1} << 52),
                                 uniform(random, -1070, 970));
    const double neighbour = std::nextafter(x, coin(random) ? infinity : 0.0);
    cases.push_back(coin(random) ? dividing(x, neighbour) : dividing(neighbour, x));
  }
}

// Quotients that are subnormal as doubles, or just too small to be one.
void quotients_into_subnormals(std::mt19937_64& random, std::vector<operation>& cases) {
  for (int i = 0; i < cases_per_family; ++i) {
    const int target = uniform(random, -1080, -1018);
    const int x_exponent = uniform(random, -1022, target + 1023);
    cases.push_back(dividing(make_double(coin(random), random() >> 11, x_exponent - 52),
                             make_double(coin(random), (random() >> 11) | (std::uint64_t{1} << 52),
                                         x_exponent - target - 52)));
  }
}

// Values whose 11 bits below a double's precision are exactly one half, or one unit either side.
void double_ties(std::mt19937_64& random, std::vector<operation>& cases) {
  const std::uint64_t dropped[] = {0x400, 0x3FF, 0x401};
  for (int i = 0; i < cases_per_family; ++i) {
    const std::uint64_t significand =
        ((random() | top_bit) & ~std::uint64_t{0x7FF}) | dropped[random() % std::size(dropped)];
    cases.push_back(rounding(finite(coin(random), uniform(random, -1022, 1023), significand)));
  }
}

// The top of a binade: rounding up carries into the next exponent, at the top of the range into
// infinity.
void double_carries_and_overflow(std::mt19937_64& random, std::vector<operation>& cases) {
  const std::uint64_t significands[] = {~std::uint64_t{0}, 0xFFFF'FFFF'FFFF'FC00,
                                        0xFFFF'FFFF'FFFF'FBFF, 0xFFFF'FFFF'FFFF'F400, top_bit};
  const int exponents[] = {-1023, -1022, 0, 1022, 1023, 1024, 2000};
  for (const std::uint64_t significand : significands) {
    for (const int exponent : exponents) {
      cases.push_back(rounding(finite(false, exponent, significand)));
      cases.push_back(rounding(finite(true, exponent, significand)));
    }
  }
  for (int i = 0; i < cases_per_family; ++i) {
    cases.push_back(rounding(finite(coin(random), uniform(random, -1030, 1030),
                                    significands[random() % std::size(significands)])));
  }
}

// Below the normal range: random values, and exactly halfway (or one unit either side) at the
// reduced precision of each subnormal binade, down to where everything rounds to zero.
void double_subnormals(std::mt19937_64& random, std::vector<operation>& cases) {
  for (int i = 0; i < cases_per_family; ++i) {
    const int exponent = uniform(random, -1078, -1023);
    const int dropped = -1011 - exponent;  // bits below the subnormal's last place
    std::uint64_t significand = random() | top_bit;
    if (coin(random) && dropped <= 64) {
      const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
      // With nothing kept, half is the top bit itself and cannot be undercut.
      const std::uint64_t kept = dropped == 64 ? 0 : significand & ~(2 * half - 1);
      const std::uint64_t offsets[] = {0, 1, ~std::uint64_t{0}};
      significand = kept | (half + offsets[random() % (dropped == 64 ? 2 : 3)]);
    }
    cases.push_back(rounding(finite(coin(random), exponent, significand)));
  }
}

// Every pairing of zeros, infinities, NaN and signed finite values.
void special_operands(std::mt19937_64&, std::vector<operation>& cases) {
  const extended specials[] = {
      {category::zero, false, 0, 0},     {category::zero, true, 0, 0},
      {category::infinity, false, 0, 0}, {category::infinity, true, 0, 0},
      {category::nan, false, 0, 0},      finite(false, 0, top_bit),
      finite(true, -1074, top_bit),      finite(false, 2000, ~std::uint64_t{0})};
  for (const double x : special_doubles) {
    for (const double y : special_doubles) cases.push_back(dividing(x, y));
  }
  for (const extended& a : specials) {
    cases.push_back(rounding(a));
    for (const double y : special_doubles) cases.push_back(multiplying(a, y));
  }
}

TEST(ExtendedArithmeticDifferentialTest, HardRoundingCasesMatchHardware) {
  if (!hardware_has_extended) GTEST_SKIP() << "long double is not the x87 extended format";
  struct family {
    const char* name;
    case_maker make;
  };
  const family families[] = {
      {"64-bit ties times 1 + 2^-52", ties_times_one_plus_ulp},
      {"64-bit ties times odd significands", ties_times_odd},
      {"products next to powers of two", products_next_to_powers_of_two},
      {"quotients next to 64-bit halfway points", quotients_next_to_halfway},
      {"quotients next to one", quotients_next_to_one},
      {"quotients into the subnormal range", quotients_into_subnormals},
      {"53-bit ties", double_ties},
      {"carries and overflow", double_carries_and_overflow},
      {"subnormal and vanishing doubles", double_subnormals},
      {"special operands", special_operands},
  };
  std::mt19937_64 random(0x7469'7276'6f04);
  for (const family& f : families) {
    std::vector<operation> cases;
    f.make(random, cases);
    mismatches log;
    for (const operation& o : cases) check(o, log);
    EXPECT_EQ(log.count, 0u) << f.name << ":\n" << log.first;
  }
}

}  // namespace
}  // namespace tirvo
