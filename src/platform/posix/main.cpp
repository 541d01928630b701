// zt8dump [ROM]: writes MonsterData.txt and ItemData.txt into the current
// directory. Without an argument it asks for the ROM file on the terminal.
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "app/run_sequence.h"
#include "platform/posix/terminal_platform.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 ||
                                 std::strcmp(argv[1], "--help") == 0))) {
    const char usage[] =
        "usage: zt8dump [ROM]\n"
        "Writes MonsterData.txt and ItemData.txt into the current directory.\n";
    ssize_t ignored = ::write(argc > 2 ? STDERR_FILENO : STDOUT_FILENO, usage,
                              sizeof usage - 1);
    (void)ignored;
    return argc > 2 ? 2 : 0;
  }
  const bool fromArgument = argc == 2;
  zt8::TerminalPlatform platform(
      fromArgument ? std::optional<std::string>(argv[1]) : std::nullopt);
  const bool finished = zt8::RunSequence(platform);
  // Asked on the terminal, the run ends with 0 whatever happened; a path on
  // the command line gets an exit status that scripts can test.
  if (!fromArgument) {
    return 0;
  }
  return finished ? 0 : 1;
}
