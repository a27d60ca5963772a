// Outside Windows a terminal reads the bytes in the encoding of its rider's locale.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "app/terminal_charset.h"

namespace tirvo {

std::string_view a_grave_for_standard_output() {
  if (!isatty(STDOUT_FILENO)) return program_a_grave;
  // The program's one look at its environment. The C locale comes back at once, so that nothing
  // else the program does depends on the rider's.
  const char* const current = std::setlocale(LC_CTYPE, nullptr);
  const std::string program_locale = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "");  // where the rider's locale is missing, the C locale stays
  const std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, program_locale.c_str());
  return a_grave_for_codeset(codeset);
}

}  // namespace tirvo
