// zt8-paired-timer: times two commands against each other, run by turns.
//
//   zt8-paired-timer PAIRS [--prepare SHELL-COMMAND] [--status N]
//                    A [ARGS...] -- B [ARGS...]
//
// Runs A, then B, PAIRS times over, each with its standard output and error
// going to /dev/null and with no shell in between, and prints each
// command's median time and the median of B's time over A's within a pair,
// with its quartiles. Taking the two by turns gives both the same state of
// the machine, so their ratio holds still where the times themselves move.
// The prepare command runs through /bin/sh before each run of B, untimed.
// A run that ends with another status than 0 (for B, than N) stops it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `argv` to its end; its time in milliseconds, or a negative number
// when it could not be started or ended otherwise than with `expected`.
double Run(const std::vector<char*>& argv, int expected) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const std::chrono::duration<double, std::milli> time =
      std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == expected ? time.count()
                                                              : -1;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * (values.size() - 1) + 0.5)];
}

int Usage() {
  std::fputs(
      "usage: zt8-paired-timer PAIRS [--prepare SHELL-COMMAND] [--status N] "
      "A [ARGS...] -- B [ARGS...]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const int pairs = std::atoi(argv[1]);
  int at = 2;
  const char* prepare = nullptr;
  int expected = 0;
  for (; at + 1 < argc; at += 2) {
    if (std::strcmp(argv[at], "--prepare") == 0) {
      prepare = argv[at + 1];
    } else if (std::strcmp(argv[at], "--status") == 0) {
      expected = std::atoi(argv[at + 1]);
    } else {
      break;
    }
  }
  std::vector<char*> a;
  std::vector<char*> b;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    a.push_back(argv[at]);
  }
  for (++at; at < argc; ++at) b.push_back(argv[at]);
  if (pairs < 1 || a.empty() || b.empty()) return Usage();
  a.push_back(nullptr);
  b.push_back(nullptr);

  std::vector<double> timesA, timesB, ratios;
  for (int i = 0; i < pairs; ++i) {
    const double timeA = Run(a, 0);
    if (prepare != nullptr && std::system(prepare) != 0) {
      std::fprintf(stderr, "the prepare command failed: %s\n", prepare);
      return 1;
    }
    const double timeB = Run(b, expected);
    if (timeA < 0 || timeB < 0) {
      std::fprintf(stderr, "a command failed: %s\n", timeA < 0 ? a[0] : b[0]);
      return 1;
    }
    timesA.push_back(timeA);
    timesB.push_back(timeB);
    ratios.push_back(timeB / timeA);
  }
  std::printf(
      "A %.3f ms  B %.3f ms  B/A %.3f (quartiles %.3f-%.3f), %d pairs\n",
      Quantile(timesA, 0.5), Quantile(timesB, 0.5), Quantile(ratios, 0.5),
      Quantile(ratios, 0.25), Quantile(ratios, 0.75), pairs);
  return 0;
}
