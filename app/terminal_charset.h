#pragma once

#include <string_view>

#include "dialogue/byte_stream.h"

namespace tirvo {

// The program's texts are one byte a character, and the one byte outside ASCII is 0xE0, the
// a-grave of the tyre question in ISO 8859-1. A file or a pipe gets that byte as it is; a
// terminal gets the a-grave in the encoding it reads, which its rider's locale names.
inline constexpr std::string_view program_a_grave = "\xE0";

// The bytes that show an a-grave where the locale's encoding is `codeset`, as nl_langinfo(CODESET)
// names it (in either case, with or without dashes, underscores and dots; windows-1252 as
// cp1252): UTF-8 where the encoding is UTF-8 or says nothing beyond ASCII, the byte itself where
// the encoding is a single-byte one with the a-grave at 0xE0, and elsewhere "a'", as the program
// writes every other accent.
std::string_view a_grave_for_codeset(std::string_view codeset);

// The bytes that standard output needs for an a-grave: the byte itself unless it is a terminal
// whose encoding reads it otherwise. The build picks terminal_charset_posix.cpp, the only code of
// the program that reads its environment, the locale, and only when standard output is a
// terminal, or on Windows and in WebAssembly terminal_charset_as_is.cpp.
std::string_view a_grave_for_standard_output();

// A sink that writes to `target` what is written to it, each byte 0xE0 as `a_grave`: the step
// between the dialogue and standard output.
class a_grave_sink final : public byte_sink {
 public:
  a_grave_sink(byte_sink& target, std::string_view a_grave) : target_(target), a_grave_(a_grave) {}

  void write(std::string_view bytes) override;
  void flush() override { target_.flush(); }
  bool failed() const override { return target_.failed(); }

 private:
  byte_sink& target_;
  std::string_view a_grave_;
};

}  // namespace tirvo
