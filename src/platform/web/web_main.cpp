// The browser front end's entry points: the page hands over the dropped ROM
// bytes and the options of the run, the program runs over them in memory,
// and the page reads back the message and the files that the run produced.
//
//   Zt8Run* zt8_run(const uint8_t* rom, size_t size, const char* options);
//   int zt8_succeeded(run);            1: the completion message was shown
//   const char* zt8_caption(run);      the last message shown, UTF-8
//   const char* zt8_text(run);
//   int zt8_file_count(run);           the files produced, by name
//   const char* zt8_file_name(run, i);
//   const uint8_t* zt8_file_data(run, i);
//   size_t zt8_file_size(run, i);
//   void zt8_free(run);
//
// Any other command line of the desktop program (`info --json NAME`,
// `diff --format all OLD NEW`) runs over images the page names itself:
//
//   Zt8Command* zt8_command_new();
//   void zt8_command_image(command, const char* path, const uint8_t* data,
//                          size_t size);   the bytes are read where they are
//   void zt8_command_digest(command, const char* path,
//                           const char* algorithm, double from,
//                           const uint8_t* digest, size_t size);
//                                     a digest of the image's bytes from
//                                     `from` on that the browser worked out
//                                     ("sha1", "sha256"): taken as it is
//   void zt8_command_argument(command, const char* argument);
//   Zt8Run* zt8_command_run(command);     runs it, and frees the command
//   int zt8_status(run);                  the program's exit status
//   const char* zt8_output(run);          what it printed, UTF-8
//   const char* zt8_error_output(run);    what it printed as errors
//
// and the same zt8_caption ... zt8_free read its result.
//
//   int zt8_is_patch(const uint8_t* first_bytes, size_t size);
//                                     1 when a file starting with these
//                                     bytes is read as a patch (BPS, IPS,
//                                     UPS), whatever its name
//
//   double zt8_image_start(double file_size);  where the image begins in a
//                                     file of that size: after its copier
//                                     header, or at 0
//
//   const char* zt8_formats();        the forms --format names, in the
//                                     order the run writes them, one line
//                                     each: the name, then the files it
//                                     writes, separated by spaces
//                                     ("csv MonsterData.csv ItemData.csv")
//
// `options` are the desktop program's options, separated by spaces (no
// option the page gives holds one), such as "--format=csv,json" or
// "--encoding=utf-8": they go through the program's own command line, which
// decides what is written, so that the page's files are the desktop tool's
// for the same options. The ROM is the argument after them.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/run_sequence.h"
#include "platform/memory/memory_file_system.h"
#include "rom/patch_reader.h"
#include "rom/rom_survey.h"

namespace {

// The path the ROM is opened by; the page never sees it.
constexpr char RomPath[] = "rom";

// The page's side of the run: the ROM is already chosen (the page gave it),
// and the last message is kept for the page to show.
class PageUserInterface final : public zt8::UserInterface {
 public:
  bool ChooseRomFile(std::string& path) override {
    path = RomPath;
    return true;
  }
  void ShowMessage(const zt8::Message& message) override {
    caption = message.utf8Caption;
    text = message.utf8Text;
    succeeded = message.success;
  }
  // The dump's refused options and its help come here, and what the other
  // commands print: all of it is kept, in order, on its channel.
  void ShowUsage(std::string_view usage, bool error) override {
    caption = error ? "usage" : "";
    text = usage;
    succeeded = false;
    (error ? errorOutput : output).append(usage);
  }

  std::string caption;
  std::string text;
  bool succeeded = false;
  std::string output;
  std::string errorOutput;
};

std::vector<std::string> Arguments(std::string_view options) {
  std::vector<std::string> args;
  while (!options.empty()) {
    const std::size_t end = std::min(options.find(' '), options.size());
    if (end > 0) args.emplace_back(options.substr(0, end));
    options.remove_prefix(std::min(end + 1, options.size()));
  }
  args.emplace_back(RomPath);
  return args;
}

}  // namespace

// What one run left behind, owned by the page until zt8_free.
struct Zt8Run {
  bool succeeded = false;
  int status = 0;
  std::string caption;
  std::string text;
  std::string output;
  std::string errorOutput;
  std::vector<std::string> names;
  std::vector<std::string> files;
};

// A command line being put together by the page, with its images; they go
// into its file system when it runs.
struct Zt8Command {
  std::vector<std::pair<std::string, zt8::MemoryImage>> images;
  std::vector<std::string> args;
};

