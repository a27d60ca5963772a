#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace tirvo {
namespace {

std::string run(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  run_dialogue(in, out);
  return out.str();
}

// Input of a million characters is read like its short equivalent, in time and memory in
// proportion to its length.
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
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(c.input), run(c.equivalent)) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
  }
}

// Counts the flushes that have something to write: each is one write to the console.
class write_counter : public std::stringbuf {
 public:
  int writes = 0;

 protected:
  int sync() override {
    if (str().size() > written_) ++writes;
    written_ = str().size();
    return 0;
  }

 private:
  std::size_t written_ = 0;
};

int writes_for(const std::string& input) {
  std::istringstream in(input);
  write_counter counter;
  std::ostream out(&counter);
  run_dialogue(in, out);
  return counter.writes;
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

// The output stream failing ends the dialogue at its next read instead of waiting for input that
// answers questions nobody can see.
TEST(Dialogue, StopsReadingWhenTheOutputFails) {
  std::istringstream in("14 65 4 0 s 14 65 4 0 s\n");
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  run_dialogue(in, out);
  EXPECT_EQ(in.tellg(), 0);
}

}  // namespace
}  // namespace tirvo
