#include "app/standard_streams.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "dialogue/byte_stream.h"
#include "dialogue/dialogue.h"

namespace tirvo {
namespace {

// A stand-in for stdout that takes everything but the one hand-over it is told to fail, as a
// disk that fills up and is then freed, or a signal that cuts one write short.
struct flaky_output {
  static inline int failing = 0;  // the hand-over that fails, counted from 1; 0 for none
  static inline int count = 0;
  static inline std::string taken;

  static std::size_t hand_over(const char* bytes, std::size_t size) {
    if (++count == failing) return size / 2;
    taken.append(bytes, size);
    return size;
  }

  static void reset(int failing_one) {
    failing = failing_one;
    count = 0;
    taken.clear();
  }
};

std::string session_through(standard_output& out) {
  string_source in("14 65 i 0 s 15 60 4 5 n q\n");
  run_dialogue(in, out);
  out.flush();
  return flaky_output::taken;
}

TEST(StandardOutput, HandsOverEveryByteOfASession) {
  flaky_output::reset(0);
  standard_output out(flaky_output::hand_over);
  const std::string taken = session_through(out);
  string_sink expected;
  string_source in("14 65 i 0 s 15 60 4 5 n q\n");
  run_dialogue(in, expected);
  EXPECT_EQ(taken, expected.str());
  EXPECT_FALSE(out.failed());
}

// One failed hand-over in the middle of a run, and later ones that would succeed: the sink stays
// failed, so the program ends with status 1 and its message, and no line is handed over after
// the one that was lost.
TEST(StandardOutput, StaysFailedAfterAWriteFails) {
  for (const int failing : {1, 2, 40, 100}) {
    flaky_output::reset(failing);
    standard_output out(flaky_output::hand_over);
    session_through(out);
    EXPECT_TRUE(out.failed()) << "hand-over " << failing;
    EXPECT_EQ(flaky_output::count, failing) << "handed over after a failure";
  }
}

}  // namespace
}  // namespace tirvo
