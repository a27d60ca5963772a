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

void a_grave_sink::write(std::string_view bytes) {
  for (std::size_t a_grave; (a_grave = bytes.find(program_a_grave)) != bytes.npos;) {
    target_.write(bytes.substr(0, a_grave));
    target_.write(a_grave_);
    bytes.remove_prefix(a_grave + 1);
  }
  target_.write(bytes);
}

}  // namespace tirvo
