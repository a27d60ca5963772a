/*
 * Tests the gearing model: finding gearbox layouts and tyre sizes by their one-character codes,
 * the physical gear each layout column names, and the gear lines computed from a primary drive of
 * pinion and bell tooth counts, a layout and a tyre. The figures are checked against worked
 * values, against each other across layouts and tyres, and against the gear constants themselves.
 * Road speed is checked as engine speed times speed factor, including halfway values whose side is
 * set by intermediate rounding. Rows are fetched through layout_of and tyre_of, which throw on a
 * missing code, so only the asking test fails.
 */
#include "gearing/gearing_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gearing/extended_arithmetic.h"
#include "model_lookup.h"

namespace tirvo {
namespace {

// Lookup is by exact character: the upper-case forms, the neighbouring digits, NUL and 0xff find
// nothing, and the layout codes '3' and '4' are no tyre codes.
TEST(GearingModel, FindsOnlyTheExactCodes) {
  for (char code : {'3', '4', 'c', 'i'}) {
    ASSERT_NE(find_gearbox_layout(code), nullptr) << code;
    EXPECT_EQ(find_gearbox_layout(code)->code, code);
  }
  for (char code : {'0', '5'}) {
    ASSERT_NE(find_tyre_size(code), nullptr) << code;
    EXPECT_EQ(find_tyre_size(code)->code, code);
  }
  for (char code : {'C', 'I', '1', '6', 's', '\0', '\xff'}) {
    EXPECT_EQ(find_gearbox_layout(code), nullptr) << code;
  }
  for (char code : {'1', '6', '3', '4', 'o', '\0'}) {
    EXPECT_EQ(find_tyre_size(code), nullptr) << code;
  }
  // Exact equality holds only if the stored factors are these very literals.
  EXPECT_EQ(tyre_of('0').tyre_factor, 0.0758);
  EXPECT_EQ(tyre_of('5').tyre_factor, 0.0815);
}

// Whatever its column is called, a gear is the gear of the box it is: the short fourth is the
// fourth of "c" and the fifth of "i", the top gear the third of "3" and the fourth of "4" and "i".
TEST(GearboxLayouts, NameThePhysicalGearOfEachColumn) {
  using enum physical_gear;
  // Each layout code paired with the physical gears its columns must name, in column order.
  const struct {
    char layout;
    std::vector<physical_gear> gears;
  } layouts[] = {
      {'3', {first, three_speed_second, top}},
      {'4', {first, second, third, top}},
      {'c', {first, second, third, short_fourth}},
      {'i', {first, second, third, top, short_fourth}},
  };
  for (const auto& [code, expected] : layouts) {
    std::vector<physical_gear> gears;
    for (const layout_gear& gear : layout_of(code).gears) gears.push_back(gear.physical_gear);
    EXPECT_EQ(gears, expected) << code;
  }
}

// The physical gears come lowest first, the order of their falling constants, and two columns
// share one exactly when they share the constant, in every layout.
TEST(GearboxLayouts, GiveOnePhysicalGearOneConstant) {
  // Columns from every layout are pooled, so each pair below is compared across layouts as well as
  // within one.
  std::vector<layout_gear> all;
  for (const gearbox_layout& layout : gearbox_layout_table()) {
    all.insert(all.end(), layout.gears.begin(), layout.gears.end());
  }
  for (const layout_gear& a : all) {
    for (const layout_gear& b : all) {
      EXPECT_EQ(a.physical_gear == b.physical_gear, a.gear_constant == b.gear_constant)
          << a.gear_constant << " " << b.gear_constant;
      // A lower physical gear must have the larger constant, so the enum's order runs from the
      // lowest gear up.
      EXPECT_EQ(a.physical_gear<b.physical_gear, a.gear_constant> b.gear_constant)
          << a.gear_constant << " " << b.gear_constant;
    }
  }
}

// One worked pass: a drive, a layout and a tyre, with the expected figures for each column in
// order.
struct pass_case {
  double pinion;
  double bell;
  char layout;
  char tyre;
  std::vector<double> overall_ratios;
  std::vector<double> speed_factors;

