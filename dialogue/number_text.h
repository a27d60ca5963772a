#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <version>

// Numbers to and from decimal text, always by the C locale's rules whatever the user's: "." is the
// decimal point and digits are never grouped. Defined here, as the table writes a hundred numbers
// a pass through it.
namespace tirvo {

// Room for any double in general notation at any precision the program writes.
using number_digits = std::array<char, 64>;

#if defined(__cpp_lib_to_chars)

// from_chars and to_chars are defined by the C locale, whatever the user's.

// The double nearest to `text`, a decimal number such as "14.5" or "145e-1"; none when the text
// is not a whole number. Beyond a double's range the result is infinite or zero.
inline std::optional<double> nearest_double(const std::string& text) {
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `value` in general notation (printf's %g) with `precision` significant digits, made in
// `digits`, which the result views.
inline std::string_view format_general(number_digits& digits, double value, int precision) {
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::general, precision);
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

#else

// Libraries without the floating-point from_chars and to_chars (libc++ before LLVM 20,
// emscripten's) read with strtod and write with snprintf. Both work by the C locale, whose decimal
// point is "."; the program never calls setlocale, so the C locale is the one in force. strtod's
// errno on overflow and underflow is not needed: the value tells.

inline std::optional<double> nearest_double(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

inline std::string_view format_general(number_digits& digits, double value, int precision) {
  const int length = std::snprintf(digits.data(), digits.size(), "%.*g", precision, value);
  return {digits.data(), static_cast<std::size_t>(std::clamp<int>(length, 0, digits.size() - 1))};
}

#endif

}  // namespace tirvo
