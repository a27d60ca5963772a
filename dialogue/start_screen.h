#pragma once

#include <ostream>

namespace tirvo {

// The maker's mark, the maker's name, the title and the version, set apart by empty lines.
void print_start_screen(std::ostream& out);

}  // namespace tirvo
