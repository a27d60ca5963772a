#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tirvo {

// The two tooth counts of the primary drive, as the rider typed them (fractions allowed).
struct primary_drive {
  double pinion_teeth;
  double bell_teeth;
};

// One gear of a gearbox layout: its fixed reduction and how the report shows it.
struct layout_gear {
  double gear_constant;
  std::string_view listing_label;
  std::string_view header_cell;
  int header_width;
  int row_width;
};

struct gearbox_layout {
  char code;
  std::span<const layout_gear> gears;
};

struct tyre_size {
  char code;
  double tyre_factor;  // km/h per wheel revolution per minute
};

// The values of one gear for one calculation pass.
struct gear_line {
  double overall_ratio;  // engine revolutions per wheel revolution
  double speed_factor;   // km/h per engine revolution per minute
};

// Every row of each table, in order.
std::span<const gearbox_layout> gearbox_layout_table();
std::span<const tyre_size> tyre_size_table();

// The row whose code equals `code` exactly, or nullptr.
const gearbox_layout* find_gearbox_layout(char code);
const tyre_size* find_tyre_size(char code);

// One gear line per gear of `layout`, in its order. Both tooth counts must be greater than zero.
std::vector<gear_line> compute_gear_lines(const primary_drive& drive, const gearbox_layout& layout,
                                          const tyre_size& tyre);

// Road speed in km/h of a gear at `engine_rpm`.
double road_speed(const gear_line& line, std::int32_t engine_rpm);

}  // namespace tirvo
