#include "gearing/gearing_model.h"

#include <algorithm>
#include <array>

namespace tirvo {
namespace {

// Each constant is the double nearest to the exact value.
constexpr double first = 5.8;
constexpr double second_three_speed = 3.25;
constexpr double second = 27.0 / 7.0;
constexpr double third = 25.0 / 9.0;
constexpr double top = 23.0 / 11.0;  // third of the three-speed, fourth of the four-speed
constexpr double short_fourth = 7.0 / 3.0;

// The first three gears of the four-speed layouts.
constexpr layout_gear first_gear{gear_name::first, first};
constexpr layout_gear second_gear{gear_name::second, second};
constexpr layout_gear third_gear{gear_name::third, third};

constexpr std::array three_speed{
    first_gear,
    layout_gear{gear_name::second, second_three_speed},
    layout_gear{gear_name::third, top},
};
constexpr std::array four_speed{
    first_gear,
    second_gear,
    third_gear,
    layout_gear{gear_name::fourth, top},
};
// The short fourth takes the fourth gear's place and its name.
constexpr std::array short_four_speed{
    first_gear,
    second_gear,
    third_gear,
    layout_gear{gear_name::fourth, short_fourth},
};
// The four-speed with the short fourth beside it.
constexpr std::array four_speed_and_short{
    first_gear,
    second_gear,
    third_gear,
    layout_gear{gear_name::fourth, top},
    layout_gear{gear_name::short_fourth, short_fourth},
};

constexpr std::array<gearbox_layout, 4> gearbox_layouts{{
    {'3', three_speed},
    {'4', four_speed},
    {'c', short_four_speed},
    {'i', four_speed_and_short},
}};

static_assert(std::all_of(gearbox_layouts.begin(), gearbox_layouts.end(),
                          [](const gearbox_layout& l) { return l.gears.size() <= most_gears; }));

constexpr std::array<tyre_size, 2> tyre_sizes{{
    {'0', 0.0758},  // 3.00-10
    {'5', 0.0815},  // 3.50-10
}};

template <typename Row, std::size_t N>
const Row* find_by_code(const std::array<Row, N>& table, char code) {
  for (const Row& row : table) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const gearbox_layout> gearbox_layout_table() { return gearbox_layouts; }

std::span<const tyre_size> tyre_size_table() { return tyre_sizes; }

const gearbox_layout* find_gearbox_layout(char code) { return find_by_code(gearbox_layouts, code); }

const tyre_size* find_tyre_size(char code) { return find_by_code(tyre_sizes, code); }

std::vector<gear_line> compute_gear_lines(const primary_drive& drive, const gearbox_layout& layout,
                                          const tyre_size& tyre) {
  const extended primary = primary_reduction(drive);
  std::vector<gear_line> lines;
  lines.reserve(layout.gears.size());
  for (const layout_gear& gear : layout.gears) {
    lines.push_back(compute_gear_line(primary, gear.gear_constant, tyre.tyre_factor));
  }
  return lines;
}

// Every quotient and product is formed with a 64-bit significand and rounded to a double only
// where it is stored, as the calculator has always computed them on x87 hardware; that decides
// the last digit of speeds lying exactly halfway between two three-digit texts.

extended primary_reduction(const primary_drive& drive) {
  return divide(drive.bell_teeth, drive.pinion_teeth);
}

gear_line compute_gear_line(const extended& primary_reduction, double gear_constant,
                            double tyre_factor) {
  const double overall_ratio = to_double(multiply(primary_reduction, gear_constant));
  return {overall_ratio, to_double(divide(tyre_factor, overall_ratio))};
}

double road_speed(const gear_line& line, std::int32_t engine_rpm) {
  // Every int32 is exact in a double.
  return to_double(multiply(to_extended(static_cast<double>(engine_rpm)), line.speed_factor));
}

}  // namespace tirvo
