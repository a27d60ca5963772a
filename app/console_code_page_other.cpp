// Outside Windows a terminal shows the bytes as its own encoding says, and nothing is switched.
#include "app/console_code_page.h"

namespace tirvo {

console_code_page::console_code_page() = default;
console_code_page::~console_code_page() = default;

}  // namespace tirvo
