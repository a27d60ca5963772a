// The page's entry point: the dialogue talks to the page (web/page/program.js) through a byte
// sink and a byte source, as app/main.cpp hands it the console's standard streams. The page shows
// the output as text and owns the line discipline; the sink and the source only move bytes.
// Besides, the page is told which question waits, with the answers it offers, what each tabled pass
// computed, and where in the text the start screen's banners and each speed table are, with what
// they show, so that a narrow screen can show them as a figure and a table.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/speed_report.h"
#include "dialogue/start_screen.h"
#include "dialogue/texts.h"
#include "gearing/gearing_model.h"

namespace {

// Texts go to the page as NUL-terminated ISO 8859-1, which Module.tirvoText decodes. (These
// scripts have no arrow functions: clang-format would split the arrow.)
EM_JS(void, install_text_reader, (), {
  Module["tirvoText"] = function(bytes) {
    let text = "";
    for (let i = bytes; HEAPU8[i] != 0; i++) text += String.fromCharCode(HEAPU8[i]);
    return text;
  };
});

// The bytes of one flush go to the page as they are.
EM_JS(void, hand_to_page, (const char* bytes, int size),
      { Module["tirvoWrite"](HEAPU8.slice(bytes, bytes + size)); });

// Copies what the rider has sent and the program has not read yet, at most `capacity` bytes:
// the count, 0 when nothing is queued, -1 for the end of input.
EM_JS(int, take_from_page, (char* buffer, int capacity), {
  const bytes = Module["tirvoTake"](capacity);
  if (!bytes) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

// Suspends the program (ASYNCIFY) until the rider sends a line or ends the input; the page stays
// responsive meanwhile.
EM_ASYNC_JS(void, await_page, (), { await Module["tirvoAwait"](); });

EM_JS(void, report_end, (), { Module["tirvoEnded"](); });

// The start screen's banners, the text from `begin` to `end` of what the program writes next,
// and the words they spell.
EM_JS(void, hand_figure, (int begin, int end, const char* label),
      { Module["tirvoFigure"]({begin : begin, end : end, label : Module["tirvoText"](label)}); });

// A speed table, the last `length` bytes written: its gears' names, a line each in `names`, and
// its rows, each the start of a row in `heads` (a line each) and its cells' fields, a line each in
// `fields`, row by row.
EM_JS(void, hand_table,
      (int length, int rows, int gears, const char* names, const char* heads, const char* fields), {
        const text = Module["tirvoText"];
        const headTexts = text(heads).split("\n");
        const fieldTexts = text(fields).split("\n");
        const result = [];
        for (let r = 0; r < rows; r++) {
          result.push({head : headTexts[r], fields : fieldTexts.slice(r * gears, (r + 1) * gears)});
        }
        Module["tirvoTable"]({
          length : length,
          names : text(names).split("\n").slice(0, gears),
          rows : result,
        });
      });

// The question the next read answers: its name, its text (the field's label), whether it reads a
// number, and the answers it offers, each a line of `answers` ("code name").
EM_JS(void, hand_question,
      (const char* name, const char* label, int reads_number, const char* answers), {
        const text = Module["tirvoText"];
        Module["tirvoAsk"]({
          question : text(name),
          label : text(label),
          readsNumber : reads_number != 0,
          answers : text(answers).split("\n").filter(Boolean).map(
              function(line) { return {answer : line.slice(0, 1), name : line.slice(2)}; }),
        });
      });

// One tabled pass for the chart: `names` and `cells` hold a line per gear and per table cell of
// each gear in turn, `physical_gears` each gear's tirvo::physical_gear, `speeds` the cells' values.
EM_JS(void, hand_pass,
      (double pinion, double bell, int layout, int tyre, int go_on, const char* title,
       const std::int32_t* rpms, int rows, int gears, const char* names, const int* physical_gears,
       const double* speeds, const char* cells),
      {
        const text = Module["tirvoText"];
        const gearNames = text(names).split("\n");
        const cellTexts = text(cells).split("\n");
        const result = [];
        for (let g = 0; g < gears; g++) {
          const first = (speeds >> 3) + g * rows;
          result.push({
            name : gearNames[g],
            gear : HEAP32[(physical_gears >> 2) + g],
            speeds : Array.from(HEAPF64.subarray(first, first + rows)),
            cells : cellTexts.slice(g * rows, (g + 1) * rows),
          });
        }
        Module["tirvoPass"]({
          pinion : pinion,
          bell : bell,
          layout : String.fromCharCode(layout),
          tyre : String.fromCharCode(tyre),
          goOn : String.fromCharCode(go_on),
          title : text(title),
          rpms : Array.from(HEAP32.subarray(rpms >> 2, (rpms >> 2) + rows)),
          gears : result,
        });
      });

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

// An answer as a line "code button-name".
std::string offered(char code, std::string_view name) {
  return std::string{code, ' '}.append(name).append(1, '\n');
}

// Each row of `table` as a line "code button-name".
template <typename Row>
std::string offered(std::span<const Row> table, std::span<const tirvo::texts::answer_name> names) {
  std::string lines;
  for (const Row& row : table) {
    const tirvo::texts::answer_name* name = name_of(row, names);
    lines.append(offered(row.code, name ? name->button : std::string_view{}));
  }
  return lines;
}

void tell_question(tirvo::question asked) {
  for (const page_question& q : page_questions) {
    if (q.asked != asked) continue;
    std::string answers;
    if (asked == tirvo::question::gearbox_layout)
      answers = offered(tirvo::gearbox_layout_table(), tirvo::texts::gearbox_answer_names);
    else if (asked == tirvo::question::tyre_size)
      answers = offered(tirvo::tyre_size_table(), tirvo::texts::tyre_answer_names);
    else if (asked == tirvo::question::go_on)
      answers = offered(tirvo::go_on_answer, tirvo::texts::go_on_button) +
                offered(tirvo::stop_answer, tirvo::texts::stop_button);
    else if (asked == tirvo::question::final_wait)
      answers = offered(tirvo::quit_answer, tirvo::texts::quit_button);
    hand_question(q.name, std::string(trimmed(q.text)).c_str(), q.reads_number, answers.c_str());
  }
}

// The pass handed to the chart: the table's engine speeds, and per gear its name as the table's
// header writes it, its physical gear (a gear's colour on the chart follows it, whatever the
// column is called), its road speeds and each cell's text as the table writes it.
void tell_pass(const tirvo::computed_pass& pass) {
  std::string title(tirvo::texts::pass_title_drive);
  title.append(tirvo::drive_text(pass.drive));
  for (const auto* name : {name_of(pass.layout, tirvo::texts::gearbox_answer_names),
                           name_of(pass.tyre, tirvo::texts::tyre_answer_names)}) {
    if (name) title.append(", ").append(name->title);
  }

  const std::span<const std::int32_t> rpms = tirvo::table_engine_speeds();
  std::string names;
  std::vector<int> physical_gears;
  std::vector<double> speeds;
  std::string cells;
  for (std::size_t g = 0; g < pass.lines.size(); ++g) {
    const tirvo::layout_gear& gear = pass.layout.gears[g];
    names.append(tirvo::gear_name_text(gear.name)).push_back('\n');
    physical_gears.push_back(static_cast<int>(gear.physical_gear));
    for (const std::int32_t rpm : rpms) {
      speeds.push_back(tirvo::road_speed(pass.lines[g], rpm));
      cells.append(tirvo::speed_cell(pass.lines[g], rpm)).push_back('\n');
    }
  }
  hand_pass(pass.drive.pinion_teeth, pass.drive.bell_teeth, pass.layout.code, pass.tyre.code,
            tirvo::go_on_answer, title.c_str(), rpms.data(), static_cast<int>(rpms.size()),
            static_cast<int>(pass.lines.size()), names.c_str(), physical_gears.data(),
            speeds.data(), cells.c_str());
}

// The pass's table as the page's text ends with it, from its header (the empty line before the
// header stays a line of text): the names, and each row's fields as the table writes them.
void tell_table(const tirvo::computed_pass& pass) {
  const std::string table = written_by(
      [&](tirvo::byte_sink& out) { tirvo::print_speed_table(out, pass.layout, pass.lines); });
  const std::size_t header = std::min(table.find_first_not_of('\n'), table.size());
  std::string names;
  for (const tirvo::layout_gear& gear : pass.layout.gears) {
    names.append(tirvo::gear_name_text(gear.name)).push_back('\n');
  }
  const std::span<const std::int32_t> rpms = tirvo::table_engine_speeds();
  std::string heads;
  std::string fields;
  for (const std::int32_t rpm : rpms) {
    heads.append(tirvo::engine_speed_field(rpm)).push_back('\n');
    for (std::size_t g = 0; g < pass.lines.size(); ++g) {
      fields.append(tirvo::speed_field(pass.layout.gears[g], pass.lines[g], rpm)).push_back('\n');
    }
  }
  hand_table(static_cast<int>(table.size() - header), static_cast<int>(rpms.size()),
             static_cast<int>(pass.lines.size()), names.c_str(), heads.c_str(), fields.c_str());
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
  hand_figure(static_cast<int>(first), static_cast<int>(last + 2), label.c_str());
}

}  // namespace

int main() {
  install_text_reader();
  page_output out;
  page_input in;
  tell_figure();
  // The page's text ends with the table when the page hears of it.
  const auto tell = [&](const tirvo::computed_pass& pass) {
    out.flush();
    tell_table(pass);
    tell_pass(pass);
  };
  tirvo::run_dialogue(in, out, tell, tell_question);
  out.flush();
  report_end();
  return 0;
}
