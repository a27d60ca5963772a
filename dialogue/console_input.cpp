#include "dialogue/console_input.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tirvo {
namespace {

using traits = std::istream::traits_type;

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_sign(char c) { return c == '+' || c == '-'; }

bool is_exponent_letter(char c) { return c == 'e' || c == 'E'; }

}  // namespace

std::optional<char> console_reader::peek() {
  if (ended_) return std::nullopt;
  traits::int_type c = traits::eof();
  try {
    c = input_.sgetc();
  } catch (const std::ios_base::failure&) {
    // Some libraries throw from the buffer when the input cannot be read at all (a closed or
    // write-only descriptor, a directory); there is nothing more to read then.
  }
  if (traits::eq_int_type(c, traits::eof())) {
    ended_ = true;
    return std::nullopt;
  }
  return traits::to_char_type(c);
}

void console_reader::take() { input_.sbumpc(); }

bool console_reader::skip_white_space() {
  for (std::optional<char> c = peek(); c; c = peek()) {
    if (!is_white_space(*c)) return true;
    take();
  }
  return false;
}

console_reader::number console_reader::read_number() {
  if (!skip_white_space()) return {number::outcome::end_of_input, 0.0};

  std::string taken;
  bool seen_point = false;
  bool seen_exponent = false;
  bool mantissa_has_digit = false;
  bool mantissa_nonzero = false;
  bool exponent_has_digit = false;
  for (std::optional<char> c = peek(); c; c = peek()) {
    const bool fits = is_digit(*c) || (is_sign(*c) && taken.empty()) ||
                      (is_sign(*c) && seen_exponent && is_exponent_letter(taken.back())) ||
                      (*c == '.' && !seen_point && !seen_exponent) ||
                      (is_exponent_letter(*c) && !seen_exponent && !taken.empty());
    if (!fits) break;
    if (is_digit(*c)) {
      if (seen_exponent) {
        exponent_has_digit = true;
      } else {
        mantissa_has_digit = true;
        mantissa_nonzero = mantissa_nonzero || *c != '0';
      }
    }
    seen_point = seen_point || *c == '.';
    seen_exponent = seen_exponent || is_exponent_letter(*c);
    taken.push_back(*c);
    take();
  }

  const number not_a_number{number::outcome::not_a_number, 0.0};
  if (!mantissa_has_digit || (seen_exponent && !exponent_has_digit)) return not_a_number;

  // from_chars takes no leading "+"; a "-" is left for it.
  const char* first = taken.data() + (taken.front() == '+' ? 1 : 0);
  const char* last = taken.data() + taken.size();
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc{} || end != last || !std::isfinite(value)) return not_a_number;
  if (value == 0.0 && mantissa_nonzero) return not_a_number;  // too small for a double
  return {number::outcome::read, value};
}

std::optional<char> console_reader::read_answer() {
  if (!skip_white_space()) return std::nullopt;
  const std::optional<char> answer = peek();
  take();
  return answer;
}

void console_reader::discard_line() {
  for (std::optional<char> c = peek(); c; c = peek()) {
    take();
    if (*c == '\n') return;
  }
}

}  // namespace tirvo
