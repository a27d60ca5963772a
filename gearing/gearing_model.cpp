#include "gearing/gearing_model.h"

#include <array>

#include "gearing/extended_arithmetic.h"

namespace tirvo {
namespace {

// Each constant is the double nearest to the exact value.
constexpr double first = 5.8;
constexpr double second_three_speed = 3.25;
constexpr double second = 27.0 / 7.0;
constexpr double third = 25.0 / 9.0;
constexpr double top = 23.0 / 11.0;  // third of the three-speed, fourth of the four-speed
constexpr double short_fourth = 7.0 / 3.0;

// The first three gears of the four-speed layouts, as the report shows them.
constexpr layout_gear first_gear{first, "Prima: ", "Prima", 18, 10};
constexpr layout_gear second_gear{second, "Seconda: ", "Seconda", 10, 10};
constexpr layout_gear third_gear{third, "Terza: ", "Terza", 10, 10};

// The header line ends inside the last gear's cell, with its blank and newline.
constexpr std::array three_speed{
    first_gear,
    layout_gear{second_three_speed, "Seconda: ", "Seconda", 10, 10},
    layout_gear{top, "Terza: ", "Terza \n", 10, 10},
};
constexpr std::array four_speed{
    first_gear,
    second_gear,
    third_gear,
    layout_gear{top, "Quarta: ", "Quarta \n", 10, 10},
};
// The short fourth takes the fourth gear's place and its texts.
constexpr std::array short_four_speed{
    first_gear,
    second_gear,
    third_gear,
    layout_gear{short_fourth, "Quarta: ", "Quarta \n", 10, 10},
};
// The four-speed with the short fourth as a fifth column beside it.
constexpr std::array four_speed_and_short{
    first_gear,
    second_gear,
    third_gear,
    layout_gear{top, "Quarta: ", "Quarta", 10, 10},
    layout_gear{short_fourth, "Quarta corta: ", "Quarta corta \n", 16, 14},
};

constexpr std::array<gearbox_layout, 4> gearbox_layouts{{
    {'3', three_speed},
    {'4', four_speed},
    {'c', short_four_speed},
    {'i', four_speed_and_short},
}};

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
  // Every quotient and product is formed with a 64-bit significand and rounded to a double only
  // where it is stored, as the calculator has always computed them on x87 hardware; that decides
  // the last digit of speeds lying exactly halfway between two three-digit texts. The primary
  // reduction is never stored on its own, so it stays at 64 bits.
  const extended primary = divide(drive.bell_teeth, drive.pinion_teeth);
  std::vector<gear_line> lines;
  lines.reserve(layout.gears.size());
  for (const layout_gear& gear : layout.gears) {
    const double overall_ratio = to_double(multiply(primary, gear.gear_constant));
    lines.push_back({overall_ratio, to_double(divide(tyre.tyre_factor, overall_ratio))});
  }
  return lines;
}

double road_speed(const gear_line& line, std::int32_t engine_rpm) {
  // Every int32 is exact in a double.
  return to_double(multiply(to_extended(static_cast<double>(engine_rpm)), line.speed_factor));
}

}  // namespace tirvo
