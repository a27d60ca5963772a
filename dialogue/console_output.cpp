#include "dialogue/console_output.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "dialogue/number_text.h"

namespace tirvo {

namespace {

void write_padded(std::ostream& out, std::string_view item, int width) {
  static constexpr std::string_view blanks = "                                ";
  for (auto pad = static_cast<std::size_t>(width > 0 ? width : 0); pad > item.size();) {
    const std::size_t chunk = std::min(pad - item.size(), blanks.size());
    out.write(blanks.data(), static_cast<std::streamsize>(chunk));
    pad -= chunk;
  }
  out.write(item.data(), static_cast<std::streamsize>(item.size()));
}

}  // namespace

void write_text(std::ostream& out, std::string_view text, int width) {
  write_padded(out, text, width);
}

void write_number(std::ostream& out, double value, int precision, int width) {
  number_digits digits;
  write_padded(out, format_general(digits, value, precision), width);
}

void write_integer(std::ostream& out, int value, int width) {
  std::array<char, 16> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  write_padded(out, {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())}, width);
}

void write_line_end(std::ostream& out) {
  out.put('\n');
  out.flush();
}

void write_line_ends(std::ostream& out, int count) {
  for (int i = 0; i < count; ++i) write_line_end(out);
}

}  // namespace tirvo
