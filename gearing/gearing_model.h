#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gearing/extended_arithmetic.h"

namespace tirvo {

// The two tooth counts of the primary drive, as the rider typed them (fractions allowed).
struct primary_drive {
  double pinion_teeth;
  double bell_teeth;
};

// The name a gear goes by. In the four-speed with the short fourth, the short fourth takes the
// fourth gear's place and its name; only beside the plain fourth is it the short fourth.
enum class gear_name : std::uint8_t { first, second, third, fourth, short_fourth };

// A gear of the gearboxes themselves, whatever the column that shows it is called: the short
// fourth is one gear in the layouts that have it, and so is the top gear that the three-speed
// shares with the four-speed. The lowest gear comes first, then each higher one.
enum class physical_gear : std::uint8_t {
  first,
  second,
  three_speed_second,
  third,
  short_fourth,
  top,
};

// One gear of a gearbox layout.
struct layout_gear {
  gear_name name;
  tirvo::physical_gear physical_gear;
  double gear_constant;  // clutch-bell revolutions per wheel revolution
};

struct gearbox_layout {
  char code;
  std::span<const layout_gear> gears;
};

// No layout has more gears than this.
inline constexpr std::size_t most_gears = 5;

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

// The two steps of compute_gear_lines, which a test holds against the hardware's extended format.
// The primary reduction, bell teeth / pinion teeth, is never stored, so it keeps its 64 bits.
extended primary_reduction(const primary_drive& drive);
gear_line compute_gear_line(const extended& primary_reduction, double gear_constant,
                            double tyre_factor);

}  // namespace tirvo
