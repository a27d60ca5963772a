#pragma once

#include <stdexcept>
#include <string>

#include "gearing/gearing_model.h"

namespace tirvo {

// The rows a test relies on. A missing row throws, which fails the test that asked for it (and
// names the code) instead of crashing the whole run.
inline const gearbox_layout& layout_of(char code) {
  const gearbox_layout* found = find_gearbox_layout(code);
  if (!found) throw std::logic_error(std::string("no gearbox layout '") + code + "'");
  return *found;
}

inline const tyre_size& tyre_of(char code) {
  const tyre_size* found = find_tyre_size(code);
  if (!found) throw std::logic_error(std::string("no tyre size '") + code + "'");
  return *found;
}

}  // namespace tirvo
