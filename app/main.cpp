#include <csignal>
#include <cstdlib>
#include <iostream>

#include "dialogue/dialogue.h"

int main() {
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
    std::cerr << "tirvo: impossibile scrivere sull'output standard\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
