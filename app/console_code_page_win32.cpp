#include "app/console_code_page.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tirvo {
namespace {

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

}  // namespace

console_code_page::console_code_page() {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;  // not a console
  // Set before the handler is in place, so that an event can never find it half-written.
  rider_code_page = GetConsoleOutputCP();
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SetConsoleOutputCP(1252);
}

console_code_page::~console_code_page() { restore_code_page(); }

}  // namespace tirvo
