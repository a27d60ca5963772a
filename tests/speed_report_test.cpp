#include "dialogue/speed_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "gearing/gearing_model.h"
#include "model_lookup.h"

namespace tirvo {
namespace {

struct report {
  std::string listing;
  std::vector<std::string> table_lines;  // without their newlines
};

report write_report(primary_drive drive, char layout_code, char tyre_code) {
  const gearbox_layout& layout = layout_of(layout_code);
  const auto lines = compute_gear_lines(drive, layout, tyre_of(tyre_code));
  string_sink listing;
  print_ratio_listing(listing, drive, layout, lines);
  string_sink table;
  print_speed_table(table, layout, lines);
  report result{listing.str(), {}};
  std::istringstream split(table.str());
  for (std::string line; std::getline(split, line);) result.table_lines.push_back(line);
  EXPECT_TRUE(table.str().ends_with('\n'));
  return result;
}

// The place of `rpm` among the table's engine speeds; one past them for any other speed, which
// makes a row's lookup throw.
std::size_t row_index(std::int32_t rpm) {
  const std::span<const std::int32_t> speeds = table_engine_speeds();
  return static_cast<std::size_t>(std::find(speeds.begin(), speeds.end(), rpm) - speeds.begin());
}

// The table: an empty line, the header, an empty line, then a row per engine speed, each followed
// by an empty line.
std::string row(const report& r, std::int32_t rpm) {
  return r.table_lines.at(3 + 2 * row_index(rpm));
}

TEST(RatioListing, EchoesTheDriveAndListsEveryGearAtSixDigits) {
  EXPECT_EQ(write_report({14, 65}, '4', '0').listing,
            "Hai scelto la primaria 14/65. \n"
            "Ecco i rapporti delle singole marce: \n"
            "Prima: 26.9286\n"
            "Seconda: 17.9082\n"
            "Terza: 12.8968\n"
            "Quarta: 9.70779\n"
            "\n");
  EXPECT_EQ(write_report({14.5, 65}, 'c', '5').listing,
            "Hai scelto la primaria 14.5/65. \n"
            "Ecco i rapporti delle singole marce: \n"
            "Prima:   26\n"
            "Seconda: 17.2906\n"
            "Terza: 12.4521\n"
            "Quarta: 10.4598\n"
            "\n");
  EXPECT_EQ(write_report({14.1234, 65.987654}, '3', '0').listing,
            "Hai scelto la primaria 14.1234/65.9877. \n"
            "Ecco i rapporti delle singole marce: \n"
            "Prima: 27.0989\n"
            "Seconda: 15.1847\n"
            "Terza: 9.76919\n"
            "\n");
  EXPECT_EQ(write_report({20, 20}, 'i', '0').listing,
            "Hai scelto la primaria 20/20. \n"
            "Ecco i rapporti delle singole marce: \n"
            "Prima:  5.8\n"
            "Seconda: 3.85714\n"
            "Terza: 2.77778\n"
            "Quarta: 2.09091\n"
            "Quarta corta: 2.33333\n"
            "\n");
}

struct header_case {
  char layout;
  std::string header;

