#include "gearing/gearing_model.h"

#include <algorithm>
#include <array>
#include <functional>

namespace tirvo {
namespace {

// Each physical gear's constant, in the order of physical_gear; each is the double nearest to the
// exact value.
constexpr std::array<double, 6> gear_constants{
    5.8,          // first
    27.0 / 7.0,   // second
    3.25,         // second of the three-speed
    25.0 / 9.0,   // third
    7.0 / 3.0,    // short fourth
    23.0 / 11.0,  // top: third of the three-speed, fourth of the four-speed
};
// The lowest gear first: each gear turns the wheel faster than the one before it.
static_assert(std::is_sorted(gear_constants.begin(), gear_constants.end(), std::greater<>()));
static_assert(std::adjacent_find(gear_constants.begin(), gear_constants.end()) ==
              gear_constants.end());

constexpr layout_gear gear(gear_name name, physical_gear physical) {
  return {name, physical, gear_constants[static_cast<std::size_t>(physical)]};
}

// The first three gears of the four-speed layouts.
constexpr layout_gear first_gear = gear(gear_name::first, physical_gear::first);
constexpr layout_gear second_gear = gear(gear_name::second, physical_gear::second);
constexpr layout_gear third_gear = gear(gear_name::third, physical_gear::third);

constexpr std::array three_speed{
    first_gear,
    gear(gear_name::second, physical_gear::three_speed_second),
    gear(gear_name::third, physical_gear::top),
};
constexpr std::array four_speed{
    first_gear,
    second_gear,
    third_gear,
    gear(gear_name::fourth, physical_gear::top),
};
// The short fourth takes the fourth gear's place and its name.
constexpr std::array short_four_speed{
    first_gear,
    second_gear,
    third_gear,
    gear(gear_name::fourth, physical_gear::short_fourth),
};
// The four-speed with the short fourth beside it.
constexpr std::array four_speed_and_short{
    first_gear,
    second_gear,
    third_gear,
    gear(gear_name::fourth, physical_gear::top),
    gear(gear_name::short_fourth, physical_gear::short_fourth),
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
