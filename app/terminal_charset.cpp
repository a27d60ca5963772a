#include "app/terminal_charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tirvo {
namespace {

constexpr std::string_view utf8_a_grave = "\xC3\xA0";
constexpr std::string_view ascii_a_grave = "a'";

struct known_codeset {
  std::string_view name;  // as compared: lower case, no dash, underscore, dot or blank
  std::string_view a_grave;
};

// The names that glibc, musl, the BSDs, macOS and Solaris give the encodings of their locales.
// An encoding not here may be multibyte, where a lone 0xE0 would swallow the byte after it, or
// have another letter at 0xE0: there the a-grave is written the way of the program's other
// accents, which every encoding that holds ASCII shows.
constexpr std::array known_codesets = {
    // UTF-8, and the encodings of the C and POSIX locales, which say nothing beyond ASCII: nearly
    // every terminal reads UTF-8, and ASCII has no a-grave.
    known_codeset{"utf8", utf8_a_grave},
    known_codeset{"", utf8_a_grave},
    known_codeset{"ansix341968", utf8_a_grave},
    known_codeset{"usascii", utf8_a_grave},
    known_codeset{"ascii", utf8_a_grave},
    known_codeset{"646", utf8_a_grave},
    // The single-byte encodings with the a-grave at 0xE0, as in the program's texts.
    known_codeset{"iso88591", program_a_grave},
    known_codeset{"iso88593", program_a_grave},
    known_codeset{"iso88599", program_a_grave},
    known_codeset{"iso885914", program_a_grave},
    known_codeset{"iso885915", program_a_grave},
    known_codeset{"iso885916", program_a_grave},
    known_codeset{"cp1252", program_a_grave},
    known_codeset{"cp1254", program_a_grave},
    known_codeset{"cp1256", program_a_grave},
    known_codeset{"cp1258", program_a_grave},
};

std::string compared_name(std::string_view codeset) {
  std::string name;
  for (const char c : codeset) {
    if (c == '-' || c == '_' || c == '.' || c == ' ') continue;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (name.starts_with("windows")) name.replace(0, 7, "cp");
  return name;
}

}  // namespace

std::string_view a_grave_for_codeset(std::string_view codeset) {
  const std::string name = compared_name(codeset);
  const auto known = std::find_if(known_codesets.begin(), known_codesets.end(),
                                  [&](const known_codeset& entry) { return entry.name == name; });
  return known != known_codesets.end() ? known->a_grave : ascii_a_grave;
}

std::streamsize a_grave_filter::xsputn(const char* text, std::streamsize size) {
  const char* const end = text + size;
  const char* run = text;
  while (run != end) {
    const char* const a_grave = std::find(run, end, program_a_grave[0]);
    if (!write(run, a_grave - run)) return run - text;
    if (a_grave == end) break;
    if (!write(a_grave_.data(), static_cast<std::streamsize>(a_grave_.size()))) {
      return a_grave - text;
    }
    run = a_grave + 1;
  }
  return size;
}

a_grave_filter::int_type a_grave_filter::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  const char c = traits_type::to_char_type(byte);
  return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
}

}  // namespace tirvo
