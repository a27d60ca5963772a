/*
 * Writes a pass's report to a stream in two parts: a listing that echoes the primary drive's tooth
 * counts and each gear's overall ratio, then a table of every gear's road speed at each of the
 * table's engine speeds. Both take gear lines computed for the same layout and index them
 * alongside layout.gears, so the two must have the same size, which the asserts check.
 */
#include "gearing/speed_report.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "gearing/console_output.h"

namespace tirvo {
namespace {

// A minimum width only: at six significant digits most ratios need more characters than this.
constexpr int ratio_width = 4;

constexpr int rpm_width = 6;

}  // namespace

void print_ratio_listing(std::ostream& out, const primary_drive& drive,
                         const gearbox_layout& layout, std::span<const gear_line> lines) {
  assert(lines.size() == layout.gears.size());
  write_text(out, "Hai scelto la primaria ");
  write_number(out, drive.pinion_teeth, listing_precision);
  write_text(out, "/");
  write_number(out, drive.bell_teeth, listing_precision);
  write_text(out, ". ");
  write_line_end(out);
  write_text(out, "Ecco i rapporti delle singole marce: ");
  write_line_end(out);
  for (std::size_t i = 0; i < layout.gears.size(); ++i) {
    write_text(out, layout.gears[i].listing_label);
    write_number(out, lines[i].overall_ratio, listing_precision, ratio_width);
    write_line_end(out);
  }
  write_line_end(out);
}

void print_speed_table(std::ostream& out, const gearbox_layout& layout,
                       std::span<const gear_line> lines) {
  assert(lines.size() == layout.gears.size());
  write_line_end(out);
  // The last header cell carries the blank and the newline that end the header line.
  for (const layout_gear& gear : layout.gears) {
    write_text(out, gear.header_cell, gear.header_width);
  }
  write_line_end(out);
  // From 1000 to 12000 in steps of 500 gives (12000 - 1000) / 500 + 1 = 23 rows.
  for (std::int32_t rpm = table_first_rpm; rpm <= table_last_rpm; rpm += table_rpm_step) {
    write_integer(out, rpm, rpm_width);
    write_text(out, ": ");
    for (std::size_t i = 0; i < layout.gears.size(); ++i) {
      write_number(out, road_speed(lines[i], rpm), table_speed_precision,
                   layout.gears[i].row_width);
    }
    // The second line end leaves a blank line after every row.
    write_line_end(out);
    write_line_end(out);
  }
}

}  // namespace tirvo
