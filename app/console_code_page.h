#pragma once

namespace tirvo {

// The tyre question's a-grave is the byte 0xE0 of ISO 8859-1. While this object lives, a Windows
// console that standard output writes to shows that byte as the letter (code page 1252, where the
// console's usual 850 shows an O-acute), and the rider's own code page comes back however the
// program ends. Output to a file or a pipe is left alone, and the bytes written are the same
// either way. Every other platform's terminal gets the letter in its own encoding instead
// (terminal_charset.h).
class console_code_page {
 public:
  console_code_page();
  ~console_code_page();
  console_code_page(const console_code_page&) = delete;
  console_code_page& operator=(const console_code_page&) = delete;
};

}  // namespace tirvo
