// Where the program does not look at the terminal's encoding, standard output gets the byte
// itself. On Windows console_code_page makes the console read it as the a-grave; WebAssembly for
// node cannot tell a terminal from a file (emscripten's isatty says yes to both), and a file must
// get the program's own bytes.
#include "app/terminal_charset.h"

namespace tirvo {

std::string_view a_grave_for_standard_output() { return program_a_grave; }

}  // namespace tirvo
