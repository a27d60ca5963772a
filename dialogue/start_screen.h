#pragma once

#include "dialogue/byte_stream.h"

namespace tirvo {

// The maker's mark, the maker's name, the title and the version, set apart by empty lines.
void print_start_screen(byte_sink& out);

}  // namespace tirvo
