#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/console_code_page.h"
#include "app/terminal_charset.h"
#include "dialogue/dialogue.h"
#include "dialogue/texts.h"

namespace {

// While it lives, std::cout writes the a-grave as the terminal it goes to reads it; to a file or
// a pipe it writes through its own buffer, as ever.
class terminal_a_grave {
 public:
  explicit terminal_a_grave(std::string_view a_grave) : filter_(*std::cout.rdbuf(), a_grave) {
    if (a_grave != tirvo::program_a_grave) {
      own_ = std::cout.rdbuf(&filter_);
    }
  }
  ~terminal_a_grave() {
    if (own_ != nullptr) std::cout.rdbuf(own_);
  }
  terminal_a_grave(const terminal_a_grave&) = delete;
  terminal_a_grave& operator=(const terminal_a_grave&) = delete;

 private:
  tirvo::a_grave_filter filter_;
  std::streambuf* own_ = nullptr;
};

}  // namespace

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
  const terminal_a_grave a_grave(tirvo::a_grave_for_standard_output());

  tirvo::run_dialogue(std::cin, std::cout);

  std::cout.flush();
  if (!std::cout) {
    std::cerr << tirvo::texts::write_failure;
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
