#include "app/terminal_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/byte_stream.h"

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
      // Single-byte encodings with the letter at 0xE0: the byte itself. Every one the program
      // knows, each spelled at least one way a system spells it.
      {"ISO-8859-1", program_a_grave},
      {"ISO8859-1", program_a_grave},
      {"iso88591", program_a_grave},
      {"ISO-8859-3", program_a_grave},
      {"ISO8859-3", program_a_grave},
      {"ISO-8859-9", program_a_grave},
      {"ISO_8859-9", program_a_grave},
      {"ISO-8859-14", program_a_grave},
      {"ISO-8859-15", program_a_grave},
      {"ISO8859-15", program_a_grave},
      {"ISO-8859-16", program_a_grave},
      {"CP1252", program_a_grave},
      {"windows-1252", program_a_grave},
      {"CP1254", program_a_grave},
      {"windows-1256", program_a_grave},
      {"CP1258", program_a_grave},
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

// Fails at its first write, as a full device does.
class full_sink final : public byte_sink {
 public:
  void write(std::string_view bytes) override { failed_ = failed_ || !bytes.empty(); }
  void flush() override {}
  bool failed() const override { return failed_; }

 private:
  bool failed_ = false;
};

TEST(AGraveSink, WritesEachAGraveAsTheTerminalReadsIt) {
  for (const std::string_view a_grave : {utf8, apostrophe, program_a_grave}) {
    string_sink target;
    a_grave_sink sink(target, a_grave);
    for (const std::string_view part : {"velocit\xE0 ", "\xE0", "\xE0\xE0x", "", "\xE0"}) {
      sink.write(part);
    }
    sink.put('\xE0');
    const std::string a(a_grave);
    EXPECT_EQ(target.str(), "velocit" + a + " " + a + a + a + "x" + a + a);
    EXPECT_FALSE(sink.failed());
  }
}

TEST(AGraveSink, FailsWhereItsTargetFails) {
  for (const std::string_view a_grave : {utf8, program_a_grave}) {
    full_sink target;
    a_grave_sink sink(target, a_grave);
    sink.write("\xE0");
    EXPECT_TRUE(sink.failed());
  }
}

}  // namespace
}  // namespace tirvo
