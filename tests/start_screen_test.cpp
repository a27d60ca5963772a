#include "dialogue/start_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/texts.h"

namespace tirvo {
namespace {

// Keeps the text and counts the flushes: a line end written on its own is flushed, a newline
// inside a text is not.
class counting_sink : public byte_sink {
 public:
  std::string text;
  int flushes = 0;

  void write(std::string_view bytes) override { text.append(bytes); }
  void flush() override { ++flushes; }
  bool failed() const override { return false; }
};

struct screen {
  std::string text;
  int flushes;
  std::vector<std::string> lines;  // without their newlines
};

screen write_screen() {
  counting_sink out;
  print_start_screen(out);
  screen s{out.text, out.flushes, {}};
  std::istringstream split(s.text);
  for (std::string line; std::getline(split, line);) s.lines.push_back(line);
  return s;
}

TEST(StartScreen, HasItsLengthAndLineEnds) {
  const screen s = write_screen();
  EXPECT_EQ(s.text.size(), 1125u);
  EXPECT_EQ(std::count(s.text.begin(), s.text.end(), '\n'), 44);
  EXPECT_EQ(s.flushes, 26);
  ASSERT_EQ(s.lines.size(), 44u);
  const auto empty = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) EXPECT_EQ(s.lines[i], "") << i;
  };
  empty(0, 8);
  empty(16, 1);
  empty(18, 8);
  empty(34, 1);
  empty(36, 8);
  EXPECT_EQ(s.lines[17], std::string(22, ' ') + "Marendo" + std::string(28, ' '));
}

// The version line is made from project(VERSION) when the build is configured: "Versione" under
// the title's first letter, the version, one blank. The title above it was laid out around a line
// of 24 characters; a version of another length fails here, so that the screen is looked at again
// before that version ships.
TEST(StartScreen, WritesTheVersionUnderTheTitlesFirstLetter) {
  const screen s = write_screen();
  const std::string& line = s.lines.at(35);
  const std::string before = std::string(11, ' ') + "Versione ";
  ASSERT_EQ(line.size(), 24u) << line;
  EXPECT_EQ(line.substr(0, before.size()), before);
  EXPECT_EQ(line.back(), ' ');
  const std::string version = line.substr(before.size(), line.size() - before.size() - 1);
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(texts::version_line, line + "\n");
}

// Each letter sits in its cell; the columns between cells stay blank.
void expect_banner(const std::vector<std::string>& rows, std::size_t width,
                   const std::vector<std::pair<std::size_t, std::size_t>>& cells) {
  ASSERT_EQ(rows.size(), 8u);
  for (const std::string& row : rows) {
    EXPECT_EQ(row.size(), width) << row;
    EXPECT_EQ(row.find_first_not_of(" *"), std::string::npos) << row;
  }
  std::size_t column = 1;
  for (const auto& [first, last] : cells) {
    for (; column < first; ++column) {
      for (const std::string& row : rows) EXPECT_EQ(row[column - 1], ' ') << column;
    }
    // A drawn letter reaches both edges of its cell in some row.
    const auto inked = [&](std::size_t c) {
      return std::any_of(rows.begin(), rows.end(),
                         [&](const auto& row) { return row[c - 1] == '*'; });
    };
    EXPECT_TRUE(inked(first)) << first;
    EXPECT_TRUE(inked(last)) << last;
    column = last + 1;
  }
  for (; column <= width; ++column) {
    for (const std::string& row : rows) EXPECT_EQ(row[column - 1], ' ') << column;
  }
}

TEST(StartScreen, DrawsTheMarkAndTheTitleInTheirCells) {
  const screen s = write_screen();
  expect_banner({s.lines.begin() + 8, s.lines.begin() + 16}, 57, {{23, 31}, {36, 43}, {48, 55}});
  expect_banner({s.lines.begin() + 26, s.lines.begin() + 34}, 68,
                {{12, 19}, {24, 31}, {36, 43}, {48, 55}, {60, 67}});
}

}  // namespace
}  // namespace tirvo
