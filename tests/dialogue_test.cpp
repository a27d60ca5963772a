#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "allocation_count.h"
#include "dialogue/speed_report.h"
#include "dialogue/texts.h"
#include "gearing/gearing_model.h"
#include "model_lookup.h"

namespace tirvo {
namespace {

std::string run(const std::string& input) {
  string_source in(input);
  string_sink out;
  run_dialogue(in, out);
  return out.str();
}

// Hands out its text a character at a time and counts the fetches, a peek that finds nothing
// held: each is a character the reader asked for anew, so a reader that drops a character it had
// looked at and asks for it again, or reads past the end of input, shows in the count.
class counting_input : public byte_source {
 public:
  explicit counting_input(std::string text) : text_(std::move(text)) {}
  std::size_t fetches = 0;

  std::optional<char> peek() override {
    if (!held_) {
      ++fetches;
      if (next_ == text_.size()) return std::nullopt;
      held_ = text_[next_++];
    }
    return held_;
  }
  void take() override { held_.reset(); }

 private:
  std::string text_;
  std::size_t next_ = 0;
  std::optional<char> held_;
};

// Input of a million characters is read like its short equivalent, each character once and in
// bounded memory: the work grows with the input's length whatever the machine's speed (an
// emulator, a sanitizer), and a long number's digits are not all kept.
TEST(Dialogue, ReadsHugeInputLikeItsShortEquivalent) {
  const std::string pass = "14 65 4 0 n q\n";
  const struct {
    const char* what;
    std::string input;
    std::string equivalent;
  } cases[] = {
      {"a million digits", "1" + std::string(1'000'000, '0') + "e-999999 65 4 0 n q\n",
       "10 65 4 0 n q\n"},
      {"a line of a million blanks", std::string(1'000'000, ' ') + pass, pass},
      {"a million empty lines", std::string(1'000'000, '\n') + pass, pass},
      {"a million digits that are not a number", std::string(1'000'000, '7') + "e\ns " + pass,
       "7e\ns " + pass},
  };
  for (const auto& c : cases) {
    counting_input in(c.input);
    string_sink out;
    allocation_count::bytes = 0;
    allocation_count::counting = true;
    run_dialogue(in, out);
    allocation_count::counting = false;
    EXPECT_EQ(out.str(), run(c.equivalent)) << c.what;
    // Every character once, and the end of input once.
    EXPECT_LE(in.fetches, c.input.size() + 1) << c.what;
    // The output of one pass, a few kilobytes, and the reader's bounded digits.
    EXPECT_LT(allocation_count::bytes, 64u * 1024) << c.what;
  }
}

// Counts the flushes that have something to write: each is one write to the console.
class write_counter : public byte_sink {
 public:
  int writes = 0;

  void write(std::string_view bytes) override { pending_ += bytes.size(); }
  void flush() override {
    if (pending_ > 0) ++writes;
    pending_ = 0;
  }
  bool failed() const override { return false; }

