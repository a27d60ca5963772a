#pragma once

#include <string>
#include <string_view>

#include "dialogue/byte_stream.h"

namespace tirvo {

// Console writing rules shared by the report and the dialogue. A field width pads its item on
// the left with blanks; an item as long as the width or longer is written whole.

void write_text(byte_sink& out, std::string_view text, int width = 0);

// General notation (as C's %g conversion) with `precision` significant digits, always with a "."
// whatever the locale.
void write_number(byte_sink& out, double value, int precision, int width = 0);

void write_integer(byte_sink& out, int value, int width = 0);

// What write_text, write_number and write_integer write, as a string, for a view that shows a
// field apart from the console's lines.
std::string text_field(std::string_view text, int width = 0);
std::string number_field(double value, int precision, int width = 0);
std::string integer_field(int value, int width = 0);

// A line end written on its own: a newline, then a flush, so the rider sees the line at once.
void write_line_end(byte_sink& out);
void write_line_ends(byte_sink& out, int count);

}  // namespace tirvo
