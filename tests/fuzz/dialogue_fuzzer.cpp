// Runs the whole dialogue on arbitrary input and checks what must hold for every input: the run
// ends, the output is framed by the start screen and the exit prompt, it grows at most in
// proportion to the input, and no speed table appears without the two positive counts it was
// computed from.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "dialogue/speed_report.h"
#include "dialogue/start_screen.h"
#include "dialogue/texts.h"
#include "gearing/gearing_model.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "broken invariant: %s\n", invariant);
  std::abort();
}

const std::string& start_screen() {
  static const std::string text = [] {
    tirvo::string_sink out;
    tirvo::print_start_screen(out);
    return out.str();
  }();
  return text;
}

// How every speed table begins, whatever its layout: the part that the report writes alike for
// all the layouts, cut at the header's end.
const std::string& table_start() {
  static const std::string text = [] {
    std::string common;
    for (const tirvo::gearbox_layout& layout : tirvo::gearbox_layout_table()) {
      const auto lines = tirvo::compute_gear_lines({1, 1}, layout, tirvo::tyre_size_table()[0]);
      tirvo::string_sink out;
      tirvo::print_speed_table(out, layout, lines);
      const std::string table = out.str();
      if (common.empty()) common = table.substr(0, table.find('\n', 1));
      common.resize(static_cast<std::size_t>(
          std::mismatch(common.begin(), common.end(), table.begin(), table.end()).first -
          common.begin()));
    }
    return common;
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
  constexpr std::string_view echo = tirvo::texts::drive_echo;
  const std::string echo_end = std::string(tirvo::texts::drive_echo_end) + '\n';
  const std::string& header = table_start();
  std::size_t echoes = 0;
  std::size_t tables = 0;
  for (std::size_t at = output.find(echo); at != std::string_view::npos;
       at = output.find(echo, at + 1)) {
    const std::size_t counts = at + echo.size();
    const std::size_t slash = output.find(tirvo::texts::between_tooth_counts, counts);
    const std::size_t stop = output.find(echo_end, counts);
    if (slash == std::string_view::npos || stop == std::string_view::npos || slash > stop) {
      broken("echo line is whole");
    }
    if (!is_positive_number(output.substr(counts, slash - counts)) ||
        !is_positive_number(
            output.substr(slash + tirvo::texts::between_tooth_counts.size(),
                          stop - slash - tirvo::texts::between_tooth_counts.size()))) {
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
  tirvo::string_source in(std::string(reinterpret_cast<const char*>(data), size));
  tirvo::string_sink out;
  tirvo::run_dialogue(in, out);
  const std::string output = out.str();

  if (!output.starts_with(start_screen())) broken("output starts with the start screen");
  if (!output.ends_with(std::string(tirvo::texts::exit_prompt) + '\n')) {
    broken("output ends with the exit prompt");
  }
  // One pass with a table writes under 3 kB and takes at least six bytes of input ("1 1i0s").
  constexpr std::size_t bytes_per_input_byte = 1000;
  constexpr std::size_t fixed_bytes = 8000;
  if (output.size() > fixed_bytes + bytes_per_input_byte * size) {
    broken("output grows in proportion to the input");
  }
  check_tables(output);
  return 0;
}
