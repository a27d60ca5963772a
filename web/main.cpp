// The page's entry point: the dialogue talks to the terminal in the page through two stream
// buffers, as app/main.cpp hands it the console's standard streams. The page (page.js) owns the
// terminal and its line discipline; these buffers only move bytes.

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/speed_report.h"
#include "gearing/gearing_model.h"

namespace {

// The bytes of one flush go to the terminal as they are; the page decodes them as ISO 8859-1.
EM_JS(void, hand_to_terminal, (const char* bytes, int size),
      { Module["tirvoWrite"](HEAPU8.slice(bytes, bytes + size)); });

// Copies what the rider has sent and the program has not read yet, at most `capacity` bytes:
// the count, 0 when nothing is queued, -1 for the end of input.
EM_JS(int, take_from_terminal, (char* buffer, int capacity), {
  const bytes = Module["tirvoTake"](capacity);
  if (!bytes) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Suspends the program (ASYNCIFY) until the rider sends a line or ends the input; the page stays
// responsive meanwhile.
EM_ASYNC_JS(void, await_terminal, (), { await Module["tirvoAwait"](); });

EM_JS(void, report_end, (), { Module["tirvoEnded"](); });

// One pass for the page's chart: `labels` holds a name and a newline per gear, `speeds` the road
// speeds of each gear in turn, `rows` of them.
EM_JS(void, hand_to_chart,
      (double pinion, double bell, int layout, int tyre, const char* labels, const double* speeds,
       int gears, int rows),
      {
        let names = "";
        for (let i = labels; HEAPU8[i] != 0; i++) names += String.fromCharCode(HEAPU8[i]);
        names = names.split("\n");
        const lines = [];
        for (let g = 0; g < gears; g++) {
          const first = (speeds >> 3) + g * rows;
          lines.push(
              {label : names[g], speeds : Array.from(HEAPF64.subarray(first, first + rows))});
        }
        Module["tirvoPass"]({
          pinion : pinion,
          bell : bell,
          layout : String.fromCharCode(layout),
          tyre : String.fromCharCode(tyre),
          gears : lines
        });
      });

// The chart shows each gear under the name its table column has, with the same road speeds.
void show_on_chart(const tirvo::computed_pass& pass) {
  std::string labels;
  std::vector<double> speeds;
  for (std::size_t g = 0; g < pass.lines.size(); ++g) {
    labels.append(tirvo::gear_name_text(pass.layout.gears[g].name));
    labels.push_back('\n');
    for (const std::int32_t rpm : tirvo::table_engine_speeds()) {
      speeds.push_back(tirvo::road_speed(pass.lines[g], rpm));
    }
  }
  const int gears = static_cast<int>(pass.lines.size());
  hand_to_chart(pass.drive.pinion_teeth, pass.drive.bell_teeth, pass.layout.code, pass.tyre.code,
                labels.c_str(), speeds.data(), gears,
                gears == 0 ? 0 : static_cast<int>(speeds.size()) / gears);
}

// Keeps what is written until the dialogue flushes, so the terminal shows at each moment what a
// console would.
class terminal_output : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }

  int sync() override {
    if (!pending_.empty()) {
      hand_to_terminal(pending_.data(), static_cast<int>(pending_.size()));
      pending_.clear();
    }
    return 0;
  }

 private:
  std::string pending_;
};

// Hands the dialogue what the rider has sent, and waits only when nothing is queued: answers
// typed ahead are read without waiting, as at a console.
class terminal_input : public std::streambuf {
 protected:
  int_type underflow() override {
    for (;;) {
      const int count = take_from_terminal(buffer_.data(), static_cast<int>(buffer_.size()));
      if (count < 0) return traits_type::eof();
      if (count > 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
        return traits_type::to_int_type(buffer_[0]);
      }
      await_terminal();
    }
  }

 private:
  std::array<char, 4096> buffer_;
};

}  // namespace

int main() {
  terminal_output output;
  terminal_input input;
  std::ostream out(&output);
  std::istream in(&input);
  tirvo::run_dialogue(in, out, show_on_chart);
  out.flush();
  report_end();
  return 0;
}
