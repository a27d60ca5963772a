#include <csignal>
#include <cstdio>
#include <cstdlib>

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
  // At a terminal the a-grave as the terminal reads it; a file or a pipe gets the program's bytes.
  tirvo::a_grave_sink out(standard_out, tirvo::a_grave_for_standard_output());
  tirvo::standard_input in;

  tirvo::run_dialogue(in, out);

  out.flush();
  if (out.failed()) {
    std::fwrite(tirvo::texts::write_failure.data(), 1, tirvo::texts::write_failure.size(), stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
