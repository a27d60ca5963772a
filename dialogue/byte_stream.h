#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The program's one seam for bytes in and out. The dialogue and the report write to a byte_sink
// and read from a byte_source; the entry point behind them decides where the bytes go and come
// from (the standard streams, a web page, a string). No locale, no formatting: bytes only.
namespace tirvo {

// Where the output goes. Bytes are written in order; a flush is where the rider must see all
// that has been written so far. Once a write has failed the sink stays failed, and what is
// written to it after that may be dropped.
class byte_sink {
 public:
  virtual ~byte_sink() = default;

  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
  virtual bool failed() const = 0;

  void put(char byte) { write({&byte, 1}); }
};

// Where the input comes from, a byte at a time: peek looks at the next byte, waiting for input as
// long as needed, and take takes the byte that peek has just returned.
class byte_source {
 public:
  virtual ~byte_source() = default;

  // The next byte, left in place; none at the end of input.
  virtual std::optional<char> peek() = 0;
  virtual void take() = 0;
};

// Keeps everything written to it; it never fails, and a flush changes nothing.
class string_sink final : public byte_sink {
 public:
  void write(std::string_view bytes) override { kept_.append(bytes); }
  void flush() override {}
  bool failed() const override { return false; }

  const std::string& str() const { return kept_; }
  void clear() { kept_.clear(); }

 private:
  std::string kept_;
};

// Hands out a text, then the end of input.
class string_source final : public byte_source {
 public:
  explicit string_source(std::string text) : text_(std::move(text)) {}

  std::optional<char> peek() override {
    if (next_ == text_.size()) return std::nullopt;
    return text_[next_];
  }
  void take() override {
    if (next_ < text_.size()) ++next_;
  }

  // What has not been taken yet.
  std::string_view rest() const { return std::string_view(text_).substr(next_); }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

}  // namespace tirvo
