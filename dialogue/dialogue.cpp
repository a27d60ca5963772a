#include "dialogue/dialogue.h"

#include <optional>
#include <string_view>
#include <vector>

#include "dialogue/console_input.h"
#include "dialogue/start_screen.h"
#include "dialogue/texts.h"
#include "gearing/console_output.h"
#include "gearing/gearing_model.h"
#include "gearing/speed_report.h"

namespace tirvo {
namespace {

// The rider's side of the console. The output is flushed before every read so that a question is
// on screen while the program waits. Once the output can no longer be written nobody sees the
// questions, so the input counts as ended and the dialogue winds up instead of waiting.
class console {
 public:
  console(std::istream& in, std::ostream& out) : reader_(in), out_(out) {}

  std::ostream& out() { return out_; }

  console_reader::number read_number() {
    prepare_read();
    return reader_.read_number();
  }

  std::optional<char> read_answer() {
    prepare_read();
    return reader_.read_answer();
  }

  void discard_line() { reader_.discard_line(); }

 private:
  void prepare_read() {
    out_.flush();
    if (!out_) reader_.end_input();
  }

  console_reader reader_;
  std::ostream& out_;
};

enum class pass_end { finished, input_ended };

// Asks for one tooth count. On an unreadable count the pass is abandoned with its message and the
// rest of the line is dropped, so the same bad text cannot answer the following questions.
std::optional<double> ask_tooth_count(console& con, std::string_view question, pass_end& end) {
  write_text(con.out(), question);
  const console_reader::number count = con.read_number();
  switch (count.result) {
    case console_reader::number::outcome::read:
      return count.value;
    case console_reader::number::outcome::not_a_number:
      write_line_end(con.out());
      write_text(con.out(), texts::unreadable_tooth_count);
      write_line_end(con.out());
      con.discard_line();
      end = pass_end::finished;
      return std::nullopt;
    case console_reader::number::outcome::end_of_input:
      break;
  }
  end = pass_end::input_ended;
  return std::nullopt;
}

pass_end run_pass(console& con) {
  std::ostream& out = con.out();
  pass_end end = pass_end::finished;

  write_line_ends(out, 2);
  primary_drive drive{};
  const std::optional<double> pinion = ask_tooth_count(con, texts::pinion_question, end);
  if (!pinion) return end;
  drive.pinion_teeth = *pinion;
  write_line_end(out);
  const std::optional<double> bell = ask_tooth_count(con, texts::bell_question, end);
  if (!bell) return end;
  drive.bell_teeth = *bell;
  write_line_end(out);
  // "<= 0" also rejects -0.
  if (drive.bell_teeth <= 0 || drive.pinion_teeth <= 0) {
    write_text(out, texts::tooth_error);
    write_line_end(out);
    return pass_end::finished;
  }

  write_text(out, texts::gearbox_question);
  const std::optional<char> gearbox_answer = con.read_answer();
  if (!gearbox_answer) return pass_end::input_ended;
  write_line_ends(out, 2);
  write_text(out, texts::tyre_question);
  const std::optional<char> tyre_answer = con.read_answer();
  if (!tyre_answer) return pass_end::input_ended;
  write_line_end(out);

  // Both questions are asked before either answer is tested; a pass reports one bad option.
  const tyre_size* tyre = find_tyre_size(*tyre_answer);
  const gearbox_layout* layout = tyre ? find_gearbox_layout(*gearbox_answer) : nullptr;
  if (!layout) {
    write_text(out, texts::option_error);
    write_line_ends(out, 2);
    return pass_end::finished;
  }

  const std::vector<gear_line> lines = compute_gear_lines(drive, *layout, *tyre);
  print_ratio_listing(out, drive, *layout, lines);
  print_speed_table(out, *layout, lines);
  return pass_end::finished;
}

// True when the rider answers "s". The end of input counts as any other answer.
bool ask_go_on(console& con) {
  write_text(con.out(), texts::go_on_question);
  const std::optional<char> answer = con.read_answer();
  write_line_end(con.out());
  return answer == 's';
}

void close_dialogue(console& con) {
  std::ostream& out = con.out();
  write_line_end(out);
  write_text(out, texts::first_closing_note);
  write_line_end(out);
  write_text(out, texts::second_closing_note);
  write_line_end(out);
  write_text(out, texts::attribution_line);
  write_line_ends(out, 2);
  write_text(out, texts::contact_line);
  write_line_ends(out, 3);
  write_text(out, texts::exit_prompt);
  write_line_end(out);
  // Any non-blank input ends the final wait, a number or not, and so does the end of input.
  con.read_number();
}

}  // namespace

void run_dialogue(std::istream& in, std::ostream& out) {
  print_start_screen(out);
  console con(in, out);
  bool go_on = true;
  while (go_on) {
    if (run_pass(con) == pass_end::input_ended) {
      write_line_end(out);
      break;
    }
    go_on = ask_go_on(con);
  }
  close_dialogue(con);
}

}  // namespace tirvo
