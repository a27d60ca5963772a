#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/console_code_page.h"
#include "dialogue/dialogue.h"
#include "dialogue/texts.h"

int main() {
  const tirvo::console_code_page code_page;
#ifdef SIGPIPE
  // A reader that goes away is a failed write like any other: reported, with status 1.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // The dialogue flushes where the rider must see something; between flushes the standard
  // streams buffer on their own instead of going through C stdio call by call.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);

  tirvo::run_dialogue(std::cin, std::cout);

  std::cout.flush();
  if (!std::cout) {
    std::cerr << tirvo::texts::write_failure;
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