namespace {

std::unique_ptr<Zt8Run> Run(zt8::MemoryFileSystem& files,
                            const std::vector<std::string>& args) {
  PageUserInterface user;
  auto run = std::make_unique<Zt8Run>();
  run->status = zt8::RunProgram(files, user, args);
  run->succeeded = run->status == 0 && user.succeeded;
  run->caption = std::move(user.caption);
  run->text = std::move(user.text);
  run->output = std::move(user.output);
  run->errorOutput = std::move(user.errorOutput);
  for (auto& [name, bytes] : files.TakeFiles()) {
    run->names.push_back(name);
    run->files.push_back(std::move(bytes));
  }
  return run;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Zt8Run* zt8_run(const std::uint8_t* rom, std::size_t size,
                                     const char* options) {
  zt8::MemoryFileSystem files;
  // The page's bytes, read where they are.
  zt8::MemoryImage image(size);
  image.Lend(0, std::span<const std::uint8_t>(rom, size));
  files.AddImage(RomPath, std::move(image));
  return Run(files, Arguments(options)).release();
}

EMSCRIPTEN_KEEPALIVE Zt8Command* zt8_command_new() {
  return std::make_unique<Zt8Command>().release();
}

EMSCRIPTEN_KEEPALIVE void zt8_command_image(Zt8Command* command,
                                            const char* path,
                                            const std::uint8_t* data,
                                            std::size_t size) {
  zt8::MemoryImage image(size);
  image.Lend(0, std::span<const std::uint8_t>(data, size));
  command->images.emplace_back(path, std::move(image));
}

EMSCRIPTEN_KEEPALIVE void zt8_command_digest(Zt8Command* command,
                                             const char* path,
                                             const char* algorithm, double from,
                                             const std::uint8_t* digest,
                                             std::size_t size) {
  for (auto& [name, image] : command->images) {
    if (name == path) {
      image.AddKnownDigest(algorithm, static_cast<std::uint64_t>(from),
                           std::vector<std::uint8_t>(digest, digest + size));
    }
  }
}

EMSCRIPTEN_KEEPALIVE void zt8_command_argument(Zt8Command* command,
                                               const char* argument) {
  command->args.emplace_back(argument);
}

EMSCRIPTEN_KEEPALIVE Zt8Run* zt8_command_run(Zt8Command* command) {
  std::unique_ptr<Zt8Command> owned(command);
  zt8::MemoryFileSystem files;
  for (auto& [path, image] : owned->images) {
    files.AddImage(path, std::move(image));
  }
  return Run(files, owned->args).release();
}

EMSCRIPTEN_KEEPALIVE int zt8_is_patch(const std::uint8_t* firstBytes,
                                      std::size_t size) {
  return zt8::PatchKindOf(std::span<const std::uint8_t>(firstBytes, size)) !=
                 zt8::PatchKind::None
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE double zt8_image_start(double fileSize) {
  return zt8::HasCopierHeader(static_cast<std::uint64_t>(fileSize))
             ? zt8::CopierHeaderSize
             : 0;
}

EMSCRIPTEN_KEEPALIVE const char* zt8_formats() {
  static const std::string lines = [] {
    std::string text;
    for (const zt8::FormatName& entry : zt8::FormatNames) {
      text.append(entry.name);
      if (entry.format == zt8::Format::Text) {
        // The text reports are written entry by entry, not as an export.
        for (const char* name : {zt8::MonsterReportName, zt8::ItemReportName}) {
          text.append(" ").append(name);
        }
      }
      for (const zt8::ExportFile& file : entry.files) {
        if (!file.name.empty()) text.append(" ").append(file.name);
      }
      text.append("\n");
    }
    return text;
  }();
  return lines.c_str();
}

EMSCRIPTEN_KEEPALIVE int zt8_status(const Zt8Run* run) { return run->status; }

EMSCRIPTEN_KEEPALIVE const char* zt8_output(const Zt8Run* run) {
  return run->output.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zt8_error_output(const Zt8Run* run) {
  return run->errorOutput.c_str();
}

EMSCRIPTEN_KEEPALIVE int zt8_succeeded(const Zt8Run* run) {
  return run->succeeded ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* zt8_caption(const Zt8Run* run) {
  return run->caption.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zt8_text(const Zt8Run* run) {
  return run->text.c_str();
}

EMSCRIPTEN_KEEPALIVE int zt8_file_count(const Zt8Run* run) {
  return static_cast<int>(run->files.size());
}

EMSCRIPTEN_KEEPALIVE const char* zt8_file_name(const Zt8Run* run, int i) {
  return run->names[static_cast<std::size_t>(i)].c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* zt8_file_data(const Zt8Run* run,
                                                       int i) {
  return reinterpret_cast<const std::uint8_t*>(
      run->files[static_cast<std::size_t>(i)].data());
}

EMSCRIPTEN_KEEPALIVE std::size_t zt8_file_size(const Zt8Run* run, int i) {
  return run->files[static_cast<std::size_t>(i)].size();
}

EMSCRIPTEN_KEEPALIVE void zt8_free(Zt8Run* run) {
  std::unique_ptr<Zt8Run> owned(run);
}

}  // extern "C"
