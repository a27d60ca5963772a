#include <csignal>
#include <cstdlib>
#include <iostream>

#include "dialogue/dialogue.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The tyre question's a-grave is the byte 0xE0, which code page 1252 shows as that letter and
// the console's usual 850 as an O-acute. While the program runs, a console it writes to uses
// 1252; the rider's own code page comes back however the program ends. Output to a file or a
// pipe is left alone, and the bytes written are the same either way.
UINT rider_code_page = 0;  // 0 while the code page is not ours to put back

void restore_code_page() {
  if (rider_code_page != 0) SetConsoleOutputCP(rider_code_page);
}

// Ctrl-C, Ctrl-Break and closing the window end the program from the default handler, which
// runs after this one.
BOOL WINAPI on_console_event(DWORD) {
  restore_code_page();
  return FALSE;
}

class console_code_page_1252 {
 public:
  console_code_page_1252() {
    DWORD mode;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;  // not a console
    // Set before the handler is in place, so that an event can never find it half-written.
    rider_code_page = GetConsoleOutputCP();
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetConsoleOutputCP(1252);
  }
  ~console_code_page_1252() { restore_code_page(); }
  console_code_page_1252(const console_code_page_1252&) = delete;
  console_code_page_1252& operator=(const console_code_page_1252&) = delete;
};

}  // namespace
#endif

int main() {
#ifdef _WIN32
  const console_code_page_1252 code_page;
#endif
#ifdef SIGPIPE
  // A reader that goes away is a failed write like any other: reported, with status 1.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // The dialogue flushes where the rider must see something; between flushes the standard
  // streams buffer on their own instead of going through C stdio call by call.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);

  tirvo::run_dialogue(std::cin, std::cout);

  std::cout.flush();
  if (!std::cout) {
    std::cerr << "tirvo: impossibile scrivere sull'output standard\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
