#include "dialogue/start_screen.h"

#include <array>
#include <initializer_list>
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

void write_banner(std::ostream& out, const banner& b, std::initializer_list<glyph> letters) {
  for (std::size_t row = 0; row < glyph{}.size(); ++row) {
    std::string content;
    for (const glyph& letter : letters) {
      if (!content.empty()) content.append(letter_gap, ' ');
      content.append(letter[row]);
    }
    write_text(out, banner_row(b, content));
  }
}

}  // namespace

void print_start_screen(std::ostream& out) {
  write_line_ends(out, blank_lines_between_blocks);
  write_banner(out, mark, {letter_m, letter_r, letter_d});
  write_line_end(out);
  write_text(out, banner_row(mark, texts::maker_name));
  write_line_ends(out, blank_lines_between_blocks);
  write_banner(out, title, {letter_t, letter_i, letter_r, letter_v, letter_o});
  write_line_end(out);
  write_text(out, texts::version_line);
  write_line_ends(out, blank_lines_between_blocks);
}

}  // namespace tirvo
