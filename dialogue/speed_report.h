#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/byte_stream.h"
#include "gearing/gearing_model.h"

namespace tirvo {

// The echo of the primary drive and the overall ratio of every gear.
void print_ratio_listing(byte_sink& out, const primary_drive& drive, const gearbox_layout& layout,
                         std::span<const gear_line> lines);

// The road speed of every gear at each of the table's engine speeds, under a header of the gears'
// names.
void print_speed_table(byte_sink& out, const gearbox_layout& layout,
                       std::span<const gear_line> lines);

// What the table shows, for another view of the same pass, a chart for instance.

// The engine speeds of the table's rows in rpm, in order, the slowest first.
std::span<const std::int32_t> table_engine_speeds();

// The text of one speed cell exactly as the table writes it, without the blanks that pad it to
// its column: "2.81", "19", "1.31e+04".
std::string speed_cell(const gear_line& line, std::int32_t engine_rpm);

// The same cell with the blanks that pad it to its gear's column, as the row holds it:
// "      2.81", and 14 wide in the short fourth's column.
std::string speed_field(const layout_gear& gear, const gear_line& line, std::int32_t engine_rpm);

// The start of a row, the engine speed in its field and what follows it: "  1000: ". A row is
// this and its cells' fields, in the layout's order.
std::string engine_speed_field(std::int32_t engine_rpm);

// The primary drive as the listing echoes it: "14/65".
std::string drive_text(const primary_drive& drive);

// A gear's name as the listing and the table's header write it: "Prima", "Quarta corta".
std::string_view gear_name_text(gear_name name);

}  // namespace tirvo
