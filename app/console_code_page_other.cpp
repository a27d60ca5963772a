// Outside Windows there is no console code page to switch: a terminal gets the a-grave in the
// encoding of its rider's locale (terminal_charset_posix.cpp).
#include "app/console_code_page.h"

namespace tirvo {

console_code_page::console_code_page() = default;
console_code_page::~console_code_page() = default;

}  // namespace tirvo
