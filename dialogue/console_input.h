#pragma once

#include <optional>

#include "dialogue/byte_stream.h"

namespace tirvo {

// Reads the rider's answers from a byte source. Every read first skips white space (the six
// C-locale bytes: blank, \t, \n, \v, \f, \r), so empty lines are passed over; what follows the
// item read stays queued for the next read. Once the end of input has been met it is never read
// again, so a terminal's end-of-file key ends the dialogue instead of being waited past.
class console_reader {
 public:
  explicit console_reader(byte_source& in) : input_(in) {}

  struct number {
    enum class outcome { read, not_a_number, end_of_input };
    outcome result;
    double value;  // meaningful only when `result` is `read`
  };

  // The longest run of characters that can continue a number: a sign only first, digits, one
  // ".", and one exponent letter after something has been taken, with an optional sign right
  // behind it. The run must form a whole decimal number within the range of a double, and one
  // that is not zero does not become zero. The first character that does not fit stays queued.
  number read_number();

  // The next character after white space, as typed; none at the end of input.
  std::optional<char> read_answer();

  // Drops what is left of the current line, its newline included.
  void discard_line();

  // Treats the input as ended from now on.
  void end_input() { ended_ = true; }

 private:
  // The next character without taking it, or none at the end of input.
  std::optional<char> peek();
  void take();
  bool skip_white_space();  // false at the end of input

  byte_source& input_;
  bool ended_ = false;
};

}  // namespace tirvo
