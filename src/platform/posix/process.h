// What the POSIX program makes sure of before it opens any file, whatever
// state it was started in.
#pragma once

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

}  // namespace zt8
