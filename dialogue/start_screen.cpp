#include "dialogue/start_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "dialogue/console_output.h"
#include "dialogue/texts.h"

namespace tirvo {
namespace {

// A block letter, eight rows tall. Vertical strokes are three columns wide, bars two rows thick;
// a round corner leaves the outer row of its bar short.
using glyph = std::array<std::string_view, 8>;

constexpr glyph letter_m{
    "***   ***", "**** ****", "*********", "*** * ***",
    "***   ***", "***   ***", "***   ***", "***   ***",
};
constexpr glyph letter_r{
    "******  ", "******* ", "***  ***", "******* ", "******  ", "*** *** ", "***  ***", "***  ***",
};
constexpr glyph letter_d{
    "******  ", "******* ", "***  ***", "***  ***", "***  ***", "***  ***", "******* ", "******  ",
};
constexpr glyph letter_t{
    "********", "********", "   ***  ", "   ***  ", "   ***  ", "   ***  ", "   ***  ", "   ***  ",
};
constexpr glyph letter_i{
    "********", "********", "   ***  ", "   ***  ", "   ***  ", "   ***  ", "********", "********",
};
constexpr glyph letter_v{
    "***  ***", "***  ***", "***  ***", "***  ***", "***  ***", " ****** ", "  ****  ", "   **   ",
};
constexpr glyph letter_o{
    " ****** ", "********", "***  ***", "***  ***", "***  ***", "***  ***", "********", " ****** ",
};

// The block letters the banners are spelt with, a letter in either case drawn alike.
struct block_letter {
  char lower;
  glyph rows;
};
constexpr std::array block_letters{
    block_letter{'m', letter_m}, block_letter{'r', letter_r}, block_letter{'d', letter_d},
    block_letter{'t', letter_t}, block_letter{'i', letter_i}, block_letter{'v', letter_v},
    block_letter{'o', letter_o},
};

constexpr const glyph* glyph_of(char letter) {
  const char lower =
      letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  for (const block_letter& b : block_letters) {
    if (b.lower == lower) return &b.rows;
  }
  return nullptr;
}

constexpr bool spelt(std::string_view word) {
  for (const char letter : word) {
    if (glyph_of(letter) == nullptr) return false;
  }
  return true;
}
static_assert(spelt(texts::maker_mark) && spelt(texts::program_name),
              "every letter of a banner's word has its block letter");

constexpr std::size_t letter_gap = 4;
constexpr int blank_lines_between_blocks = 8;

// Where a banner's first letter starts and how wide each of its rows is written, trailing blanks
// included.
struct banner {
  std::size_t indent;
  std::size_t width;
};
constexpr banner mark{22, 57};  // the maker's name stands under the mark's first letter
constexpr banner title{11, 68};

std::string banner_row(const banner& b, std::string_view content) {
  std::string row(b.indent, ' ');
  row.append(content);
  row.resize(b.width, ' ');
  row.push_back('\n');
  return row;
}

void write_banner(byte_sink& out, const banner& b, std::string_view word) {
  for (std::size_t row = 0; row < glyph{}.size(); ++row) {
    std::string content;
    for (const char letter : word) {
      if (!content.empty()) content.append(letter_gap, ' ');
      content.append((*glyph_of(letter))[row]);
    }
    write_text(out, banner_row(b, content));
  }
}

}  // namespace

void print_start_screen(byte_sink& out) {
  write_line_ends(out, blank_lines_between_blocks);
  write_banner(out, mark, texts::maker_mark);
  write_line_end(out);
  write_text(out, banner_row(mark, texts::maker_name));
  write_line_ends(out, blank_lines_between_blocks);
  write_banner(out, title, texts::program_name);
  write_line_end(out);
  write_text(out, texts::version_line);
  write_line_ends(out, blank_lines_between_blocks);
}

}  // namespace tirvo
