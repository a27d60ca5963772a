#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <span>

#include "gearing/gearing_model.h"

namespace tirvo {

// What one pass computed and its table shows.
struct computed_pass {
  primary_drive drive;
  const gearbox_layout& layout;
  const tyre_size& tyre;
  std::span<const gear_line> lines;
};

// Told of every pass that writes a table, once it is written; a rejected pass computes nothing.
using pass_observer = std::function<void(const computed_pass&)>;

// The whole conversation with the rider: the start screen, the calculation passes while the rider
// answers "s", the closing notes and the final wait.
void run_dialogue(std::istream& in, std::ostream& out, const pass_observer& observer = nullptr);

}  // namespace tirvo
