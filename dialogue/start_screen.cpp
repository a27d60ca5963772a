#include "dialogue/start_screen.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dialogue/texts.h"
#include "gearing/console_output.h"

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

constexpr int letter_gap = 4;
constexpr int blank_lines_between_blocks = 8;

// Every row is written to the banner's full width, trailing blanks included.
void write_banner(std::ostream& out, int leading_blanks, std::initializer_list<glyph> letters,
                  int trailing_blanks) {
  for (std::size_t row = 0; row < glyph{}.size(); ++row) {
    std::string line(static_cast<std::size_t>(leading_blanks), ' ');
    for (const glyph& letter : letters) {
      if (line.size() > static_cast<std::size_t>(leading_blanks)) line.append(letter_gap, ' ');
      line.append(letter[row]);
    }
    line.append(static_cast<std::size_t>(trailing_blanks), ' ');
    line.push_back('\n');
    write_text(out, line);
  }
}

}  // namespace

void print_start_screen(std::ostream& out) {
  constexpr int mark_indent = 22;  // the maker line starts under the mark's first letter
  constexpr int mark_width = 57;

  write_line_ends(out, blank_lines_between_blocks);
  write_banner(out, mark_indent, {letter_m, letter_r, letter_d}, 2);
  write_line_end(out);
  std::string maker_line(mark_indent, ' ');
  maker_line.append(texts::maker_name);
  maker_line.resize(mark_width, ' ');
  maker_line.push_back('\n');
  write_text(out, maker_line);
  write_line_ends(out, blank_lines_between_blocks);
  write_banner(out, 11, {letter_t, letter_i, letter_r, letter_v, letter_o}, 1);
  write_line_end(out);
  write_text(out, texts::version_line);
  write_line_ends(out, blank_lines_between_blocks);
}

}  // namespace tirvo
