#pragma once

#include <istream>
#include <ostream>

namespace tirvo {

// The whole conversation with the rider: the start screen, the calculation passes while the rider
// answers "s", the closing notes and the final wait.
void run_dialogue(std::istream& in, std::ostream& out);

}  // namespace tirvo
