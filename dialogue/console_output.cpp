/*
 * Pads text, numbers and integers on the left to a field width, either straight into a byte sink
 * or into a returned string, with one padding rule for both so a console field and a string field
 * come out alike. Integers go through std::to_chars into a small stack buffer and numbers through
 * format_general into a number_digits buffer. The view each formatter returns points into its
 * caller's buffer, so it is written or copied before that buffer goes out of scope.
 */
#include "dialogue/console_output.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "decimal/general_notation.h"

namespace tirvo {

namespace {

// The blanks in front of `item` in a field of `width`.
std::size_t padding(std::string_view item, int width) {
  // A zero or negative width means no padding: width 5 with "12" gives 3 blanks, and width 2 with
  // "123" gives none.
  const auto field = static_cast<std::size_t>(width > 0 ? width : 0);
  return field > item.size() ? field - item.size() : 0;
}

void write_padded(byte_sink& out, std::string_view item, int width) {
  static constexpr std::string_view blanks = "                                ";
  // Blanks go out in chunks of at most 32 from one constant string, so no pad length needs an
  // allocation; a pad of 70 is written as 32, 32 and 6.
  for (std::size_t pad = padding(item, width); pad > 0;) {
    const std::size_t chunk = std::min(pad, blanks.size());
    out.write(blanks.substr(0, chunk));
    pad -= chunk;
  }
  out.write(item);
}

using integer_digits = std::array<char, 16>;

std::string_view format_integer(integer_digits& digits, int value) {
  // A 32-bit int needs at most 11 characters, sign included, well within the 16 here.
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

}  // namespace

void write_text(byte_sink& out, std::string_view text, int width) {
  write_padded(out, text, width);
}

void write_number(byte_sink& out, double value, int precision, int width) {
  number_digits digits;
  write_padded(out, format_general(digits, value, precision), width);
}

void write_integer(byte_sink& out, int value, int width) {
  integer_digits digits;
  write_padded(out, format_integer(digits, value), width);
}

std::string text_field(std::string_view text, int width) {
  std::string field(padding(text, width), ' ');
  field.append(text);
  return field;
}

std::string number_field(double value, int precision, int width) {
  number_digits digits;
  return text_field(format_general(digits, value, precision), width);
}

std::string integer_field(int value, int width) {
  integer_digits digits;
  return text_field(format_integer(digits, value), width);
}

void write_line_end(byte_sink& out) {
  out.put('\n');
  out.flush();
}

void write_line_ends(byte_sink& out, int count) {
  for (int i = 0; i < count; ++i) write_line_end(out);
}

}  // namespace tirvo
