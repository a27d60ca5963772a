/*
 * Standard output gathers writes in its buffer and hands them on at each flush; standard input
 * keeps one peeked byte of stdin until take clears it.
 */
#include "app/standard_streams.h"

#include <cstdio>
#include <cstring>

namespace tirvo {

namespace {

std::size_t write_to_stdout(const char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, stdout);
}

}  // namespace

standard_output::standard_output() : hand_over_(write_to_stdout) {
  // The buffering is this sink's own; stdout would only copy the bytes once more.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void standard_output::write(std::string_view bytes) {
  if (bytes.size() > buffer_.size() - used_) {
    flush();
    // Once the buffer is flushed, a write as large as the whole buffer goes straight out, and
    // smaller ones are copied in.
    if (bytes.size() >= buffer_.size()) {
      hand_over(bytes);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void standard_output::flush() {
  hand_over({buffer_.data(), used_});
  used_ = 0;
}

void standard_output::hand_over(std::string_view bytes) {
  // After one short count nothing is handed over again, so the sink stays failed.
  if (bytes.empty() || failed_) return;
  failed_ = hand_over_(bytes.data(), bytes.size()) != bytes.size();
}

std::optional<char> standard_input::peek() {
  if (!held_) {
    const int c = std::getc(stdin);
    if (c == EOF) return std::nullopt;
    held_ = static_cast<char>(c);
  }
  return held_;
}

}  // namespace tirvo
