#include "app/terminal_charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace tirvo {
namespace {

struct codeset_case {
  std::string_view codeset;  // as nl_langinfo(CODESET) names it somewhere
  std::string_view a_grave;
};

constexpr std::string_view utf8 = "\xC3\xA0";
constexpr std::string_view apostrophe = "a'";

TEST(AGraveForCodeset, WritesWhatTheEncodingReadsAsTheLetter) {
  constexpr codeset_case cases[] = {
      // UTF-8, as glibc, the BSDs and others spell it.
      {"UTF-8", utf8},
      {"utf8", utf8},
      // The C and POSIX locales of glibc, macOS and FreeBSD, musl, Solaris, and no name at all.
      {"ANSI_X3.4-1968", utf8},
      {"US-ASCII", utf8},
      {"ASCII", utf8},
      {"646", utf8},
      {"", utf8},
      // Single-byte encodings with the letter at 0xE0: the byte itself.
      {"ISO-8859-1", program_a_grave},
      {"ISO8859-1", program_a_grave},
      {"iso88591", program_a_grave},
      {"ISO-8859-15", program_a_grave},
      {"ISO8859-15", program_a_grave},
      {"ISO-8859-9", program_a_grave},
      {"CP1252", program_a_grave},
      {"windows-1252", program_a_grave},
      // Encodings with another letter at 0xE0, or none, and multibyte ones where 0xE0 would
      // take the next byte with it: the letter and an apostrophe.
      {"ISO-8859-2", apostrophe},
      {"ISO-8859-11", apostrophe},
      {"ISO-8859-5", apostrophe},
      {"KOI8-R", apostrophe},
      {"CP1250", apostrophe},
      {"EUC-JP", apostrophe},
      {"GB18030", apostrophe},
      {"BIG5", apostrophe},
      {"UTF-16", apostrophe},
  };
  for (const codeset_case& c : cases) {
    EXPECT_EQ(a_grave_for_codeset(c.codeset), c.a_grave) << "codeset \"" << c.codeset << '"';
  }
}

// A buffer that takes `room` bytes and then fails, as a full device does.
class full_buffer : public std::streambuf {
 public:
  explicit full_buffer(std::streamsize room) : room_(room) {}

 protected:
  std::streamsize xsputn(const char*, std::streamsize size) override {
    const std::streamsize taken = std::min(size, room_);
    room_ -= taken;
    return taken;
  }
  int_type overflow(int_type byte) override {
    return xsputn(nullptr, 1) == 1 ? byte : traits_type::eof();
  }

 private:
  std::streamsize room_;
};

TEST(AGraveFilter, WritesEachAGraveAsTheTerminalReadsIt) {
  for (const std::string_view a_grave : {utf8, apostrophe, program_a_grave}) {
    std::stringbuf target;
    a_grave_filter filter(target, a_grave);
    std::ostream out(&filter);
    out << "velocit\xE0 " << '\xE0' << "\xE0\xE0";
    out.put('\xE0').put('x').flush();
    EXPECT_TRUE(out.good());
    const std::string a(a_grave);
    EXPECT_EQ(target.str(), "velocit" + a + " " + a + a + a + a + "x");
  }
}

TEST(AGraveFilter, FailsWhereItsTargetFails) {
  // Room for "velocit" and one byte of the two of an a-grave; then for nothing.
  for (const std::streamsize room : {8, 0}) {
    full_buffer target(room);
    a_grave_filter filter(target, utf8);
    std::ostream out(&filter);
    out << "velocit\xE0";
    EXPECT_TRUE(out.bad()) << "room for " << room;
  }
}

}  // namespace
}  // namespace tirvo
