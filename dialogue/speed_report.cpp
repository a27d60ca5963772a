#include "dialogue/speed_report.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#include "decimal/general_notation.h"
#include "dialogue/console_output.h"
#include "dialogue/texts.h"

namespace tirvo {
namespace {

// The listing is always written with six significant digits, so every pass of a run shows the
// same listing for the same answers; the table shows three.
constexpr int listing_precision = 6;
constexpr int ratio_width = 4;
constexpr int speed_precision = 3;

constexpr int rpm_width = 6;
constexpr std::int32_t first_rpm = 1000;
constexpr std::int32_t last_rpm = 12000;
constexpr std::int32_t rpm_step = 500;

constexpr auto engine_speeds = [] {
  std::array<std::int32_t, (last_rpm - first_rpm) / rpm_step + 1> speeds{};
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    speeds[i] = first_rpm + static_cast<std::int32_t>(i) * rpm_step;
  }
  return speeds;
}();
static_assert(engine_speeds.back() == last_rpm);

// How the report shows a gear: its name, the width of its header cell and the width of its
// column in the rows. The first header cell spans the engine speed and its ": " as well, so
// "Prima" ends above its column. The short fourth, always the last column, is 14 wide, and its
// header cell 16 with the blank and the newline that end the header, so that "Quarta corta" too
// ends above its column.
struct gear_column {
  gear_name name;
  std::string_view text;
  int header_width;
  int row_width;
};

constexpr std::array gear_columns{
    gear_column{gear_name::first, texts::first_gear, 18, 10},
    gear_column{gear_name::second, texts::second_gear, 10, 10},
    gear_column{gear_name::third, texts::third_gear, 10, 10},
    gear_column{gear_name::fourth, texts::fourth_gear, 10, 10},
    gear_column{gear_name::short_fourth, texts::short_fourth_gear, 16, 14},
};

constexpr bool indexed_by_name() {
  for (std::size_t i = 0; i < gear_columns.size(); ++i) {
    if (static_cast<std::size_t>(gear_columns[i].name) != i) return false;
  }
  return true;
}
static_assert(indexed_by_name(), "gear_columns holds the names in their enum's order");

// A name and the text after it, written as one item in a field of `width`.
constexpr std::size_t longest_joined = 32;
static_assert(std::all_of(gear_columns.begin(), gear_columns.end(), [](const gear_column& c) {
  return c.text.size() + std::max(texts::after_gear_name.size(), texts::header_end.size()) <=
         longest_joined;
}));

void write_joined(byte_sink& out, std::string_view name, std::string_view after, int width = 0) {
  std::array<char, longest_joined> joined;
  char* end = std::copy(name.begin(), name.end(), joined.data());
  end = std::copy(after.begin(), after.end(), end);
  write_text(out, {joined.data(), static_cast<std::size_t>(end - joined.data())}, width);
}

const gear_column& column_of(gear_name name) {
  return gear_columns[static_cast<std::size_t>(name)];
}

// A road speed as the table writes it, in a field of `width`.
std::string speed_text(const gear_line& line, std::int32_t engine_rpm, int width) {
  return number_field(road_speed(line, engine_rpm), speed_precision, width);
}

}  // namespace

void print_ratio_listing(byte_sink& out, const primary_drive& drive, const gearbox_layout& layout,
                         std::span<const gear_line> lines) {
  assert(lines.size() == layout.gears.size());
  write_text(out, texts::drive_echo);
  write_text(out, drive_text(drive));
  write_text(out, texts::drive_echo_end);
  write_line_end(out);
  write_text(out, texts::ratio_listing_title);
  write_line_end(out);
  for (std::size_t i = 0; i < layout.gears.size(); ++i) {
    write_joined(out, column_of(layout.gears[i].name).text, texts::after_gear_name);
    write_number(out, lines[i].overall_ratio, listing_precision, ratio_width);
    write_line_end(out);
  }
  write_line_end(out);
}

void print_speed_table(byte_sink& out, const gearbox_layout& layout,
                       std::span<const gear_line> lines) {
  assert(lines.size() == layout.gears.size() && lines.size() <= most_gears);
  write_line_end(out);
  // The last cell carries the blank and the newline that end the header line; they count toward
  // its width.
  for (std::size_t i = 0; i < layout.gears.size(); ++i) {
    const gear_column& column = column_of(layout.gears[i].name);
    if (i + 1 < layout.gears.size()) {
      write_text(out, column.text, column.header_width);
    } else {
      write_joined(out, column.text, texts::header_end, column.header_width);
    }
  }
  write_line_end(out);
  // The widths of the speed columns, looked up once for the 23 rows.
  std::array<int, most_gears> row_widths{};
  for (std::size_t i = 0; i < layout.gears.size(); ++i) {
    row_widths[i] = column_of(layout.gears[i].name).row_width;
  }
  for (const std::int32_t rpm : engine_speeds) {
    write_text(out, engine_speed_field(rpm));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      write_text(out, speed_text(lines[i], rpm, row_widths[i]));
    }
    write_line_end(out);
    write_line_end(out);
  }
}

std::span<const std::int32_t> table_engine_speeds() { return engine_speeds; }

std::string speed_cell(const gear_line& line, std::int32_t engine_rpm) {
  return speed_text(line, engine_rpm, 0);
}

std::string speed_field(const layout_gear& gear, const gear_line& line, std::int32_t engine_rpm) {
  return speed_text(line, engine_rpm, column_of(gear.name).row_width);
}

std::string engine_speed_field(std::int32_t engine_rpm) {
  return integer_field(engine_rpm, rpm_width).append(texts::after_engine_speed);
}

std::string drive_text(const primary_drive& drive) {
  number_digits pinion;
  number_digits bell;
  std::string text(format_general(pinion, drive.pinion_teeth, listing_precision));
  text.append(texts::between_tooth_counts);
  text.append(format_general(bell, drive.bell_teeth, listing_precision));
  return text;
}

std::string_view gear_name_text(gear_name name) { return column_of(name).text; }

}  // namespace tirvo
