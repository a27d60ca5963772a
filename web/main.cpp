// The page's entry point: the dialogue talks to the page (web/page/program.js) through a byte
// sink and a byte source, as app/main.cpp hands it the console's standard streams. The page shows
// the output as text and owns the line discipline; the sink and the source only move bytes.
// Besides, the page is told which question waits, with the answers it offers; in one go for each
// tabled pass, what it computed and the speed table that ends the text, with what it shows; and
// where the start screen's banners are, so that a narrow screen can show them as a figure and
// the table as a table.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decimal/general_notation.h"
#include "dialogue/dialogue.h"
#include "dialogue/speed_report.h"
#include "dialogue/start_screen.h"
#include "dialogue/texts.h"
#include "gearing/gearing_model.h"

namespace {

// The scripts below call the page's hooks, named once in web/page/handover.js, which decodes
// what they hand over. (These scripts have no arrow functions: clang-format would split the
// arrow.)

// The bytes of one flush go to the page as they are.
EM_JS(void, hand_to_page, (const char* bytes, int size),
      { Module["tirvoWrite"](HEAPU8.slice(bytes, bytes + size)); });

// Copies what the rider has sent and the program has not read yet, at most `capacity` bytes, and
// gives their count; or -1 for the end of input, or 0 when the read must wait (the page answers
// "wait": nothing is queued, or the page is to draw first).
EM_JS(int, take_from_page, (char* buffer, int capacity), {
  const bytes = Module["tirvoTake"](capacity);
  if (bytes == "wait") return 0;
  if (bytes == null) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Suspends the program (ASYNCIFY) until the rider sends a line or ends the input; the page stays
// responsive meanwhile.
EM_ASYNC_JS(void, await_page, (), { await Module["tirvoAwait"](); });

EM_JS(void, report_end, (), { Module["tirvoEnded"](); });

// Each of these hands the page one record (see `record` below) as its bytes.
EM_JS(void, hand_figure, (const char* bytes, int size),
      { Module["tirvoFigure"](HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, hand_question, (const char* bytes, int size),
      { Module["tirvoAsk"](HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, hand_pass, (const char* bytes, int size),
      { Module["tirvoPass"](HEAPU8.slice(bytes, bytes + size)); });

// What the page is told besides the bytes, written as a JSON text in ISO 8859-1: objects,
// arrays, texts, numbers and booleans.
class record {
 public:
  record& open(char bracket) {
    separate();
    text_ += bracket;
    first_ = true;
    return *this;
  }
  record& close(char bracket) {
    text_ += bracket;
    first_ = false;
    return *this;
  }
  // The name of the member whose value comes next.
  record& name(std::string_view name) {
    text(name);
    text_ += ':';
    first_ = true;
    return *this;
  }
  record& text(std::string_view text) {
    separate();
    text_ += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') text_ += '\\';
      if (c == '\n') {
        text_ += "\\n";
      } else {
        text_ += c;
      }
    }
    text_ += '"';
    return *this;
  }
  // Seventeen significant digits read back as the same double, whichever it is. JSON has no
  // infinity, which a speed can be: 1e999 is a JSON number that JavaScript reads as one. A NaN
  // goes as null.
  record& number(double value) {
    if (std::isnan(value)) return null();
    separate();
    if (std::isinf(value)) {
      text_ += value < 0 ? "-1e999" : "1e999";
    } else {
      tirvo::number_digits digits;
      text_.append(tirvo::exact_general(digits, value, tirvo::greatest_precision));
    }
    return *this;
  }
  record& null() {
    separate();
    text_ += "null";
    return *this;
  }
  record& boolean(bool value) {
    separate();
    text_ += value ? "true" : "false";
    return *this;
  }
  template <typename Hand>
  void hand(Hand hand_over) const {
    hand_over(text_.data(), static_cast<int>(text_.size()));
  }

 private:
  void separate() {
    if (!first_) text_ += ',';
    first_ = false;
  }
  std::string text_;
  bool first_ = true;
};

// --- the bytes

// Keeps what is written until the dialogue flushes, so the page shows at each moment what a
// console would.
class page_output final : public tirvo::byte_sink {
 public:
  void write(std::string_view bytes) override { kept_.append(bytes); }
  void flush() override {
    if (kept_.empty()) return;
    hand_to_page(kept_.data(), static_cast<int>(kept_.size()));
    kept_.clear();
  }
  bool failed() const override { return false; }

 private:
  std::string kept_;
};

// The bytes that `print` writes.
template <typename Print>
std::string written_by(Print print) {
  tirvo::string_sink kept;
  print(kept);
  return kept.str();
}

// Hands the dialogue what the rider has sent, and waits only when nothing is queued: answers
// typed ahead are read without waiting, as at a console.
class page_input final : public tirvo::byte_source {
 public:
  std::optional<char> peek() override {
    while (next_ == end_) {
      const int count = take_from_page(buffer_.data(), static_cast<int>(buffer_.size()));
      if (count < 0) return std::nullopt;
      next_ = 0;
      end_ = static_cast<std::size_t>(count);
      if (count == 0) await_page();
    }
    return buffer_[next_];
  }
  void take() override { ++next_; }

 private:
  std::array<char, 4096> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

// --- what the page is told of the dialogue

struct page_question {
  tirvo::question asked;
  const char* name;
  std::string_view text;
  bool reads_number;
};

constexpr std::array<page_question, 6> page_questions{{
    {tirvo::question::pinion_teeth, "pinion_teeth", tirvo::texts::pinion_question, true},
    {tirvo::question::bell_teeth, "bell_teeth", tirvo::texts::bell_question, true},
    {tirvo::question::gearbox_layout, "gearbox_layout", tirvo::texts::gearbox_question, false},
    {tirvo::question::tyre_size, "tyre_size", tirvo::texts::tyre_question, false},
    {tirvo::question::go_on, "go_on", tirvo::texts::go_on_question, false},
    {tirvo::question::final_wait, "final_wait", tirvo::texts::exit_prompt, false},
}};

std::string_view trimmed(std::string_view text) {
  text = text.substr(0, text.find_last_not_of(" \n") + 1);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

template <typename Row>
const tirvo::texts::answer_name* name_of(const Row& row,
                                         std::span<const tirvo::texts::answer_name> names) {
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const auto& name) { return name.code == row.code; });
  return found == names.end() ? nullptr : &*found;
}

// An answer as the page offers it: {"answer": its code, "name": its button's name}.
void offer(record& answers, char code, std::string_view name) {
  answers.open('{').name("answer").text(std::string_view(&code, 1)).name("name").text(name);
  answers.close('}');
}

// Each row of `table` as an answer offered.
template <typename Row>
void offer(record& answers, std::span<const Row> table,
           std::span<const tirvo::texts::answer_name> names) {
  for (const Row& row : table) {
    const tirvo::texts::answer_name* name = name_of(row, names);
    offer(answers, row.code, name ? name->button : std::string_view{});
  }
}

// The question the next read answers: its name, its text (the field's label), whether it reads a
// number, the answers it offers, and the error message that came before it, if any, or null.
void tell_question(tirvo::question asked, std::string_view error) {
  for (const page_question& q : page_questions) {
    if (q.asked != asked) continue;
    record told;
    told.open('{').name("question").text(q.name).name("label").text(trimmed(q.text));
    told.name("error");
    if (error.empty()) {
      told.null();
    } else {
      told.text(trimmed(error));
    }
    told.name("readsNumber").boolean(q.reads_number).name("answers").open('[');
    if (asked == tirvo::question::gearbox_layout) {
      offer(told, tirvo::gearbox_layout_table(), tirvo::texts::gearbox_answer_names);
    } else if (asked == tirvo::question::tyre_size) {
      offer(told, tirvo::tyre_size_table(), tirvo::texts::tyre_answer_names);
    } else if (asked == tirvo::question::go_on) {
      offer(told, tirvo::go_on_answer, tirvo::texts::go_on_button);
      offer(told, tirvo::stop_answer, tirvo::texts::stop_button);
    } else if (asked == tirvo::question::final_wait) {
      offer(told, tirvo::quit_answer, tirvo::texts::quit_button);
    }
    told.close(']').close('}').hand(hand_question);
  }
}

// The pass handed to the page once its table ends the text: the answers that gave it, with the
// one that asks for another pass, its title, and the table's engine speeds. For the chart, per
// gear its name as the table's header writes it, its physical gear (a gear's colour on the chart
// follows it, whatever the column is called) and its road speeds. For the console: the table's
// length, from its header on (the empty line before the header stays a line of text), and per row
// its start and its cells' fields as the table writes them. The page takes each cell's text from
// its field.
void tell_pass(const tirvo::computed_pass& pass) {
  std::string title(tirvo::texts::pass_title_drive);
  title.append(tirvo::drive_text(pass.drive));
  for (const auto* name : {name_of(pass.layout, tirvo::texts::gearbox_answer_names),
                           name_of(pass.tyre, tirvo::texts::tyre_answer_names)}) {
    if (name) title.append(", ").append(name->title);
  }
  const std::span<const std::int32_t> rpms = tirvo::table_engine_speeds();
  const auto code = [](const char& c) { return std::string_view(&c, 1); };

  record told;
  told.open('{').name("pinion").number(pass.drive.pinion_teeth);
  told.name("bell").number(pass.drive.bell_teeth);
  told.name("layout").text(code(pass.layout.code)).name("tyre").text(code(pass.tyre.code));
  told.name("goOn").text(code(tirvo::go_on_answer)).name("title").text(title);
  told.name("rpms").open('[');
  for (const std::int32_t rpm : rpms) told.number(rpm);
  told.close(']').name("gears").open('[');
  for (std::size_t g = 0; g < pass.lines.size(); ++g) {
    const tirvo::layout_gear& gear = pass.layout.gears[g];
    told.open('{').name("name").text(tirvo::gear_name_text(gear.name));
    told.name("gear").number(static_cast<int>(gear.physical_gear)).name("speeds").open('[');
    for (const std::int32_t rpm : rpms) told.number(tirvo::road_speed(pass.lines[g], rpm));
    told.close(']').close('}');
  }

  const std::string table = written_by(
      [&](tirvo::byte_sink& out) { tirvo::print_speed_table(out, pass.layout, pass.lines); });
  const std::size_t header = std::min(table.find_first_not_of('\n'), table.size());
  told.close(']').name("table").open('{').name("length").number(
      static_cast<double>(table.size() - header));
  told.name("rows").open('[');
  for (const std::int32_t rpm : rpms) {
    told.open('{').name("head").text(tirvo::engine_speed_field(rpm)).name("fields").open('[');
    for (std::size_t g = 0; g < pass.lines.size(); ++g) {
      told.text(tirvo::speed_field(pass.layout.gears[g], pass.lines[g], rpm));
    }
    told.close(']').close('}');
  }
  told.close(']').close('}').close('}').hand(hand_pass);
}

// Where the start screen's banners are in it: from the first line that is not empty to the end
// of the last, the maker's mark and name, the title and the version; and the words they spell.
void tell_figure() {
  const std::string screen = written_by(tirvo::print_start_screen);
  const std::size_t first = screen.find_first_not_of('\n');
  const std::size_t last = screen.find_last_not_of('\n');
  if (first == std::string::npos) return;
  std::string label(tirvo::texts::maker_mark);
  label.append(", ").append(tirvo::texts::maker_name).append(". ");
  label.append(tirvo::texts::program_name).append(", ");
  label.append(trimmed(tirvo::texts::version_line));
  record told;
  told.open('{').name("begin").number(static_cast<double>(first));
  told.name("end").number(static_cast<double>(last + 2)).name("label").text(label);
  told.close('}').hand(hand_figure);
}

}  // namespace

int main() {
  page_output out;
  page_input in;
  tell_figure();
  // The page's text ends with the table when the page hears of it.
  const auto tell = [&](const tirvo::computed_pass& pass) {
    out.flush();
    tell_pass(pass);
  };
  tirvo::run_dialogue(in, out, tell, tell_question);
  out.flush();
  report_end();
  return 0;
}
