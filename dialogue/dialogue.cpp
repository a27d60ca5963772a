#include "dialogue/dialogue.h"

#include <optional>
#include <string_view>
#include <vector>

#include "dialogue/console_input.h"
#include "dialogue/console_output.h"
#include "dialogue/speed_report.h"
#include "dialogue/start_screen.h"
#include "dialogue/texts.h"
#include "gearing/gearing_model.h"

namespace tirvo {
namespace {

// The rider's side of the console. The output is flushed before every read so that a question is
// on screen while the program waits. Once the output can no longer be written nobody sees the
// questions, so the input counts as ended and the dialogue winds up instead of waiting.
class console {
 public:
  console(byte_source& in, byte_sink& out, const question_observer& asked)
      : reader_(in), out_(out), asked_(asked) {}

  byte_sink& out() { return out_; }

  console_reader::number read_number(question asking) {
    prepare_read(asking);
    return reader_.read_number();
  }

  std::optional<char> read_answer(question asking) {
    prepare_read(asking);
    return reader_.read_answer();
  }

  void discard_line() { reader_.discard_line(); }

  // Writes the error message that ends a pass; the next question is told of it.
  void reject(std::string_view error) {
    write_text(out_, error);
    error_ = error;
  }

 private:
  void prepare_read(question asking) {
    out_.flush();
    if (out_.failed()) reader_.end_input();
    if (asked_) asked_(asking, error_);
    error_ = {};
  }

  console_reader reader_;
  byte_sink& out_;
  const question_observer& asked_;
  std::string_view error_;  // written since the last read
};

enum class pass_end { finished, input_ended };

using outcome = console_reader::number::outcome;

// Asks for one tooth count. An unreadable count gets its message, and the rest of its line is
// dropped so that the same bad text cannot answer the following questions.
console_reader::number ask_tooth_count(console& con, std::string_view text, question asking) {
  write_text(con.out(), text);
  const console_reader::number count = con.read_number(asking);
  if (count.result == outcome::not_a_number) {
    write_line_end(con.out());
    con.reject(texts::unreadable_tooth_count);
    write_line_end(con.out());
    con.discard_line();
  }
  return count;
}

// How a pass ends that got no tooth count.
pass_end ending_without(const console_reader::number& count) {
  return count.result == outcome::end_of_input ? pass_end::input_ended : pass_end::finished;
}

pass_end run_pass(console& con, const pass_observer& observer) {
  byte_sink& out = con.out();
  write_line_ends(out, 2);
  const console_reader::number pinion =
      ask_tooth_count(con, texts::pinion_question, question::pinion_teeth);
  if (pinion.result != outcome::read) return ending_without(pinion);
  write_line_end(out);
  const console_reader::number bell =
      ask_tooth_count(con, texts::bell_question, question::bell_teeth);
  if (bell.result != outcome::read) return ending_without(bell);
  write_line_end(out);
  const primary_drive drive{pinion.value, bell.value};
  // "<= 0" also rejects -0.
  if (drive.bell_teeth <= 0 || drive.pinion_teeth <= 0) {
    con.reject(texts::tooth_error);
    write_line_end(out);
    return pass_end::finished;
  }

  write_text(out, texts::gearbox_question);
  const std::optional<char> gearbox_answer = con.read_answer(question::gearbox_layout);
  if (!gearbox_answer) return pass_end::input_ended;
  write_line_ends(out, 2);
  write_text(out, texts::tyre_question);
  const std::optional<char> tyre_answer = con.read_answer(question::tyre_size);
  if (!tyre_answer) return pass_end::input_ended;
  write_line_end(out);

  // Both questions are asked before either answer is tested; the tyre answer is tested first,
  // and a pass reports one bad option however many there are.
  const tyre_size* tyre = find_tyre_size(*tyre_answer);
  const gearbox_layout* layout = tyre ? find_gearbox_layout(*gearbox_answer) : nullptr;
  if (!layout) {
    con.reject(texts::option_error);
    write_line_ends(out, 2);
    return pass_end::finished;
  }

  const std::vector<gear_line> lines = compute_gear_lines(drive, *layout, *tyre);
  print_ratio_listing(out, drive, *layout, lines);
  print_speed_table(out, *layout, lines);
  if (observer) observer(computed_pass{drive, *layout, *tyre, lines});
  return pass_end::finished;
}

// True when the rider answers "s". The end of input counts as any other answer.
bool ask_go_on(console& con) {
  write_text(con.out(), texts::go_on_question);
  const std::optional<char> answer = con.read_answer(question::go_on);
  write_line_end(con.out());
  return answer == go_on_answer;
}

void close_dialogue(console& con) {
  byte_sink& out = con.out();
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
  con.read_number(question::final_wait);
}

}  // namespace

void run_dialogue(byte_source& in, byte_sink& out, const pass_observer& observer,
                  const question_observer& asked) {
  print_start_screen(out);
  console con(in, out, asked);
  bool go_on = true;
  while (go_on) {
    if (run_pass(con, observer) == pass_end::input_ended) {
      write_line_end(out);  // the line end that follows a go-on answer
      break;
    }
    go_on = ask_go_on(con);
  }
  close_dialogue(con);
}

}  // namespace tirvo
