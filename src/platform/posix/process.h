// What the POSIX program makes sure of before it opens any file, whatever
// state it was started in.
#pragma once

#include <string>
#include <string_view>

namespace zt8 {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no file the program opens later (the ROM, a report) can become standard
// input, output or error and receive the program's messages. Ignores
// SIGXFSZ, so that a write beyond a file-size limit fails (EFBIG) and is
// reported instead of killing the program part-way through a report, and
// SIGPIPE, so that a message written to a closed pipe is lost but the run
// still ends with its own exit status. False when a closed standard
// descriptor could not be filled: the program must then stop before it opens
// anything.
[[nodiscard]] bool PrepareProcess();

// On SIGINT, SIGTERM and SIGHUP (each unless it was ignored when the program
// started): removes the temporary files the process holds (NoteTemporary),
// writes `line` to standard error and ends the process with status 128 +
// the signal's number. The file being written is abandoned, so the older
// file of its name stays. `line` must live as long as the process.
[[nodiscard]] bool EndOnInterrupt(std::string_view line);

// Where the interruption line goes: standard error (the default), or
// another descriptor when standard error must not be written (it is the
// ROM); -1 for nowhere.
void SetInterruptOutput(int fd);

// The temporary files that an interrupt removes: noted once created, and
// forgotten once moved into place or removed. A few at a time.
void NoteTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);

}  // namespace zt8
