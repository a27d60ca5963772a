// Windows only: runs a program in this console, set to code page 850 beforehand, and reports the
// console's output code page while the program runs and after it has ended, so a test can see
// that tirvo.exe switches to 1252 and puts the rider's code page back, also after Ctrl-C.
// Usage: console_code_page_probe PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Ctrl-C reaches every program in the console; the probe stays to report.
BOOL WINAPI stay(DWORD) { return TRUE; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  SetConsoleCtrlHandler(stay, TRUE);
  if (!SetConsoleOutputCP(850)) {
    std::printf("no console\n");
    return 2;
  }
  std::string command = argv[1];
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("cannot start %s\n", argv[1]);
    return 2;
  }
  UINT while_running = 850;
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    const UINT now = GetConsoleOutputCP();
    if (now != 850) while_running = now;
  }
  std::printf("\ncode page while running %u, after %u\n", while_running, GetConsoleOutputCP());
  return 0;
}
