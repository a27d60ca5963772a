#pragma once

#include <ostream>
#include <span>

#include "gearing/gearing_model.h"

namespace tirvo {

// The echo of the primary drive and the overall ratio of every gear.
void print_ratio_listing(std::ostream& out, const primary_drive& drive,
                         const gearbox_layout& layout, std::span<const gear_line> lines);

// The road speed of every gear from 1000 to 12000 rpm in steps of 500.
void print_speed_table(std::ostream& out, const gearbox_layout& layout,
                       std::span<const gear_line> lines);

}  // namespace tirvo
