// On Windows the console shows the byte itself as the a-grave: console_code_page switches it to
// code page 1252 while the program runs, and a file or a pipe gets the byte as it is.
#include "app/terminal_charset.h"

namespace tirvo {

std::string_view a_grave_for_standard_output() { return program_a_grave; }

}  // namespace tirvo
