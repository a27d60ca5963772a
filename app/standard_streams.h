#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "dialogue/byte_stream.h"

namespace tirvo {

// Standard output as the dialogue's sink. What is written is kept here and handed to C stdio's
// stdout, which buffers nothing more, in one piece at each flush: one write to the terminal, the
// file or the pipe. stdout is a text stream, so on Windows every newline reaches it as CR LF.
// A write that fails, or a stdout that cannot be written at all, leaves the sink failed for
// good: nothing more is handed over, so no later line stands where a lost one should be.
class standard_output final : public byte_sink {
 public:
  // What hands bytes over: how many of `size` it took. The program's is fwrite to stdout.
  using hand_over_function = std::size_t (*)(const char* bytes, std::size_t size);

  standard_output();
  explicit standard_output(hand_over_function hand_over) : hand_over_(hand_over) {}
  standard_output(const standard_output&) = delete;
  standard_output& operator=(const standard_output&) = delete;

  void write(std::string_view bytes) override;
  void flush() override;
  bool failed() const override { return failed_; }

 private:
  void hand_over(std::string_view bytes);

  hand_over_function hand_over_;
  std::array<char, 8192> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Standard input as the dialogue's source, a byte at a time from C stdio's stdin, which reads
// ahead what the terminal or the pipe has ready. It too is a text stream: on Windows a CR LF
// arrives as a newline. An input that cannot be read counts as ended.
class standard_input final : public byte_source {
 public:
  std::optional<char> peek() override;
  void take() override { held_.reset(); }

 private:
  std::optional<char> held_;
};

}  // namespace tirvo
