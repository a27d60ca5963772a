#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "gearing/gearing_model.h"

namespace tirvo {

// The engine speeds of the table's rows.
inline constexpr std::int32_t table_first_rpm = 1000;
inline constexpr std::int32_t table_last_rpm = 12000;
inline constexpr std::int32_t table_rpm_step = 500;

// The significant digits of the listing's numbers, the same in every pass so that each pass shows
// the same listing for the same answers, and of the table's speeds.
inline constexpr int listing_precision = 6;
inline constexpr int table_speed_precision = 3;

// The echo of the primary drive and the overall ratio of every gear.
void print_ratio_listing(std::ostream& out, const primary_drive& drive,
                         const gearbox_layout& layout, std::span<const gear_line> lines);

// The road speed of every gear at each of the table's engine speeds.
void print_speed_table(std::ostream& out, const gearbox_layout& layout,
                       std::span<const gear_line> lines);

}  // namespace tirvo
