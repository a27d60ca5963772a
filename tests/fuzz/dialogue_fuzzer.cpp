// Runs the whole dialogue on arbitrary input and checks what must hold for every input: the run
// ends, the output is framed by the start screen and the exit prompt, it grows at most in
// proportion to the input, and no speed table appears without the two positive counts it was
// computed from.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "dialogue/start_screen.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "broken invariant: %s\n", invariant);
  std::abort();
}

const std::string& start_screen() {
  static const std::string text = [] {
    std::ostringstream out;
    tirvo::print_start_screen(out);
    return out.str();
  }();
  return text;
}

bool is_positive_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

// Every table's header follows the echo of the drive it was computed for, with both counts > 0.
void check_tables(std::string_view output) {
  constexpr std::string_view echo = "Hai scelto la primaria ";
  constexpr std::string_view header = "\n             Prima   Seconda";
  std::size_t echoes = 0;
  std::size_t tables = 0;
  for (std::size_t at = output.find(echo); at != std::string_view::npos;
       at = output.find(echo, at + 1)) {
    const std::size_t counts = at + echo.size();
    const std::size_t slash = output.find('/', counts);
    const std::size_t stop = output.find(". \n", counts);
    if (slash == std::string_view::npos || stop == std::string_view::npos || slash > stop) {
      broken("echo line is whole");
    }
    if (!is_positive_number(output.substr(counts, slash - counts)) ||
        !is_positive_number(output.substr(slash + 1, stop - slash - 1))) {
      broken("echoed counts are positive numbers");
    }
    ++echoes;
    const std::size_t next_table = output.find(header, at);
    const std::size_t next_echo = output.find(echo, at + 1);
    if (next_table == std::string_view::npos || next_table > next_echo) {
      broken("every echo line is followed by its table");
    }
  }
  for (std::size_t at = output.find(header); at != std::string_view::npos;
       at = output.find(header, at + 1)) {
    ++tables;
  }
  if (tables != echoes) broken("every table follows an echo line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  tirvo::run_dialogue(in, out);
  const std::string output = out.str();

  constexpr std::string_view exit_prompt = "Premi [q] seguito da [INVIO] per uscire. \n";
  if (!output.starts_with(start_screen())) broken("output starts with the start screen");
  if (!output.ends_with(exit_prompt)) broken("output ends with the exit prompt");
  // One pass with a table writes under 3 kB and takes at least six bytes of input ("1 1i0s").
  constexpr std::size_t bytes_per_input_byte = 1000;
  constexpr std::size_t fixed_bytes = 8000;
  if (output.size() > fixed_bytes + bytes_per_input_byte * size) {
    broken("output grows in proportion to the input");
  }
  check_tables(output);
  return 0;
}
