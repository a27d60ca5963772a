#include "dialogue/console_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "decimal/nearest_double.h"

namespace tirvo {
namespace {

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_sign(char c) { return c == '+' || c == '-'; }

bool is_exponent_letter(char c) { return c == 'e' || c == 'E'; }

// A decimal number as typed, held in bounded space however many digits it has: its deciding
// digits, and past them only whether a dropped one was not zero.
class decimal {
 public:
  bool negative = false;
  bool negative_exponent = false;

  void add_digit(char digit, bool after_point) {
    if (digits_.empty() && digit == '0') {  // a leading zero only places the point
      if (after_point) --scale_;
      return;
    }
    if (digits_.size() < deciding_digits) {
      digits_.push_back(digit);
      if (after_point) --scale_;
    } else {
      dropped_nonzero_ = dropped_nonzero_ || digit != '0';
      if (!after_point) ++scale_;
    }
  }

  void add_exponent_digit(char digit) {
    exponent_ = std::min<std::int64_t>(exponent_ * 10 + (digit - '0'), exponent_limit);
  }

  // The nearest double; none beyond the range of a double or when a non-zero value would
  // become zero.
  std::optional<double> value() const {
    if (digits_.empty()) return negative ? -0.0 : 0.0;
    std::int64_t power = scale_ + (negative_exponent ? -exponent_ : exponent_);
    double magnitude = 0;
    if (dropped_nonzero_) {  // anything between this digit string and the next one
      magnitude = nearest_double(digits_ + '1', power - 1);
    } else {
      magnitude = nearest_double(digits_, power);
    }
    if (std::isinf(magnitude) || magnitude == 0.0) return std::nullopt;
    return negative ? -magnitude : magnitude;
  }

 private:
  // Far beyond any power of ten that a double reaches, however many digits come before it.
  static constexpr std::int64_t exponent_limit = 1'000'000'000'000;

  std::string digits_;  // the significant digits, no leading zeros
  bool dropped_nonzero_ = false;
  std::int64_t scale_ = 0;  // the value is digits_ * 10^(scale_ + exponent)
  std::int64_t exponent_ = 0;
};

}  // namespace

std::optional<char> console_reader::peek() {
  if (ended_) return std::nullopt;
  const std::optional<char> c = input_.peek();
  ended_ = !c;
  return c;
}

void console_reader::take() { input_.take(); }

bool console_reader::skip_white_space() {
  for (std::optional<char> c = peek(); c; c = peek()) {
    if (!is_white_space(*c)) return true;
    take();
  }
  return false;
}

console_reader::number console_reader::read_number() {
  if (!skip_white_space()) return {number::outcome::end_of_input, 0.0};

  decimal typed;
  bool taken_any = false;
  bool seen_point = false;
  bool seen_exponent = false;
  bool mantissa_has_digit = false;
  bool exponent_has_digit = false;
  char previous = '\0';
  for (std::optional<char> c = peek(); c; c = peek()) {
    const bool fits = is_digit(*c) || (is_sign(*c) && !taken_any) ||
                      (is_sign(*c) && seen_exponent && is_exponent_letter(previous)) ||
                      (*c == '.' && !seen_point && !seen_exponent) ||
                      (is_exponent_letter(*c) && !seen_exponent && taken_any);
    if (!fits) break;
    if (is_digit(*c) && seen_exponent) {
      typed.add_exponent_digit(*c);
      exponent_has_digit = true;
    } else if (is_digit(*c)) {
      typed.add_digit(*c, seen_point);
      mantissa_has_digit = true;
    } else if (is_sign(*c)) {
      (seen_exponent ? typed.negative_exponent : typed.negative) = *c == '-';
    }
    seen_point = seen_point || *c == '.';
    seen_exponent = seen_exponent || is_exponent_letter(*c);
    taken_any = true;
    previous = *c;
    take();
  }

  const number not_a_number{number::outcome::not_a_number, 0.0};
  if (!mantissa_has_digit || (seen_exponent && !exponent_has_digit)) return not_a_number;
  const std::optional<double> value = typed.value();
  if (!value) return not_a_number;
  return {number::outcome::read, *value};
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
