#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "dialogue/byte_stream.h"
#include "gearing/gearing_model.h"

namespace tirvo {

// What one pass computed and its table shows.
struct computed_pass {
  primary_drive drive;
  const gearbox_layout& layout;
  const tyre_size& tyre;
  std::span<const gear_line> lines;
};

// Told of every pass that writes a table, once it is written; a rejected pass computes nothing.
using pass_observer = std::function<void(const computed_pass&)>;

// What the dialogue asks for at a read.
enum class question { pinion_teeth, bell_teeth, gearbox_layout, tyre_size, go_on, final_wait };

// Told before every read of the question that the read answers, once the question is on screen,
// with the error message written since the read before (one of texts.h's errors), or an empty
// text. A read may find its answer typed ahead and not wait at all.
using question_observer = std::function<void(question, std::string_view error)>;

// The go-on answer that starts another pass; any other ends the calculations.
inline constexpr char go_on_answer = 's';
// The go-on answer a view offers for ending the calculations: "no", though any answer but
// go_on_answer does.
inline constexpr char stop_answer = 'n';
static_assert(stop_answer != go_on_answer);
// The answer the exit prompt asks for; the final wait ends on any non-blank line.
inline constexpr char quit_answer = 'q';

// The whole conversation with the rider: the start screen, the calculation passes while the rider
// answers "s", the closing notes and the final wait.
void run_dialogue(byte_source& in, byte_sink& out, const pass_observer& observer = nullptr,
                  const question_observer& asked = nullptr);

}  // namespace tirvo
