#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/console_code_page.h"
#include "app/standard_streams.h"
#include "app/terminal_charset.h"
#include "dialogue/dialogue.h"
#include "dialogue/texts.h"

int main() {
  const tirvo::console_code_page code_page;
#ifdef SIGPIPE
  // A reader that goes away is a failed write like any other: reported, with status 1.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  tirvo::standard_output standard_out;
  // A terminal that reads the a-grave as other bytes gets those; a file, a pipe or any other
  // terminal gets the program's bytes straight, with no step between.
  const std::string_view a_grave = tirvo::a_grave_for_standard_output();
  tirvo::a_grave_sink terminal_out(standard_out, a_grave);
  tirvo::byte_sink& out = a_grave == tirvo::program_a_grave
                              ? static_cast<tirvo::byte_sink&>(standard_out)
                              : terminal_out;
  tirvo::standard_input in;

  tirvo::run_dialogue(in, out);

  out.flush();
  if (out.failed()) {
    std::fwrite(tirvo::texts::write_failure.data(), 1, tirvo::texts::write_failure.size(), stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