  friend void PrintTo(const pass_case& c, std::ostream* os) {
    *os << c.pinion << '/' << c.bell << " layout " << c.layout << " tyre " << c.tyre;
  }
};

class GearLines : public testing::TestWithParam<pass_case> {};

TEST_P(GearLines, MatchTheWorkedFigures) {
  const pass_case& c = GetParam();
  const std::vector<gear_line> lines =
      compute_gear_lines({c.pinion, c.bell}, layout_of(c.layout), tyre_of(c.tyre));
  // Sizes are asserted first so that indexing the expected vectors below stays in range.
  ASSERT_EQ(lines.size(), c.overall_ratios.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The worked figures are cut after nine significant digits.
    EXPECT_NEAR(lines[i].overall_ratio, c.overall_ratios[i], c.overall_ratios[i] * 1e-8) << i;
    EXPECT_NEAR(lines[i].speed_factor, c.speed_factors[i], c.speed_factors[i] * 1e-8) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PassesOf14And65, GearLines,
    testing::Values(pass_case{14,
                              65,
                              '4',
                              '0',
                              {26.9285714, 17.9081632, 12.8968253, 9.70779220},
                              {0.00281485411, 0.00423270655, 0.00587741538, 0.00780816053}},
                    pass_case{14,
                              65,
                              'i',
                              '0',
                              {26.9285714, 17.9081632, 12.8968253, 9.70779220, 10.8333333},
                              {0.00281485411, 0.00423270655, 0.00587741538, 0.00780816053,
                               0.00699692307}},
                    pass_case{14,
                              65,
                              'c',
                              '0',
                              {26.9285714, 17.9081632, 12.8968253, 10.8333333},
                              {0.00281485411, 0.00423270655, 0.00587741538, 0.00699692307}},
                    pass_case{14,
                              65,
                              '3',
                              '0',
                              {26.9285714, 15.0892857, 9.70779220},
                              {0.00281485411, 0.00502343195, 0.00780816053}},
                    // Worked with exact fractions: 65 / 14.5 * 5.8 is exactly 26.
                    pass_case{14.5,
                              65,
                              '4',
                              '0',
                              {26.0, 17.2906403, 12.4521072, 9.37304075},
                              {0.00291538461, 0.00438387464, 0.00608732307, 0.00808702341}}));

// With 20/20 the drive ratio is exactly 1, so each overall ratio must equal its gear constant bit
// for bit, not merely nearly.
TEST(GearLines, EqualToothCountsGiveTheGearConstantsExactly) {
  for (char code : {'3', '4', 'c', 'i'}) {
    const gearbox_layout& l = layout_of(code);
    const std::vector<gear_line> lines = compute_gear_lines({20, 20}, l, tyre_of('0'));
    ASSERT_EQ(lines.size(), l.gears.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].overall_ratio, l.gears[i].gear_constant) << code << i;
    }
  }
}

// Column indices of the shared gears: top is three[2] and four[3], the short fourth is
// short_four[3] and beside[4]; exact equality requires one arithmetic path per physical gear.
TEST(GearLines, LayoutsShareTheirGearsExactly) {
  const primary_drive drive{14, 65};
  const auto three = compute_gear_lines(drive, layout_of('3'), tyre_of('0'));
  const auto four = compute_gear_lines(drive, layout_of('4'), tyre_of('0'));
  const auto short_four = compute_gear_lines(drive, layout_of('c'), tyre_of('0'));
  const auto beside = compute_gear_lines(drive, layout_of('i'), tyre_of('0'));
  EXPECT_EQ(three[2].overall_ratio, four[3].overall_ratio);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(beside[i].speed_factor, four[i].speed_factor);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(short_four[i].speed_factor, four[i].speed_factor);
  EXPECT_EQ(short_four[3].overall_ratio, beside[4].overall_ratio);
  EXPECT_EQ(short_four[3].speed_factor, beside[4].speed_factor);
}

TEST(GearLines, TheWiderTyreScalesOnlyTheSpeedFactors) {
  const auto narrow = compute_gear_lines({14, 65}, layout_of('i'), tyre_of('0'));
  const auto wide = compute_gear_lines({14, 65}, layout_of('i'), tyre_of('5'));
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    EXPECT_EQ(narrow[i].overall_ratio, wide[i].overall_ratio);
    // Only the tyre factor differs, so the wide speed factor is the narrow one times 0.0815 /
    // 0.0758, allowed a relative error of 2^-51 since the two roundings differ.
    const double scaled = narrow[i].speed_factor * (0.0815 / 0.0758);
    EXPECT_NEAR(wide[i].speed_factor, scaled, std::abs(scaled) * 0x1p-51) << i;
  }
}

TEST(RoadSpeed, IsEngineSpeedTimesSpeedFactor) {
  const auto lines = compute_gear_lines({14, 65}, layout_of('4'), tyre_of('0'));
  // 1000 rpm × 0.00281485411 = 2.81485411, and 12000 × 0.00780816053 = 93.6979264 in top gear.
  EXPECT_NEAR(road_speed(lines[0], 1000), 2.81485411, 1e-8);
  EXPECT_NEAR(road_speed(lines[0], 12000), 33.7782493, 1e-7);
  EXPECT_NEAR(road_speed(lines[3], 12000), 93.6979264, 1e-7);
}

// Both speeds are exactly halfway between two three-digit texts in real arithmetic; the 64-bit
// intermediate rounding decides on which side of the half the stored double falls.
TEST(RoadSpeed, HalfwayValuesFallWhereExtendedPrecisionPutsThem) {
  const auto short_four = compute_gear_lines({14, 64}, layout_of('c'), tyre_of('0'));
  const double at_8000 = road_speed(short_four[3], 8000);
  // bits_of compares the exact representation; the stored value lies just below 56.85, so at three
  // digits it is written 56.8.
  EXPECT_EQ(bits_of(at_8000), bits_of(56.849999999999994));
  EXPECT_LT(at_8000, 56.85);

  const auto four = compute_gear_lines({22, 72}, layout_of('4'), tyre_of('5'));
  const double at_10000 = road_speed(four[2], 10000);
  // This one lies just above 89.65, so the opposite side of the half from the case above.
  EXPECT_EQ(bits_of(at_10000), bits_of(89.650000000000006));
}

}  // namespace
}  // namespace tirvo
