#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <version>

#include "decimal/general_notation.h"

// The standard library's conversions, which the tests hold the program's own to: they are
// defined by the C locale, whatever the user's, and the tests never call setlocale.
namespace tirvo {

// The text that the library reads as `digits` x 10^`power`.
inline std::string scientific_text(std::string_view digits, std::int64_t power) {
  return (digits.empty() ? std::string("0") : std::string(digits)) + "e" + std::to_string(power);
}

#if defined(__cpp_lib_to_chars)

// The double nearest to `text`, a decimal number such as "14.5" or "145e-1"; none when the text
// is not a whole number, and from_chars gives none beyond a double's range either.
inline std::optional<double> library_nearest_double(const std::string& text) {
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `value` in general notation (printf's %g) with `precision` significant digits, made in
// `digits`, which the result views.
inline std::string_view library_general(number_digits& digits, double value, int precision) {
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::general, precision);
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

#else

// Libraries without the floating-point from_chars and to_chars (libc++ before LLVM 20,
// emscripten's) read with strtod and write with snprintf, by the C locale too. strtod's errno on
// overflow and underflow is not needed: the value tells.

inline std::optional<double> library_nearest_double(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

inline std::string_view library_general(number_digits& digits, double value, int precision) {
  const int length = std::snprintf(digits.data(), digits.size(), "%.*g", precision, value);
  return {digits.data(), static_cast<std::size_t>(std::clamp<int>(length, 0, digits.size() - 1))};
}

#endif

}  // namespace tirvo
