// What the Windows program does when the console it is attached to asks it
// to stop (Ctrl+C, Ctrl+Break, the console window closed), and the
// temporary files it then removes.
#pragma once

#include <string>
#include <string_view>

namespace zt8 {

// The exit statuses of an interrupted run: 128 + the number of the C
// runtime's signal for the event, as a POSIX shell reports a run ended by a
// signal. Ctrl+C is SIGINT (2), Ctrl+Break SIGBREAK (21); the console
// closed is taken as a hang-up, SIGHUP (1).
inline constexpr unsigned kCtrlCStatus = 128 + 2;
inline constexpr unsigned kCtrlBreakStatus = 128 + 21;
inline constexpr unsigned kCloseStatus = 128 + 1;

// Registers the console control handler. On Ctrl+C, Ctrl+Break and the
// console closed, it removes the temporary files the process holds
// (TemporaryStep), writes `line` (UTF-8) to standard error when that is a
// redirection, as the Linux program writes it there, and otherwise to the
// console if the process has one or its parent has one to attach to, and
// ends the process with the status above. The file being written is
// abandoned, so the older file of its name stays. `line` must live as long
// as the process; false when it is no UTF-8 or the handler is refused.
[[nodiscard]] bool EndOnConsoleControl(std::string_view line);

// True when `handle` (a standard handle) is a redirection: a file, a pipe
// or a device, but no console, and not missing.
[[nodiscard]] bool IsRedirection(void* handle);

// A step that creates, moves or removes a temporary file. The handler runs
// on a thread of its own: it waits for a step under way to end and then
// keeps every later one from starting, so that no temporary file is made
// after it has removed them. Note and Forget only inside a step.
class TemporaryStep {
 public:
  TemporaryStep();
  ~TemporaryStep();
  TemporaryStep(const TemporaryStep&) = delete;
  TemporaryStep& operator=(const TemporaryStep&) = delete;

  // The temporary files the handler removes: noted once created, and
  // forgotten once moved into place or removed. A few at a time.
  void Note(const std::wstring& path);
  void Forget(const std::wstring& path);
};

}  // namespace zt8