 private:
  std::size_t pending_ = 0;
};

int writes_for(const std::string& input) {
  string_source in(input);
  write_counter out;
  run_dialogue(in, out);
  return out.writes;
}

// Every line end written on its own is flushed, and so is each question before its read; nothing
// else is. A pass of layout "i": 7 line ends and 4 questions before the listing, 8 line ends in the
// listing, 48 in the table, the go-on question and its line end. A pass that ends in the tooth
// error: 5 line ends and 2 questions, the go-on question and its line end.
TEST(Dialogue, FlushesOncePerLineEndAndQuestion) {
  const int one_pass = writes_for("14 65 i 0 n q\n");
  EXPECT_EQ(writes_for("14 65 i 0 s 14 65 i 0 n q\n") - one_pass, 69);
  EXPECT_EQ(writes_for("0 65 s 0 65 n q\n") - writes_for("0 65 n q\n"), 9);
}

// A sink whose writes have failed.
class failed_sink : public byte_sink {
 public:
  void write(std::string_view) override {}
  void flush() override {}
  bool failed() const override { return true; }
};

// The output failing ends the dialogue at its next read instead of waiting for input that
// answers questions nobody can see.
TEST(Dialogue, StopsReadingWhenTheOutputFails) {
  const std::string input = "14 65 4 0 s 14 65 4 0 s\n";
  string_source in(input);
  failed_sink out;
  run_dialogue(in, out);
  EXPECT_EQ(in.rest(), input);
}

// The observer hears of every pass that writes a table, with what the table was made from, and
// of no rejected pass; the conversation is the same with it as without.
TEST(Dialogue, TellsTheObserverOfEveryTabledPass) {
  const std::string input =
      "14 65 4 0 s 14 65 x 0 s 0 65 s 14.5 64 i 5 s 20 40 3 7 s 20 40 3 5 n q\n";
  struct seen {
    primary_drive drive;
    char layout;
    char tyre;
    std::vector<gear_line> lines;
  };
  std::vector<seen> passes;
  string_source in(input);
  string_sink out;
  run_dialogue(in, out, [&](const computed_pass& pass) {
    passes.push_back({pass.drive, pass.layout.code, pass.tyre.code,
                      std::vector<gear_line>(pass.lines.begin(), pass.lines.end())});
    // Called once the pass's table is written: its last row follows the pass's echo already.
    const std::string so_far = out.str();
    const std::size_t last_row = so_far.rfind(std::to_string(table_engine_speeds().back()) + ": ");
    ASSERT_NE(last_row, std::string::npos);
    EXPECT_GT(last_row, so_far.rfind(texts::drive_echo));
  });
  EXPECT_EQ(out.str(), run(input));

  const struct {
    double pinion, bell;
    char layout, tyre;
  } expected[] = {{14, 65, '4', '0'}, {14.5, 64, 'i', '5'}, {20, 40, '3', '5'}};
  ASSERT_EQ(passes.size(), std::size(expected));
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(passes[i].drive.pinion_teeth, e.pinion) << i;
    EXPECT_EQ(passes[i].drive.bell_teeth, e.bell) << i;
    EXPECT_EQ(passes[i].layout, e.layout) << i;
    EXPECT_EQ(passes[i].tyre, e.tyre) << i;
    const std::vector<gear_line> lines =
        compute_gear_lines({e.pinion, e.bell}, layout_of(e.layout), tyre_of(e.tyre));
    ASSERT_EQ(passes[i].lines.size(), lines.size()) << i;
    for (std::size_t g = 0; g < lines.size(); ++g) {
      EXPECT_EQ(passes[i].lines[g].overall_ratio, lines[g].overall_ratio) << i << " " << g;
      EXPECT_EQ(passes[i].lines[g].speed_factor, lines[g].speed_factor) << i << " " << g;
    }
  }
}

// The question observer hears of every read, in order, each time once its question is on screen,
// and of the error message written since the read before; the conversation is the same with it
// as without.
TEST(Dialogue, TellsTheQuestionObserverOfEveryReadAndTheErrorBeforeIt) {
  using enum question;
  const std::map<question, std::string_view> question_texts{
      {pinion_teeth, texts::pinion_question},
      {bell_teeth, texts::bell_question},
      {gearbox_layout, texts::gearbox_question},
      {tyre_size, texts::tyre_question},
      {go_on, texts::go_on_question},
      {final_wait, texts::exit_prompt}};
  using told = std::pair<question, std::string_view>;
  const std::string_view none;
  const struct {
    const char* input;
    std::vector<told> asked;
  } cases[] = {
      {"14 65 i 0 n q\n",
       {{pinion_teeth, none},
        {bell_teeth, none},
        {gearbox_layout, none},
        {tyre_size, none},
        {go_on, none},
        {final_wait, none}}},
      // The tooth error skips the option questions, the option error nothing that was asked; the
      // go-on question is told of each, and the pass after it of neither.
      {"0 65 s 14 65 x 0 s 14 65 i 0 n q\n",
       {{pinion_teeth, none},
        {bell_teeth, none},
        {go_on, texts::tooth_error},
        {pinion_teeth, none},
        {bell_teeth, none},
        {gearbox_layout, none},
        {tyre_size, none},
        {go_on, texts::option_error},
        {pinion_teeth, none},
        {bell_teeth, none},
        {gearbox_layout, none},
        {tyre_size, none},
        {go_on, none},
        {final_wait, none}}},
      // An unreadable count ends its pass at once.
      {"x\ns 14 x\nn q\n",
       {{pinion_teeth, none},
        {go_on, texts::unreadable_tooth_count},
        {pinion_teeth, none},
        {bell_teeth, none},
        {go_on, texts::unreadable_tooth_count},
        {final_wait, none}}},
      {"14", {{pinion_teeth, none}, {bell_teeth, none}, {final_wait, none}}},
      {"", {{pinion_teeth, none}, {final_wait, none}}},
  };
  for (const auto& c : cases) {
    string_source in(c.input);
    string_sink out;
    std::vector<told> asked;
    run_dialogue(in, out, nullptr, [&](question q, std::string_view error) {
      asked.emplace_back(q, error);
      // The question is the last thing written; the exit prompt has its line end behind it.
      const std::string text = std::string(question_texts.at(q)) + (q == final_wait ? "\n" : "");
      const std::string shown = out.str();
      EXPECT_TRUE(shown.ends_with(text)) << c.input << ": " << asked.size();
      // The error told is on screen, written in the pass that ends with it.
      if (!error.empty()) {
        const std::size_t at = shown.rfind(error);
        EXPECT_TRUE(at != std::string::npos && at > shown.rfind(texts::pinion_question)) << c.input;
      }
    });
    EXPECT_EQ(asked, c.asked) << c.input;
    EXPECT_EQ(out.str(), run(c.input)) << c.input;
  }
}

// The page offers the answers of the gearbox and tyre questions from the tables, under these
// names: each row has exactly one, and each question offers each row's code.
TEST(Texts, NameEveryAnswerTheTablesAccept) {
  const auto check = [](auto table, const auto& names, std::string_view question) {
    EXPECT_EQ(names.size(), table.size());
    for (const auto& row : table) {
      const auto named =
          std::count_if(names.begin(), names.end(),
                        [&](const texts::answer_name& n) { return n.code == row.code; });
      EXPECT_EQ(named, 1) << row.code;
      EXPECT_NE(question.find(std::string{'[', row.code, ']'}), std::string_view::npos) << row.code;
    }
  };
  check(gearbox_layout_table(), texts::gearbox_answer_names, texts::gearbox_question);
  check(tyre_size_table(), texts::tyre_answer_names, texts::tyre_question);
  EXPECT_NE(texts::go_on_question.find(std::string{'[', go_on_answer, ']'}),
            std::string_view::npos);
  EXPECT_NE(texts::exit_prompt.find(std::string{'[', quit_answer, ']'}), std::string_view::npos);
}

// The answers a view offers on buttons at the go-on question and the final wait do what they are
// named for: go_on_answer another pass, stop_answer the end of the passes, quit_answer the end of
// the final wait, whatever follows it.
TEST(Dialogue, EndsOnTheAnswersAViewOffers) {
  using enum question;
  const std::string pass = "14\n65\n4\n0\n";
  string_source in(pass + go_on_answer + '\n' + pass + stop_answer + '\n' + quit_answer + '\n' +
                   pass);
  string_sink out;
  std::vector<question> asked;
  run_dialogue(in, out, nullptr, [&](question q, std::string_view) { asked.push_back(q); });
  const std::vector<question> one_pass{pinion_teeth, bell_teeth, gearbox_layout, tyre_size, go_on};
  std::vector<question> expected = one_pass;
  expected.insert(expected.end(), one_pass.begin(), one_pass.end());
  expected.push_back(final_wait);
  EXPECT_EQ(asked, expected);
  EXPECT_TRUE(out.str().ends_with(std::string(texts::exit_prompt) + '\n'));
}

}  // namespace
}  // namespace tirvo