  friend void PrintTo(const header_case& c, std::ostream* os) { *os << "layout " << c.layout; }
};

class SpeedTableHeader : public testing::TestWithParam<header_case> {};

TEST_P(SpeedTableHeader, EndsEachLabelAboveItsColumn) {
  const report r = write_report({14, 65}, GetParam().layout, '0');
  ASSERT_EQ(r.table_lines.size(), 3 + 2 * table_engine_speeds().size());
  EXPECT_EQ(r.table_lines[0], "");
  EXPECT_EQ(r.table_lines[1], GetParam().header);
  EXPECT_EQ(r.table_lines[2], "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayout, SpeedTableHeader,
    testing::Values(header_case{'3', "             Prima   Seconda   Terza "},
                    header_case{'4', "             Prima   Seconda     Terza  Quarta "},
                    header_case{'c', "             Prima   Seconda     Terza  Quarta "},
                    header_case{'i',
                                "             Prima   Seconda     Terza    Quarta  Quarta "
                                "corta "}));

TEST(SpeedTable, HasARowPerEngineSpeedAlignedOnItsColumns) {
  const struct {
    char layout;
    std::vector<std::size_t> column_ends;
  } layouts[] = {{'3', {18, 28, 38}},
                 {'4', {18, 28, 38, 48}},
                 {'c', {18, 28, 38, 48}},
                 {'i', {18, 28, 38, 48, 62}}};
  for (const auto& [code, column_ends] : layouts) {
    const report r = write_report({14, 65}, code, '5');
    for (const std::int32_t rpm : table_engine_speeds()) {
      const std::string line = row(r, rpm);
      SCOPED_TRACE(line);
      EXPECT_EQ(line.substr(0, 8), (rpm < 10000 ? "  " : " ") + std::to_string(rpm) + ": ");
      EXPECT_EQ(line.size(), column_ends.back());
      for (std::size_t end : column_ends) {
        EXPECT_NE(line[end - 1], ' ');
        if (end < line.size()) {
          EXPECT_EQ(line[end], ' ');
        }
      }
      EXPECT_EQ(r.table_lines.at(4 + 2 * row_index(rpm)), "");
    }
  }
}

TEST(SpeedTable, WritesSpeedsInGeneralNotationAtThreeDigits) {
  const report four = write_report({14, 65}, '4', '0');
  EXPECT_EQ(row(four, 1000), "  1000:       2.81      4.23      5.88      7.81");
  EXPECT_EQ(row(four, 4500), "  4500:       12.7        19      26.4      35.1");
  EXPECT_EQ(row(four, 12000), " 12000:       33.8      50.8      70.5      93.7");

  const report beside = write_report({14, 65}, 'i', '0');
  EXPECT_EQ(row(beside, 1000), row(four, 1000) + "             7");
  EXPECT_EQ(row(beside, 12000), row(four, 12000) + "            84");

  // A long primary: past 100 km/h no decimals are left.
  const report fast = write_report({20, 40}, '3', '5');
  EXPECT_EQ(row(fast, 12000), " 12000:       84.3       150       234");
}

TEST(SpeedTable, SwitchesToScientificNotationFromAThousand) {
  // A pinion of 1000 on a bell of 1: 13.1 km/h per rpm in first gear.
  const report r = write_report({1000, 1}, '3', '0');
  EXPECT_EQ(row(r, 1000), "  1000:   1.31e+04  2.33e+04  3.63e+04");
}

// The text of one gear's cell in the row of `rpm`: cells hold no blanks, so the row splits at them.
std::string cell(const report& r, int rpm, std::size_t gear) {
  std::istringstream split(row(r, rpm));
  std::string text;
  for (std::size_t i = 0; i <= gear + 1; ++i) split >> text;  // the first word is "1000:"
  return text;
}

// The one test that spells the engine speeds; the others take them from the table.
TEST(SpeedTable, RunsFrom1000To12000RpmInStepsOf500) {
  std::vector<std::int32_t> expected;
  for (std::int32_t rpm = 1000; rpm <= 12000; rpm += 500) expected.push_back(rpm);
  const std::span<const std::int32_t> speeds = table_engine_speeds();
  EXPECT_EQ(std::vector<std::int32_t>(speeds.begin(), speeds.end()), expected);
}

// What the table shows is handed to other views of a pass as the table writes it.
TEST(SpeedTable, ExposesItsEngineSpeedsCellsAndGearNames) {
  const std::span<const std::int32_t> speeds = table_engine_speeds();

  for (const primary_drive drive : {primary_drive{14, 65}, primary_drive{1000, 1}}) {
    const gearbox_layout& layout = layout_of('i');
    const auto lines = compute_gear_lines(drive, layout, tyre_of('5'));
    const report r = write_report(drive, 'i', '5');
    for (std::size_t i = 0; i < speeds.size(); ++i) {
      EXPECT_EQ(r.table_lines.at(3 + 2 * i).substr(0, 6),
                std::string(speeds[i] < 10000 ? 2 : 1, ' ') + std::to_string(speeds[i]));
      for (std::size_t g = 0; g < lines.size(); ++g) {
        EXPECT_EQ(speed_cell(lines[g], speeds[i]), cell(r, speeds[i], g)) << speeds[i] << " " << g;
      }
    }
  }

  // A row is its engine speed's field and its cells' fields, blanks and all, in every layout.
  for (const char code : {'3', '4', 'c', 'i'}) {
    for (const primary_drive drive : {primary_drive{14, 65}, primary_drive{1000, 1}}) {
      const gearbox_layout& layout = layout_of(code);
      const auto lines = compute_gear_lines(drive, layout, tyre_of('0'));
      const report r = write_report(drive, code, '0');
      for (const std::int32_t rpm : speeds) {
        std::string fields = engine_speed_field(rpm);
        for (std::size_t g = 0; g < lines.size(); ++g) {
          fields += speed_field(layout.gears[g], lines[g], rpm);
        }
        EXPECT_EQ(fields, row(r, rpm)) << code;
      }
    }
  }

  std::string names;
  for (const layout_gear& gear : layout_of('i').gears) {
    names += std::string(gear_name_text(gear.name)) + ",";
  }
  EXPECT_EQ(names, "Prima,Seconda,Terza,Quarta,Quarta corta,");
  EXPECT_EQ(gear_name_text(layout_of('c').gears[3].name), "Quarta");
}

// Speeds whose exact value lies halfway between two three-digit texts, or within a last bit of
// it: which text is written depends on every quotient and product of the chain being rounded as
// the model rounds them.
TEST(SpeedTable, WritesTheHalfwaySpeedsAsExtendedPrecisionLeavesThem) {
  const struct {
    primary_drive drive;
    char layout, tyre;
    int rpm;
    std::size_t gear;
    std::string text;
  } cases[] = {
      {{14, 64}, 'c', '0', 8000, 3, "56.8"},
      {{22, 72}, '4', '5', 10000, 2, "89.7"},
      // A speed factor in plain double arithmetic would give 9.5.
      {{21.1, 65.2}, '4', '5', 1000, 2, "9.49"},
      // A road speed in plain double arithmetic would give 0.00412.
      {{1, 36434.69174503658}, '3', '0', 11500, 0, "0.00413"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell(write_report(c.drive, c.layout, c.tyre), c.rpm, c.gear), c.text)
        << c.drive.pinion_teeth << "/" << c.drive.bell_teeth << " layout " << c.layout << " at "
        << c.rpm;
  }
}

}  // namespace
}  // namespace tirvo
